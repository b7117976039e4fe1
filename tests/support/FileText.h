// Whole files and their lines, as the tests compare them.
#pragma once

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The bytes of the file at path; "" when there is none.
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The lines of text, split at LF.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Every entry of the folder dir, by name, each regular file with its bytes: two listings are
// equal when nothing in it was made, removed or changed.
inline std::string Listing(const std::filesystem::path& dir) {
    std::vector<std::string> entries;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::string entry = e.path().filename().string();
        if (e.is_regular_file()) entry += ":" + ReadFile(e.path());
        entries.push_back(entry + "\n");
    }
    std::sort(entries.begin(), entries.end());
    std::string list;
    for (const std::string& entry : entries) list += entry;
    return list;
}

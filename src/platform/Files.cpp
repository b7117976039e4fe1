// Files and folders: existence, creating folders, listing games, safe lookup in a game folder,
// reading a whole file.
#include "platform/Files.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/ShownText.h"
#include "platform/Text.h"

namespace fs = std::filesystem;

namespace {

// The entry of folder that a game's name means when no entry has its exact bytes: the name
// in UTF-8 (as unpacking tools convert it), else an entry equal to it ignoring case, compared
// both as Windows-1252 bytes and as UTF-8; the first in byte order when several do, so the
// choice does not depend on the order the directory lists them. "" when none does.
std::string FindEntry(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    const std::string utf8 = Win1252ToUtf8(name);
    if (utf8 != name && fs::exists(fs::symlink_status(folder / utf8, ec))) return utf8;
    const QString wanted = FromWin1252(name).toCaseFolded();
    std::string found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        const bool same = FromWin1252(entry).toCaseFolded() == wanted ||
                          (IsUtf8(entry) && QString::fromStdString(entry).toCaseFolded() == wanted);
        if (same && (found.empty() || entry < found)) found = entry;
    }
    return found;
}

bool Inside(const fs::path& folder, const fs::path& path) {
    std::error_code ec;
    fs::path base = fs::weakly_canonical(folder, ec);
    if (ec) return false;
    fs::path target = fs::weakly_canonical(path, ec);
    if (ec) return false;
    auto [b, t] = std::mismatch(base.begin(), base.end(), target.begin(), target.end());
    // A trailing empty element of base (from a trailing separator) matches anything.
    return b == base.end() || (std::next(b) == base.end() && b->empty());
}

}  // namespace

bool FileExists(const std::string& path) {
    std::error_code ec;
    fs::file_status st = fs::status(path, ec);
    return !ec && fs::exists(st) && !fs::is_directory(st);
}

bool DirectoryExists(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool ReadWholeFile(const std::string& path, std::string& bytes, size_t limit) {
    // A plain file too big is refused before it is read.
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (!ec && size > limit) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string read;
    char chunk[64 * 1024];
    // Read piece by piece: a pipe has no size to ask for first.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        const auto got = static_cast<size_t>(in.gcount());
        if (got > limit - read.size()) return false;
        read.append(chunk, got);
    }
    // A folder opens but cannot be read.
    if (in.bad()) return false;
    bytes = std::move(read);
    return true;
}

bool CreateFolders(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    return DirectoryExists(path);
}

std::vector<std::string> ListSubFolders(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        std::error_code dirEc;
        if (name.empty() || name[0] == '.' || !fs::is_directory(it->path(), dirEc)) continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        std::string la = LowerCase(a), lb = LowerCase(b);
        return la != lb ? la < lb : a < b;
    });
    return names;
}

std::string ExecutableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "./";
    return exe.parent_path().string() + "/";
}

std::string InstalledGamesFolder() {
    fs::path folder = (fs::path(ExecutableFolder()) / KESSARY_GAMES_FROM_BIN).lexically_normal();
    std::string path = folder.string();
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

std::string UserDataFolder() {
    // The XDG rule: a relative XDG_DATA_HOME is invalid and is ignored.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (dataHome && dataHome[0] == '/') {
        base = dataHome;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && home[0] == '/' ? home : "") + "/.local/share";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + (base == "/" ? "" : "/") + "kessary/";
}

bool IsWritableFolder(const std::string& path) {
    return DirectoryExists(path) && access(path.c_str(), W_OK | X_OK) == 0;
}

std::string LowerCase(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string LowerExtension(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return LowerCase(path.substr(dot));
}

std::string GameFilePath(const std::string& gameFolder, const std::string& name) {
    if (name.find('\0') != std::string::npos) return "";
    std::string relative = name;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    if (!relative.empty() && relative[0] == '/') return "";
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        std::string part = relative.substr(start, end - start);
        if (part == "..") return "";
        if (!part.empty() && part != ".") parts.push_back(part);
        start = end + 1;
    }
    fs::path current(gameFolder);
    bool lookUp = true;
    bool onDisk = false;
    std::string result = gameFolder;
    if (result.empty() || result.back() != '/') result += '/';
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string part = parts[i];
        if (lookUp) {
            std::error_code ec;
            if (!fs::exists(fs::symlink_status(current / part, ec))) {
                std::string match = FindEntry(current, part);
                if (match.empty())
                    lookUp = false;
                else
                    part = match;
            }
            current /= part;
            onDisk = onDisk || lookUp;
        }
        result += (i > 0 ? "/" : "") + part;
    }
    // Only a part that exists can be a link leading out; names that do not exist, with no
    // "..", stay in the folder.
    if (onDisk && !Inside(gameFolder, result)) return "";
    return result;
}

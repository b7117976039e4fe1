// Picture files for the readers' tests.
#include "support/PictureFiles.h"

#include <unistd.h>

#include <fstream>

#include "support/QtApp.h"

// Keeps a test's picture files in a temporary folder and turns bitmaps into values that are easy
// to compare. The process id in the folder's name keeps test processes running side by side apart.
PictureFiles::PictureFiles()
    : dir_(std::filesystem::temp_directory_path() /
           ("kessary-pictures-" + std::to_string(::getpid()))) {
    EnsureQtApplication();
    std::filesystem::create_directories(dir_);
}

PictureFiles::~PictureFiles() {
    std::filesystem::remove_all(dir_);
}

std::string PictureFiles::File(const std::string& name, const std::string& bytes) const {
    const std::string path = Path(name);
    // The temporary stream is closed at the end of this statement, so the bytes are written out
    // before a reader gets the path.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::vector<WinColor> Pixels(const Bitmap& b) {
    std::vector<WinColor> out;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) out.push_back(b.Pixel(x, y));
    return out;
}

std::string Art(const Bitmap& b) {
    // Red sits in the low byte.
    constexpr WinColor White = 0xFFFFFF, Red = 0x0000FF, Blue = 0xFF0000;
    std::string s;
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x) {
            WinColor c = b.Pixel(x, y);
            s += c == White ? '.' : c == Red ? 'P' : c == Blue ? 'B' : '?';
        }
        s += '\n';
    }
    return s;
}

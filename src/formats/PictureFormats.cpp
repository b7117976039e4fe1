// The table of picture formats and the choice of a picture's format by its extension.
#include "formats/PictureFormats.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/Files.h"

namespace {

// Sends a picture to the handler its extension names. LoadPicture and DecodePicture both look the
// handler up with FindPictureFormat and fall back to Unsupported for the reason; only the path
// variant checks the file first. ReadFileStart stands apart, as a bounded read for handlers to
// call.
const PictureFormat* const kFormats[] = {&BmpFormat, &IcoFormat, &GifFormat};

// What is said of a picture of a type no format takes.
std::unique_ptr<Bitmap> Unsupported(const std::string& name, std::string& why) {
    const std::string ext = LowerExtension(name);
    if (ext == ".wmf" || ext == ".emf") {
        static std::once_flag told;
        // The line on stderr comes once a run, whichever extension is met first; the reason goes
        // back on every call.
        std::call_once(told, [] {
            std::fprintf(stderr, "kessary: metafile pictures (.wmf, .emf) cannot be shown\n");
        });
        why = "metafile pictures (.wmf, .emf) cannot be shown";
        return nullptr;
    }
    why = "pictures of type \"" + ext + "\" are not supported";
    return nullptr;
}

std::unique_ptr<Bitmap> LoadAnyPicture(const std::string& path, WinColor background,
                                       std::string& why) {
    // Checked before the format, so a missing .wmf is reported as missing, not as unsupported.
    if (!IsRegularFile(path)) {
        why = FileExists(path) ? "not a plain file" : "no such file";
        return nullptr;
    }
    if (const PictureFormat* format = FindPictureFormat(path))
        return format->Load(path, background, why);
    return Unsupported(path, why);
}

}  // namespace

const PictureFormat* FindPictureFormat(const std::string& path) {
    const std::string ext = LowerExtension(path);
    for (const PictureFormat* format : kFormats)
        if (ext == format->Extension) return format;
    return nullptr;
}

std::unique_ptr<Bitmap> DecodePicture(const std::string& bytes, const std::string& name,
                                      WinColor background, std::string* why) {
    std::string reason;
    // The bytes have no say here: GIF data named a.bmp goes to the BMP handler.
    const PictureFormat* format = FindPictureFormat(name);
    std::unique_ptr<Bitmap> picture =
        format ? format->Decode(bytes, background, reason) : Unsupported(name, reason);
    // The local reason lets callers pass no why, and success clears whatever text theirs held.
    if (why) *why = picture ? std::string() : reason;
    return picture;
}

std::unique_ptr<Bitmap> LoadPicture(const std::string& path, WinColor background,
                                    std::string* why) {
    std::string reason;
    std::unique_ptr<Bitmap> picture = LoadAnyPicture(path, background, reason);
    if (why) *why = picture ? std::string() : reason;
    return picture;
}

bool ReadFileStart(const std::string& path, size_t limit, std::string& bytes, std::string& why) {
    // The path's bytes go to the system as they are: a Qt file name would lose any that are
    // not UTF-8.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        why = "the file cannot be opened";
        return false;
    }
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // A small file costs only its own size in memory; when the size cannot be learned, the buffer
    // takes the whole limit.
    bytes.resize(ec ? limit : static_cast<size_t>(std::min<std::uintmax_t>(size, limit)));
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Reaching the end early sets eofbit and failbit but not badbit, so a short read is no error.
    if (file.bad()) {
        why = "the file cannot be read";
        return false;
    }
    // Drops the part of the buffer that the read did not fill.
    bytes.resize(static_cast<size_t>(file.gcount()));
    return true;
}

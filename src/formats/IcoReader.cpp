// A reader of icon files: the image nearest a wanted size, sized by its own header.
#include "formats/IcoReader.h"

#include <QByteArrayView>
#include <cstdint>
#include <cstdlib>

#include "formats/BmpReader.h"
#include "platform/Bitmap.h"

namespace {

// Picks one image out of an icon file and decodes it to ARGB32. ReadIcon walks the directory,
// takes only the data offset from each entry, and has Describe fill in size and depth from the
// image's own header; Better then ranks it against the best so far. Only the winner is decoded, so
// when that fails the result is null and no other entry is tried.
constexpr size_t DirectoryHeaderSize = 6;
constexpr size_t EntrySize = 16;
constexpr std::string_view PngSignature("\x89PNG\r\n\x1a\n", 8);

// Reads from the highest byte down, so 20 00 gives 32. The caller must have checked that at + size
// lies within b; the cast keeps bytes from 0x80 up from being sign-extended.
uint32_t Le(std::string_view b, size_t at, int size) {
    uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
    return v;
}

uint32_t Be32(std::string_view b, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
    return v;
}

bool Fail(std::string& why, std::string reason) {
    why = std::move(reason);
    return false;
}

struct Entry {
    std::string_view Data;  // from the image's start to the end of the file
    bool Png = false;
    int Width = 0;
    int Height = 0;
    int Depth = 0;
};

bool Describe(Entry& entry, std::string& why) {
    const std::string_view data = entry.Data;
    if (data.substr(0, PngSignature.size()) == PngSignature) {
        // The colour type at offset 25 is the last header byte read below, hence 26.
        if (data.size() < 26 || data.substr(12, 4) != "IHDR")
            return Fail(why, "the PNG header is cut short");
        const uint32_t w = Be32(data, 16), h = Be32(data, 20);
        if (w == 0 || h == 0 || w > Bitmap::MaxSide || h > Bitmap::MaxSide ||
            int64_t{w} * h > Bitmap::MaxPixels)
            return Fail(why, std::to_string(w) + " x " + std::to_string(h) +
                                 " pixels are more than a picture may have");
        // Deflate packs at most 1032 bytes into one: data that could not hold the rows is
        // refused before the picture is allocated.
        static const int channels[] = {1, 0, 3, 1, 2, 0, 4};
        const int colourType = static_cast<uint8_t>(data[25]);
        // A 32 x 32 RGBA image of 8 bits a channel has 32 bits a pixel, so a row is 1 filter byte
        // + 128 = 129 bytes and the image 4128: at least 4 bytes of data. An unknown colour type
        // counts as 0 bits, leaving just the filter bytes.
        const int64_t bits =
            int64_t{static_cast<uint8_t>(data[24])} * (colourType < 7 ? channels[colourType] : 0);
        const int64_t rowBytes = 1 + (int64_t{w} * bits + 7) / 8;
        if (static_cast<int64_t>(data.size()) * 1032 < int64_t{h} * rowBytes)
            return Fail(why, "its " + std::to_string(data.size()) + " bytes cannot hold " +
                                 std::to_string(w) + " x " + std::to_string(h) + " pixels");
        entry.Png = true;
        entry.Width = static_cast<int>(w);
        entry.Height = static_cast<int>(h);
        // Whatever its real depth, a PNG ties with a 32-bit bitmap of the same size.
        entry.Depth = 32;
        return true;
    }
    return ReadIconDibSize(data, entry.Width, entry.Height, entry.Depth, why);
}

// Nearer the wanted size, then deeper.
bool Better(const Entry& a, const Entry& b, int size) {
    // For a wanted 32, images of 16 x 16 and 48 x 48 are both 32 away, so depth decides. A full
    // tie gives false, which keeps the earlier entry.
    const int da = std::abs(a.Width - size) + std::abs(a.Height - size);
    const int db = std::abs(b.Width - size) + std::abs(b.Height - size);
    return da != db ? da < db : a.Depth > b.Depth;
}

}  // namespace

QImage ReadIcon(std::string_view file, int size, std::string& why) {
    if (file.size() < DirectoryHeaderSize || Le(file, 0, 2) != 0 ||
        (Le(file, 2, 2) != 1 && Le(file, 2, 2) != 2)) {
        why = "not an icon file";
        return {};
    }
    const size_t count = Le(file, 4, 2);
    Entry chosen;
    bool found = false;
    std::string firstReason;
    for (size_t i = 0; i < count; ++i) {
        const size_t at = DirectoryHeaderSize + i * EntrySize;
        // A directory cut short still offers the entries that fit before the cut.
        if (at + EntrySize > file.size()) break;
        const size_t offset = Le(file, at + 12, 4);
        Entry entry;
        std::string reason;
        if (offset >= file.size()) {
            reason = "an image lies beyond the end of the file";
        } else {
            entry.Data = file.substr(offset);
            if (Describe(entry, reason) && (entry.Width == 0 || entry.Height == 0))
                reason = "an image is empty";
        }
        // Rejection is told by reason alone, so a Describe that fails must have set one.
        if (!reason.empty()) {
            if (firstReason.empty()) firstReason = reason;
            continue;
        }
        if (!found || Better(entry, chosen, size)) {
            chosen = entry;
            found = true;
        }
    }
    if (!found) {
        why = firstReason.empty() ? "the icon holds no image" : firstReason;
        return {};
    }
    if (chosen.Png) {
        QImage png = QImage::fromData(
            QByteArrayView(chosen.Data.data(), static_cast<qsizetype>(chosen.Data.size())), "PNG");
        if (png.isNull()) why = "its PNG image cannot be decoded";
        return png.isNull() ? png : png.convertToFormat(QImage::Format_ARGB32);
    }
    DibPicture picture;
    if (!ReadIconDib(chosen.Data, picture, why)) return {};
    return picture.Pixels;
}

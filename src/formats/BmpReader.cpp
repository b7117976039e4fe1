// A reader of device-independent bitmaps: BMP files and the colour images inside icons.
#include "formats/BmpReader.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <vector>

#include "platform/Bitmap.h"

namespace {

enum Compression : uint32_t {
    Rgb = 0,
    Rle8 = 1,
    Rle4 = 2,
    BitFields = 3,
    Jpeg = 4,
    AlphaBitFields = 6
};

constexpr size_t FileHeaderSize = 14;

uint32_t Le(std::string_view b, size_t at, int size) {
    uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
    return v;
}

// One colour channel of a packed pixel, scaled to the full 0..255 range whatever its width:
// a 5-bit white is 255, not 248, and a channel wider than 8 bits is scaled down, not cut.
class Channel {
public:
    explicit Channel(uint32_t mask)
        : mask_(mask), shift_(mask ? std::countr_zero(mask) : 0), max_(mask >> shift_) {
        // Channels up to 16 bits wide are looked up: a division per pixel and channel
        // would make them three times slower than plain 24-bit pixels.
        if (max_ <= 0xFFFF) {
            table_.resize(max_ + 1);
            for (uint64_t v = 0; v <= max_; ++v) table_[v] = static_cast<uint8_t>(Divide(v));
        }
    }
    bool Present() const { return max_ != 0; }
    int Scale(uint32_t pixel) const {
        const uint64_t v = (pixel & mask_) >> shift_;
        return table_.empty() ? Divide(v) : table_[v];
    }

private:
    int Divide(uint64_t v) const {
        return max_ == 0 ? 0 : static_cast<int>((v * 255 + max_ / 2) / max_);
    }

    uint32_t mask_;
    int shift_;
    uint64_t max_;
    std::vector<uint8_t> table_;
};

struct Info {
    uint32_t Size = 0;  // of the info header
    int64_t Width = 0;
    int64_t Height = 0;  // rows, whichever way they are stored
    bool TopDown = false;
    int BitCount = 0;
    uint32_t Compression = Rgb;
    uint32_t Masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
    std::vector<QRgb> Palette;
    size_t PaletteEnd = 0;  // from the info header's start: where the palette ended
};

bool Fail(std::string& why, std::string reason) {
    why = std::move(reason);
    return false;
}

std::string CompressionName(uint32_t c) {
    static const char* const names[] = {"RGB",  "RLE8", "RLE4",          "BITFIELDS",
                                        "JPEG", "PNG",  "ALPHABITFIELDS"};
    return c < std::size(names) ? names[c] : std::to_string(c);
}

bool ValidDepth(const Info& info, std::string& why) {
    const int bits = info.BitCount;
    auto needs = [&](int wanted) {
        return Fail(why, CompressionName(info.Compression) + " compression needs " +
                             std::to_string(wanted) + " bits a pixel, not " + std::to_string(bits));
    };
    switch (info.Compression) {
        case Rgb:
            if (bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 ||
                bits == 32)
                return true;
            return Fail(why, std::to_string(bits) + " bits a pixel are not supported");
        case Rle8:
            return bits == 8 || needs(8);
        case Rle4:
            return bits == 4 || needs(4);
        case BitFields:
        case AlphaBitFields:
            if (bits == 16 || bits == 32) return true;
            return Fail(why, CompressionName(info.Compression) + " compression needs 16 or 32 " +
                                 "bits a pixel, not " + std::to_string(bits));
        default:
            return Fail(why,
                        "compression " + CompressionName(info.Compression) + " is not supported");
    }
}

// Reads the info header at the start of data with its masks and palette, which must end
// within room bytes of it (a BMP file's pixel offset bounds them).
bool ParseInfo(std::string_view data, size_t room, Info& info, std::string& why) {
    room = std::min(room, data.size());
    if (room < 4) return Fail(why, "the header is cut short");
    info.Size = Le(data, 0, 4);
    static const uint32_t known[] = {12, 16, 40, 52, 56, 64, 108, 124};
    if (std::find(std::begin(known), std::end(known), info.Size) == std::end(known))
        return Fail(why,
                    "an info header of " + std::to_string(info.Size) + " bytes is not supported");
    if (room < info.Size) return Fail(why, "the header is cut short");
    uint32_t colorsUsed = 0;
    if (info.Size == 12) {
        // The old OS/2 header: unsigned 16-bit sides, always bottom-up.
        info.Width = Le(data, 4, 2);
        info.Height = Le(data, 6, 2);
        info.BitCount = static_cast<int>(Le(data, 10, 2));
    } else {
        info.Width = static_cast<int32_t>(Le(data, 4, 4));
        info.Height = static_cast<int32_t>(Le(data, 8, 4));
        info.BitCount = static_cast<int>(Le(data, 14, 2));
        if (info.Size >= 20) info.Compression = Le(data, 16, 4);
        if (info.Size >= 36) colorsUsed = Le(data, 32, 4);
    }
    const bool os2 = info.Size == 16 || info.Size == 64;
    if (os2 && (info.Compression == BitFields || info.Compression == Jpeg))
        return Fail(why, std::string("OS/2 compression ") +
                             (info.Compression == BitFields ? "Huffman" : "RLE24") +
                             " is not supported");
    if (info.Height < 0) {
        info.TopDown = true;
        info.Height = -info.Height;
    }
    if (info.Width < 0) return Fail(why, "the width is negative");
    if (!ValidDepth(info, why)) return false;
    if (info.TopDown && (info.Compression == Rle8 || info.Compression == Rle4))
        return Fail(why, "a top-down bitmap cannot be compressed");
    if (info.Width > Bitmap::MaxSide || info.Height > Bitmap::MaxSide ||
        info.Width * info.Height > Bitmap::MaxPixels)
        return Fail(why, std::to_string(info.Width) + " x " + std::to_string(info.Height) +
                             " pixels are more than a picture may have");

    size_t paletteStart = info.Size;
    const bool fields = info.Compression == BitFields || info.Compression == AlphaBitFields;
    if (fields && info.Size == 40) {
        // The masks follow the short header; later headers hold them inside.
        const size_t count = info.Compression == AlphaBitFields ? 4 : 3;
        if (room < paletteStart + 4 * count) return Fail(why, "the colour masks are cut short");
        for (size_t i = 0; i < count; ++i) info.Masks[i] = Le(data, paletteStart + 4 * i, 4);
        paletteStart += 4 * count;
    } else if (fields) {
        for (size_t i = 0; i < 3; ++i) info.Masks[i] = Le(data, 40 + 4 * i, 4);
        if (info.Size >= 56) info.Masks[3] = Le(data, 52, 4);
    } else if (info.BitCount == 16) {
        static constexpr uint32_t rgb555[] = {0x7C00, 0x03E0, 0x001F, 0};
        std::copy(std::begin(rgb555), std::end(rgb555), info.Masks);
    } else if (info.BitCount == 32) {
        // The fourth byte is alpha only where alpha is asked for (icons).
        static constexpr uint32_t argb[] = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
        std::copy(std::begin(argb), std::end(argb), info.Masks);
    }

    const size_t entrySize = info.Size == 12 ? 3 : 4;
    size_t declared = colorsUsed;
    if (declared == 0 && info.BitCount <= 8) declared = size_t{1} << info.BitCount;
    // A palette shorter than the depth allows (or than the header claims) ends where the
    // pixels begin; the missing entries are black.
    const size_t fits = room > paletteStart ? (room - paletteStart) / entrySize : 0;
    const size_t count = std::min(declared, fits);
    info.PaletteEnd = paletteStart + count * entrySize;
    if (info.BitCount <= 8) {
        info.Palette.resize(std::min(count, size_t{1} << info.BitCount));
        for (size_t i = 0; i < info.Palette.size(); ++i) {
            const size_t at = paletteStart + i * entrySize;
            info.Palette[i] =
                qRgb(static_cast<uint8_t>(data[at + 2]), static_cast<uint8_t>(data[at + 1]),
                     static_cast<uint8_t>(data[at]));
        }
    }
    return true;
}

int64_t Stride(const Info& info) {
    return (info.Width * info.BitCount + 31) / 32 * 4;
}

class PixelWriter {
public:
    PixelWriter(const Info& info, QImage& image) : info_(info), image_(image) {}

    QRgb IndexColour(unsigned index) const {
        return index < info_.Palette.size() ? info_.Palette[index] : qRgb(0, 0, 0);
    }

    // Row y as stored: bottom-up unless the header said otherwise.
    QRgb* Row(int64_t y) const {
        const int64_t row = info_.TopDown ? y : info_.Height - 1 - y;
        return reinterpret_cast<QRgb*>(image_.scanLine(static_cast<int>(row)));
    }

private:
    const Info& info_;
    QImage& image_;
};

void DecodeRawRows(const Info& info, std::string_view data, bool keepAlpha, QImage& image) {
    const PixelWriter writer(info, image);
    const int64_t stride = Stride(info);
    const int bits = info.BitCount;
    const Channel red(info.Masks[0]), green(info.Masks[1]), blue(info.Masks[2]),
        alpha(keepAlpha ? info.Masks[3] : 0);
    auto packed = [&](uint32_t v) {
        return qRgba(red.Scale(v), green.Scale(v), blue.Scale(v),
                     alpha.Present() ? alpha.Scale(v) : 255);
    };
    // Every 16-bit pixel value's colour, once: one look-up a pixel instead of three.
    std::vector<QRgb> colours16;
    if (bits == 16) {
        colours16.resize(0x10000);
        for (uint32_t v = 0; v < colours16.size(); ++v) colours16[v] = packed(v);
    }
    const int64_t width = info.Width;
    for (int64_t y = 0; y < info.Height; ++y) {
        const auto* from = reinterpret_cast<const uint8_t*>(data.data() + y * stride);
        QRgb* to = writer.Row(y);
        if (bits == 24) {
            for (int64_t x = 0; x < width; ++x, from += 3) to[x] = qRgb(from[2], from[1], from[0]);
        } else if (bits == 16) {
            for (int64_t x = 0; x < width; ++x, from += 2)
                to[x] = colours16[from[0] | uint32_t{from[1]} << 8];
        } else if (bits == 32) {
            for (int64_t x = 0; x < width; ++x, from += 4)
                to[x] = packed(from[0] | uint32_t{from[1]} << 8 | uint32_t{from[2]} << 16 |
                               uint32_t{from[3]} << 24);
        } else {
            const unsigned mask = (1u << bits) - 1;
            for (int64_t x = 0; x < width; ++x) {
                const int64_t bit = x * bits;
                const unsigned shift = static_cast<unsigned>(8 - bits - bit % 8);
                to[x] = writer.IndexColour((from[bit / 8] >> shift) & mask);
            }
        }
    }
}

// Run-length codes, rows from the bottom. A run that overflows its row is cut at the row's
// end rather than spilling into the next; pixels a delta or an early end skip keep the
// colour of index 0. Gives where the codes ended.
size_t DecodeRunLengths(const Info& info, std::string_view data, QImage& image) {
    const PixelWriter writer(info, image);
    const bool nibbles = info.Compression == Rle4;
    const int64_t width = info.Width;
    const auto* d = reinterpret_cast<const uint8_t*>(data.data());
    const size_t n = data.size();
    size_t p = 0;
    int64_t x = 0, y = 0;
    QRgb* row = writer.Row(0);
    // Callers stop at the row's end.
    auto put = [&](unsigned index) { row[x++] = writer.IndexColour(index); };
    while (p + 1 < n && y < info.Height) {
        const uint8_t count = d[p], value = d[p + 1];
        p += 2;
        if (count > 0) {
            for (int i = 0; i < count && x < width; ++i)
                put(nibbles ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
            continue;
        }
        if (value == 1) break;  // end of bitmap
        if (value == 0) {       // end of line
            x = 0;
            ++y;
        } else if (value == 2) {  // delta: right and up
            if (p + 1 >= n) break;
            x = std::min(x + d[p], width);
            y += d[p + 1];
            p += 2;
        } else {  // absolute: value pixels as they are, padded to a 16-bit boundary
            const size_t bytes = nibbles ? (value + 1u) / 2 : value;
            const size_t have = std::min(bytes, n - p);
            for (unsigned i = 0; i < value && i / (nibbles ? 2 : 1) < have && x < width; ++i)
                put(nibbles ? (i % 2 == 0 ? d[p + i / 2] >> 4 : d[p + i / 2] & 0x0F) : d[p + i]);
            p += std::min(bytes + (bytes & 1), n - p);
            continue;
        }
        if (y < info.Height) row = writer.Row(y);
    }
    return p;
}

bool DecodePixels(const Info& info, std::string_view data, bool keepAlpha, DibPicture& out,
                  std::string& why) {
    out.Width = static_cast<int>(info.Width);
    out.Height = static_cast<int>(info.Height);
    out.BitCount = info.BitCount;
    out.Compressed = info.Compression == Rle8 || info.Compression == Rle4;
    out.Pixels = QImage();
    out.End = 0;
    if (info.Width == 0 || info.Height == 0) return true;
    if (out.Compressed && data.empty()) return Fail(why, "there is no pixel data");
    // Two bytes of codes paint at most a run of 255 pixels or the rest of a row: codes that
    // cannot paint the picture do not get it allocated.
    const int64_t paintable =
        static_cast<int64_t>(data.size() / 2) * std::max<int64_t>(255, info.Width);
    if (out.Compressed && paintable < info.Width * info.Height)
        return Fail(why, "its " + std::to_string(data.size()) + " bytes of codes cannot paint " +
                             std::to_string(info.Width) + " x " + std::to_string(info.Height) +
                             " pixels");
    const int64_t needed = out.Compressed ? 0 : Stride(info) * info.Height;
    if (static_cast<int64_t>(data.size()) < needed)
        return Fail(why, "the pixel data ends after " + std::to_string(data.size()) + " of " +
                             std::to_string(needed) + " bytes");
    out.Pixels = QImage(out.Width, out.Height, QImage::Format_ARGB32);
    if (out.Pixels.isNull()) return Fail(why, "there is no memory for the pixels");
    if (out.Compressed) {
        out.Pixels.fill(PixelWriter(info, out.Pixels).IndexColour(0));
        out.End = DecodeRunLengths(info, data, out.Pixels);
    } else {
        DecodeRawRows(info, data, keepAlpha, out.Pixels);
        out.End = static_cast<size_t>(needed);
    }
    return true;
}

// The file header and the info header of a BMP file; offset is where the pixels start.
bool ParseFile(std::string_view file, Info& info, size_t& offset, std::string& why) {
    if (file.size() < 2 || file[0] != 'B' || file[1] != 'M') return Fail(why, "not a BMP file");
    if (file.size() < FileHeaderSize) return Fail(why, "the header is cut short");
    offset = Le(file, 10, 4);
    if (!ParseInfo(file.substr(FileHeaderSize),
                   offset > FileHeaderSize ? offset - FileHeaderSize : 0, info, why))
        return false;
    if (offset < FileHeaderSize + info.Size)
        return Fail(
            why, "the pixel data starts at byte " + std::to_string(offset) + ", inside the header");
    return true;
}

}  // namespace

size_t BmpBytesNeeded(std::string_view head, std::string& why) {
    Info info;
    size_t offset = 0;
    if (!ParseFile(head, info, offset, why)) return 0;
    if (info.Compression == Rle8 || info.Compression == Rle4) {
        // The longest codes that still paint: a delta of one pixel for every pixel, and an
        // end of line for every row.
        return offset + static_cast<size_t>(4 * info.Width * info.Height + 2 * info.Height + 2);
    }
    return offset + static_cast<size_t>(Stride(info) * info.Height);
}

bool ReadBmpFile(std::string_view file, DibPicture& out, std::string& why) {
    Info info;
    size_t offset = 0;
    if (!ParseFile(file, info, offset, why)) return false;
    const std::string_view pixels = offset < file.size() ? file.substr(offset) : "";
    return DecodePixels(info, pixels, false, out, why);
}

bool ReadIconDib(std::string_view data, DibPicture& out, std::string& why) {
    Info info;
    if (!ParseInfo(data, data.size(), info, why)) return false;
    // The header's height covers the colour image and the AND mask below it.
    info.Height /= 2;
    if (!DecodePixels(info, data.substr(info.PaletteEnd), true, out, why)) return false;
    if (out.Pixels.isNull()) return true;
    QImage& image = out.Pixels;
    // A 32-bit image whose alpha is all zero is from before alpha: its mask decides.
    bool ownAlpha = false;
    for (int y = 0; y < image.height() && !ownAlpha && info.Masks[3] != 0; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        ownAlpha = std::any_of(row, row + image.width(), [](QRgb c) { return qAlpha(c) != 0; });
    }
    if (ownAlpha) return true;
    for (int y = 0; y < image.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) row[x] |= 0xFF000000u;
    }
    const int64_t maskStride = (int64_t{out.Width} + 31) / 32 * 4;
    const size_t maskStart = info.PaletteEnd + out.End;
    // Without its mask (cut short, or after compressed pixels) the image stays opaque.
    if (out.Compressed || maskStart + static_cast<size_t>(maskStride * out.Height) > data.size())
        return true;
    for (int y = 0; y < out.Height; ++y) {
        const auto* bits =
            reinterpret_cast<const uint8_t*>(data.data() + maskStart + y * maskStride);
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(info.TopDown ? y : out.Height - 1 - y));
        for (int x = 0; x < out.Width; ++x)
            if (bits[x / 8] & (0x80 >> (x % 8))) row[x] &= 0x00FFFFFFu;
    }
    return true;
}

bool ReadIconDibSize(std::string_view data, int& width, int& height, int& bitCount,
                     std::string& why) {
    Info info;
    if (!ParseInfo(data, data.size(), info, why)) return false;
    width = static_cast<int>(info.Width);
    height = static_cast<int>(info.Height / 2);
    bitCount = info.BitCount;
    return true;
}

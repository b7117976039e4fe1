// Writers of tiny BMP and GIF files for tests.
#include "support/ImageFiles.h"

#include <gif_lib.h>

namespace {

// Builds picture fixtures as bytes: the BMP and icon writers append little-endian fields to a
// string through Put and return it, while WriteGif hands palettes and rows to giflib, which writes
// to the path. Callers give rows top first; BmpRows and BmpPackedRows turn them over and pad them,
// and BmpBytes and BmpFile then add the headers around that pixel data without checking it against
// the width and height. Put emits the low byte first, so the value 40 in four bytes becomes 28 00
// 00 00.
void Put(std::string& s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// giflib makes colour maps only in power-of-two sizes from 2 up, so three colours become a map of
// four whose last entry is black. An empty palette gives null, which giflib takes as no map. The
// caller frees the result.
ColorMapObject* MakeMap(const std::vector<TestColor>& palette) {
    if (palette.empty()) return nullptr;
    int size = 2;
    while (size < static_cast<int>(palette.size())) size *= 2;
    ColorMapObject* map = GifMakeMapObject(size, nullptr);
    for (int i = 0; i < size; ++i) {
        TestColor c = i < static_cast<int>(palette.size()) ? palette[i] : 0;
        // A TestColor keeps red in its lowest byte, so 0x0000FF splits into red 255, green 0, blue
        // 0.
        map->Colors[i] = {static_cast<GifByteType>(c & 0xFF),
                          static_cast<GifByteType>((c >> 8) & 0xFF),
                          static_cast<GifByteType>((c >> 16) & 0xFF)};
    }
    return map;
}

}  // namespace

std::string BmpBytes(int width, int height, int bitCount, const std::vector<TestColor>& palette,
                     const std::string& pixelData, int compression) {
    // Pixels start after the 14-byte file header, the 40-byte info header and four bytes per
    // palette entry: two colours give 62.
    const uint32_t offset = 14 + 40 + 4 * static_cast<uint32_t>(palette.size());
    std::string s = "BM";
    Put(s, offset + static_cast<uint32_t>(pixelData.size()), 4);
    Put(s, 0, 4);
    Put(s, offset, 4);
    Put(s, 40, 4);
    Put(s, static_cast<uint32_t>(width), 4);
    // The cast keeps the bits of a negative height, so -2 is stored as FE FF FF FF and still reads
    // as a signed -2.
    Put(s, static_cast<uint32_t>(height), 4);
    Put(s, 1, 2);
    Put(s, static_cast<uint32_t>(bitCount), 2);
    Put(s, static_cast<uint32_t>(compression), 4);
    Put(s, static_cast<uint32_t>(pixelData.size()), 4);
    Put(s, 2835, 4);
    Put(s, 2835, 4);
    Put(s, static_cast<uint32_t>(palette.size()), 4);
    Put(s, 0, 4);
    // Swaps red and blue, since palette entries are stored blue, green, red, zero: 0x0000FF comes
    // out as 00 00 FF 00.
    for (TestColor c : palette) Put(s, (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF), 4);
    return s + pixelData;
}

std::string BmpRows(const std::vector<std::vector<uint32_t>>& rows, int bitCount) {
    std::string out;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        std::string line;
        if (bitCount >= 24) {
            for (uint32_t c : *row) {
                // Stored as blue, green, red (and a fourth byte for 32 bits).
                Put(line, (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF), bitCount / 8);
            }
        } else {
            uint32_t acc = 0;
            int bits = 0;
            for (uint32_t v : *row) {
                // The leftmost pixel ends in the highest bits: 4-bit values 1 and 2 make 0x12.
                // Values are not masked, so one wider than bitCount would spill into its
                // neighbour.
                acc = acc << bitCount | v;
                bits += bitCount;
                // A byte is complete only at exactly eight bits, so this branch suits 1, 2, 4 and
                // 8 bits per pixel; 16-bit rows go through BmpPackedRows.
                if (bits == 8) {
                    line.push_back(static_cast<char>(acc));
                    acc = 0;
                    bits = 0;
                }
            }
            // Moves a part-filled byte up to the high bits: the 1-bit pixels 1, 0, 1 give 0xA0.
            if (bits > 0) line.push_back(static_cast<char>(acc << (8 - bits)));
        }
        while (line.size() % 4) line.push_back('\0');
        out += line;
    }
    return out;
}

std::string Bmp24(const std::vector<std::vector<TestColor>>& rows) {
    std::vector<std::vector<uint32_t>> values(rows.begin(), rows.end());
    return BmpBytes(static_cast<int>(rows.empty() ? 0 : rows[0].size()),
                    static_cast<int>(rows.size()), 24, {}, BmpRows(values, 24));
}

std::string BmpFile(const BmpLayout& layout, const std::string& pixelData) {
    std::string info;
    Put(info, static_cast<uint32_t>(layout.InfoSize), 4);
    // The 12-byte header has 16-bit sizes and no room for Compression, ColorsUsed or Masks, which
    // are ignored here.
    if (layout.InfoSize == 12) {
        Put(info, static_cast<uint32_t>(layout.Width), 2);
        Put(info, static_cast<uint32_t>(layout.Height), 2);
        Put(info, 1, 2);
        Put(info, static_cast<uint32_t>(layout.BitCount), 2);
    } else {
        Put(info, static_cast<uint32_t>(layout.Width), 4);
        Put(info, static_cast<uint32_t>(layout.Height), 4);
        Put(info, 1, 2);
        Put(info, static_cast<uint32_t>(layout.BitCount), 2);
        Put(info, static_cast<uint32_t>(layout.Compression), 4);
        Put(info, static_cast<uint32_t>(pixelData.size()), 4);
        Put(info, 2835, 4);
        Put(info, 2835, 4);
        Put(info, layout.ColorsUsed, 4);
        Put(info, 0, 4);
        // Masks that belong inside a larger header must be written before the resize, so that they
        // land at byte 40.
        if (layout.InfoSize > 40)
            for (uint32_t mask : layout.Masks) Put(info, mask, 4);
        // Pads long headers with zeros and cuts short ones: size 16 keeps just the fields up to
        // the bit count. Masks for a 40-byte header follow afterwards, or this would cut them off.
        info.resize(static_cast<size_t>(layout.InfoSize), '\0');
        if (layout.InfoSize == 40)
            for (uint32_t mask : layout.Masks) Put(info, mask, 4);
    }
    for (TestColor c : layout.Palette) {
        Put(info, (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF), 3);
        if (layout.InfoSize != 12) info.push_back('\0');
    }
    // Taken from the finished block, so masks and either palette entry size are counted: a 12-byte
    // header with two colours gives 14 + 12 + 6 = 32.
    const uint32_t offset = 14 + static_cast<uint32_t>(info.size());
    std::string s = "BM";
    Put(s, offset + static_cast<uint32_t>(pixelData.size()), 4);
    Put(s, 0, 4);
    Put(s, offset, 4);
    return s + info + pixelData;
}

std::string BmpPackedRows(const std::vector<std::vector<uint32_t>>& rows, int bytesPerPixel) {
    std::string out;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        std::string line;
        // Values go out as given, with no swap of red and blue: 0x7C00 in two bytes becomes 00 7C.
        for (uint32_t v : *row) Put(line, v, bytesPerPixel);
        while (line.size() % 4) line.push_back('\0');
        out += line;
    }
    return out;
}

std::string IconDib24(const std::vector<std::vector<TestColor>>& rows,
                      const std::vector<std::vector<bool>>& transparent) {
    // At least one row is needed, as the width comes from the first.
    const int width = static_cast<int>(rows[0].size()), height = static_cast<int>(rows.size());
    std::string s;
    Put(s, 40, 4);
    Put(s, static_cast<uint32_t>(width), 4);
    // The height counts the colour rows and the mask rows together, so a 16-row icon says 32.
    Put(s, static_cast<uint32_t>(2 * height), 4);
    Put(s, 1, 2);
    Put(s, 24, 2);
    // Fills the remaining header fields with zeros: 16 bytes are written so far, and 40 were
    // announced.
    s.append(24, '\0');
    std::vector<std::vector<uint32_t>> colours(rows.begin(), rows.end());
    s += BmpRows(colours, 24);
    std::vector<std::vector<uint32_t>> mask;
    // Turns each flag into 0 or 1 so that BmpRows can pack the mask at one bit per pixel, with the
    // same flip and padding as the colours.
    for (const auto& row : transparent) mask.emplace_back(row.begin(), row.end());
    return s + BmpRows(mask, 1);
}

std::string IconFile(const std::vector<IconEntry>& entries) {
    std::string s;
    Put(s, 0, 2);
    Put(s, 1, 2);
    Put(s, static_cast<uint32_t>(entries.size()), 2);
    // Data begins after the 6-byte header and 16 bytes per entry: with two entries, at 38.
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(entries.size());
    for (const IconEntry& e : entries) {
        // Only the low byte is kept, so 256 is stored as 0 too.
        Put(s, static_cast<uint32_t>(e.DirWidth), 1);
        Put(s, static_cast<uint32_t>(e.DirHeight), 1);
        Put(s, 0, 2);
        Put(s, 1, 2);
        Put(s, 32, 2);
        Put(s, static_cast<uint32_t>(e.Data.size()), 4);
        Put(s, offset, 4);
        // The running offset assumes that the data is appended in directory order, as the last
        // loop does.
        offset += static_cast<uint32_t>(e.Data.size());
    }
    for (const IconEntry& e : entries) s += e.Data;
    return s;
}

bool WriteGif(const std::string& path, int screenWidth, int screenHeight,
              const std::vector<TestColor>& globalPalette, const std::vector<GifFrame>& frames) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif) return false;
    ColorMapObject* global = MakeMap(globalPalette);
    // giflib copies the colour map, so this one still has to be freed below.
    bool ok = EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, global) != GIF_ERROR;
    for (const GifFrame& f : frames) {
        // Leaves the loop rather than the function, so that the map is freed and the file closed
        // after a failure too.
        if (!ok) break;
        ColorMapObject* local = MakeMap(f.Palette);
        ok = EGifPutImageDesc(gif, f.Left, f.Top, f.Width, f.Height, f.Interlace, local) !=
             GIF_ERROR;
        GifFreeMapObject(local);
        std::vector<GifPixelType> line(f.Width);
        auto putRow = [&](int y) {
            for (int x = 0; x < f.Width; ++x) line[x] = f.Indices[y * f.Width + x];
            return EGifPutLine(gif, line.data(), f.Width) != GIF_ERROR;
        };
        if (f.Interlace) {
            // GIF interlacing stores rows in four passes: a frame of five rows is written as 0, 4,
            // 2, 1, 3.
            const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4 && ok; ++pass)
                for (int y = start[pass]; y < f.Height && ok; y += step[pass]) ok = putRow(y);
        } else {
            for (int y = 0; y < f.Height && ok; ++y) ok = putRow(y);
        }
    }
    GifFreeMapObject(global);
    // The close stands first in the condition so that it runs even when ok is already false.
    return EGifCloseFile(gif, &error) != GIF_ERROR && ok;
}

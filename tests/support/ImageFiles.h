// Writers of tiny BMP and GIF files for tests, so that fixtures are made, never copied.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Colours are Windows values 0x00BBGGRR.
using TestColor = uint32_t;

// The bytes of a BMP file with a 40-byte header. pixelData is written as given (rows
// padded to 4 bytes, bottom-up unless height < 0, or RLE codes when compression is 1 or 2).
std::string BmpBytes(int width, int height, int bitCount, const std::vector<TestColor>& palette,
                     const std::string& pixelData, int compression = 0);
// Packs rows of values (palette indices, or colours for 24 and 32 bits), top row first,
// into stored bottom-up BMP rows of bitCount bits with their padding.
std::string BmpRows(const std::vector<std::vector<uint32_t>>& rows, int bitCount);
// A 24-bit BMP of the given colours, top row first.
std::string Bmp24(const std::vector<std::vector<TestColor>>& rows);

// A BMP file of any header version: 12 (OS/2, 3-byte palette entries), 16 or 64 (OS/2 2),
// 40 (masks after it when given), 52, 56, 108 or 124 (masks inside).
struct BmpLayout {
    int InfoSize = 40;
    int Width = 1;
    int Height = 1;  // negative: top-down
    int BitCount = 24;
    int Compression = 0;
    std::vector<uint32_t> Masks;  // red, green, blue and perhaps alpha
    std::vector<TestColor> Palette;
    uint32_t ColorsUsed = 0;
};
std::string BmpFile(const BmpLayout& layout, const std::string& pixelData);
// Rows of raw pixel values (top row first) stored bottom-up, bytesPerPixel bytes each
// little-endian, rows padded to 4 bytes.
std::string BmpPackedRows(const std::vector<std::vector<uint32_t>>& rows, int bytesPerPixel);

// The bitmap of an icon entry: a 40-byte header of twice the height, 24-bit colours (top row
// first) and the AND mask, where true is transparent.
std::string IconDib24(const std::vector<std::vector<TestColor>>& rows,
                      const std::vector<std::vector<bool>>& transparent);
struct IconEntry {
    int DirWidth = 0;  // as the directory claims them: 0 stands for 256
    int DirHeight = 0;
    std::string Data;  // a bitmap (info header onwards) or a PNG file
};
std::string IconFile(const std::vector<IconEntry>& entries);

struct GifFrame {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    std::vector<TestColor> Palette;  // local colour map; empty: the global one
    std::vector<uint8_t> Indices;    // Width * Height, top row first
    bool Interlace = false;
};
// Writes a GIF with giflib; false on failure.
bool WriteGif(const std::string& path, int screenWidth, int screenHeight,
              const std::vector<TestColor>& globalPalette, const std::vector<GifFrame>& frames);

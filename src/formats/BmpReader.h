// A reader of device-independent bitmaps: BMP files and the colour images inside icons.
#pragma once

#include <QImage>
#include <cstdint>
#include <string>
#include <string_view>

struct DibPicture {
    int Width = 0;
    int Height = 0;
    int BitCount = 0;
    // ARGB32, top row first; null when a side is 0. Alpha is 255 unless the pixels carry
    // their own (32-bit icons, masks with an alpha channel).
    QImage Pixels;
    // Where the colour pixels ended in the data given: an icon's AND mask follows there.
    size_t End = 0;
    bool Compressed = false;
};

// Decodes a whole BMP file held in file; when the pixel data is not all there, only its
// start may be (file must then hold everything up to what the header promises). False,
// with the reason in why, when it cannot be decoded.
bool ReadBmpFile(std::string_view file, DibPicture& out, std::string& why);

// How many bytes of a BMP file must be read to decode it, known from its first 64 KiB
// (head); 0 when the head already shows that it cannot be decoded, with the reason in why.
size_t BmpBytesNeeded(std::string_view head, std::string& why);

// Decodes the colour image of an icon entry: an info header, its palette and pixels; the
// header's height counts the AND mask that follows too, so the image is half as high.
bool ReadIconDib(std::string_view data, DibPicture& out, std::string& why);

// The size and depth of an icon entry's bitmap from its header alone, the AND mask's half of
// the height left out; false, with the reason in why, when the header cannot be used.
bool ReadIconDibSize(std::string_view data, int& width, int& height, int& bitCount,
                     std::string& why);

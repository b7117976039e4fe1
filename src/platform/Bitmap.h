// An off-screen bitmap with a GDI-style canvas: brush, pen and font, box rules of the
// original (right and bottom edges at x2 - 1, y2 - 1; a line does not paint its end point).
// Colours are Windows values 0x00BBGGRR; texts are Windows-1252 bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QImage;

using WinColor = uint32_t;

enum FontStyleBits : int { fsBold = 1, fsItalic = 2 };

struct CanvasFont {
    std::string Name = "Arial";
    int SizePt = 10;  // points at 96 DPI: 10 pt is 13 px
    int Style = 0;    // FontStyleBits
    WinColor Color = 0;
};

struct CanvasPoint {
    int X, Y;
};

class Bitmap;

// How a sprite is cut from a picture of a format: a 32 x 32 icon, a bitmap (a strip of
// 32 x 32 frames when it is 32 high, else one picture), or the frames of an animation.
enum class SpriteRule { Icon, BitmapStrip, Frames };

// A picture format the player reads. The table of them (FindPictureFormat) is the one place
// formats are chosen: pictures, backgrounds and sprites all go through it, so a new format is
// one entry.
struct PictureFormat {
    const char* Extension;  // lower case, with the dot
    SpriteRule Sprite;
    // The picture (an animation's first frame) of the file at path, or of the file's bytes;
    // nullptr with the reason in why. An icon is drawn over background where it is
    // transparent.
    std::unique_ptr<Bitmap> (*Load)(const std::string& path, WinColor background, std::string& why);
    std::unique_ptr<Bitmap> (*Decode)(const std::string& bytes, WinColor background,
                                      std::string& why);
};

// The format of path by its extension (in any case), or nullptr.
const PictureFormat* FindPictureFormat(const std::string& path);

class Bitmap {
public:
    Bitmap();                       // 0 x 0
    Bitmap(int width, int height);  // white
    Bitmap(const Bitmap& other);
    Bitmap& operator=(const Bitmap& other);
    ~Bitmap();

    // A picture of any format of FindPictureFormat, by extension; nullptr when it cannot be
    // decoded, with the reason in why (the format, depth or compression it does not take,
    // or where its data ended). Colours are exact; an icon is 32 x 32 over background where
    // it is transparent.
    static std::unique_ptr<Bitmap> LoadPicture(const std::string& path,
                                               WinColor background = 0xFFFFFF,
                                               std::string* why = nullptr);
    // The same from the file's bytes; the extension of name picks the format.
    static std::unique_ptr<Bitmap> DecodePicture(const std::string& bytes, const std::string& name,
                                                 WinColor background = 0xFFFFFF,
                                                 std::string* why = nullptr);
    // Pictures larger than this in either direction are refused before decoding.
    static constexpr int MaxSide = 16384;
    // 64 MiB of pixels: larger pictures and rooms are refused rather than allocated.
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    static constexpr long long MaxPixels = 16LL * 1024 * 1024;
#else
    // Fuzzing looks for faults, not for how long a huge picture takes: the same checks at a
    // sixty-fourth of the size keep every input fast.
    static constexpr long long MaxPixels = 256LL * 1024;
#endif

    int Width() const;
    int Height() const;
    WinColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, WinColor c);
    // The smallest rectangle holding every pixel that is not colour; false, and the
    // rectangle untouched, when there is none.
    bool FindDiffering(WinColor colour, int& left, int& top, int& right, int& bottom) const;

    // Canvas state, used by the operations below.
    WinColor BrushColor = 0xFFFFFF;
    WinColor PenColor = 0;
    CanvasFont Font;
    // Set by LoadPicture for a 1-bit bitmap.
    bool Monochrome = false;

    void FillRect(int x1, int y1, int x2, int y2);   // brush, no pen
    void Rectangle(int x1, int y1, int x2, int y2);  // pen and brush
    void Ellipse(int x1, int y1, int x2, int y2);
    void RoundRect(int x1, int y1, int x2, int y2, int cornerW, int cornerH);
    void Polygon(const std::vector<CanvasPoint>& points);
    void Line(int x1, int y1, int x2, int y2);
    void TextOut(int x, int y, const std::string& text);  // font colour, transparent back
    int TextWidth(const std::string& text);

    void Draw(int x, int y, const Bitmap& src);  // opaque copy
    void DrawTransparent(int x, int y, const Bitmap& src, WinColor transparent);
    // Covers the whole bitmap with opaque copies of tile, one of them at (x0, y0).
    void Tile(int x0, int y0, const Bitmap& tile);
    void StretchDraw(int x1, int y1, int x2, int y2, const Bitmap& src);

    bool SavePng(const std::string& path) const;
    // The pixels as 32-bit words, row after row (Width x Height x 4 bytes), and back from
    // bytes of that size: a save state gives the room again exactly.
    void AppendRawPixels(std::string& bytes) const;
    void SetRawPixels(const std::string& bytes);
    // Always 32-bit RGB (QImage::Format_RGB32), so pixels are copied as words.
    QImage& Image();
    const QImage& Image() const;

private:
    std::unique_ptr<QImage> image_;
    // A picture with one side 0 has no QImage but keeps its other side.
    int emptyWidth_ = 0;
    int emptyHeight_ = 0;
};

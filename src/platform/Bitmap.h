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

class Bitmap {
public:
    Bitmap();                       // 0 x 0
    Bitmap(int width, int height);  // white
    Bitmap(const Bitmap& other);
    Bitmap& operator=(const Bitmap& other);
    ~Bitmap();

    // A BMP, ICO or GIF (first frame) picked by extension; nullptr when it cannot be decoded.
    // Colours are exact; an icon is 32 x 32 over background where it is transparent.
    static std::unique_ptr<Bitmap> LoadPicture(const std::string& path,
                                               WinColor background = 0xFFFFFF);
    // The same from the file's bytes; the extension of name picks the decoder.
    static std::unique_ptr<Bitmap> DecodePicture(const std::string& bytes, const std::string& name,
                                                 WinColor background = 0xFFFFFF);
    // Pictures larger than this in either direction are refused before decoding.
    static constexpr int MaxSide = 16384;
    // 64 MiB of pixels: larger pictures and rooms are refused rather than allocated.
    static constexpr long long MaxPixels = 16LL * 1024 * 1024;
    // Picture files larger than this are refused unread: far more than any picture within
    // the pixel limits takes.
    static constexpr long long MaxFileBytes = 256LL * 1024 * 1024;

    int Width() const;
    int Height() const;
    WinColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, WinColor c);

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
    void StretchDraw(int x1, int y1, int x2, int y2, const Bitmap& src);

    bool SavePng(const std::string& path) const;
    QImage& Image();
    const QImage& Image() const;

private:
    std::unique_ptr<QImage> image_;
    // A picture with one side 0 has no QImage but keeps its other side.
    int emptyWidth_ = 0;
    int emptyHeight_ = 0;
};

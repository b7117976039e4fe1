// An off-screen bitmap with a GDI-style canvas: brush, pen and font, box rules of the
// original (right and bottom edges at x2 - 1, y2 - 1; a line does not paint its end point).
// Colours are Windows values 0x00BBGGRR; texts are Windows-1252 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/HeldBytes.h"

class QImage;

using WinColor = uint32_t;

enum FontStyleBits : int { fsBold = 1, fsItalic = 2 };

struct CanvasFont {
    std::string Name = "Arial";
    int SizePt = 10;  // points at 96 DPI: 10 pt is 13 px
    int Style = 0;    // FontStyleBits
    WinColor Color = 0;
    bool operator==(const CanvasFont&) const = default;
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
    // Set by the BMP format for a 1-bit bitmap.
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
    // bytes of that size: a save state gives the room again exactly. While they are held the
    // bitmap is drawn on in other pixels, so keeping a room's pixels a step costs no copy.
    HeldBytes HoldPixels() const;
    void SetRawPixels(const std::string& bytes);
    // Equal keys are the very same pixels, untouched in between: any drawing, and any other
    // buffer, gives another key.
    int64_t PixelsKey() const;
    // Always 32-bit RGB (QImage::Format_RGB32), so pixels are copied as words.
    QImage& Image();
    const QImage& Image() const;

    // Before the whole picture is painted over: while a copy of the image shares its pixels
    // (a window showing the last room), paint into the spare buffer rather than copy them.
    void DiscardSharedPixels();
    // True when other holds the same pixel words: a cheaper test than QImage's, which also
    // says equal where only the unused alpha byte of a pixel differs.
    bool LooksAs(const QImage& other) const;
    // LooksAs, and when true the pixels become other's own, shared, and the ones just drawn
    // the spare buffer: whoever holds other's pixels then sees the very same bytes again and
    // need not compare them.
    bool TakeIfLooksAs(const QImage& other);
    // Covers rows top to bottom - 1 with rows of band, a picture as wide as this one: row y
    // gets band row (row0 + y) modulo the band's height.
    void FillRowsFrom(const Bitmap& band, int row0, int top, int bottom);

    // The pixel words to draw into, rows Stride words apart; Bits is nullptr for an empty
    // picture. Valid until the picture is next copied, resized or painted by another call.
    struct PixelRows {
        uint32_t* Bits = nullptr;
        std::ptrdiff_t Stride = 0;
        int Width = 0, Height = 0;
    };
    PixelRows WritablePixels();

private:
    std::unique_ptr<QImage> image_;
    // The buffer the last picture painted over was in: free again once its sharer lets go.
    std::unique_ptr<QImage> spare_;
    // A picture with one side 0 has no QImage but keeps its other side.
    int emptyWidth_ = 0;
    int emptyHeight_ = 0;
};

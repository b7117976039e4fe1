// A list of equally sized images with masks: each image keeps a transparent colour whose
// pixels are not drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Bitmap.h"

class TImageList {
public:
    int Width = 1;
    int Height = 1;
    bool Masked = true;

    int Count() const { return static_cast<int>(images_.size()); }
    void Clear() { images_.clear(); }
    void SetSize(int width, int height);  // clears the list, as the original's did
    // Adds a copy of bitmap (cropped or padded to the list's size).
    void Add(const Bitmap& bitmap, WinColor transparent);
    // Draws image index at (x, y) through its mask (opaque when not Masked).
    void Draw(Bitmap& canvas, int x, int y, int index) const;
    // As Draw, changing only the canvas's rows top to bottom - 1.
    void DrawRows(Bitmap& canvas, int x, int y, int index, int top, int bottom) const;
    // The same into pixels taken once for many sprites.
    void DrawRows(const Bitmap::PixelRows& canvas, int x, int y, int index, int top,
                  int bottom) const;
    // Covers the whole canvas with image index as tiles, one of them at (x0, y0), each drawn
    // as Draw would.
    void DrawTiled(Bitmap& canvas, int x0, int y0, int index) const;
    const Bitmap& Get(int index) const { return images_[index].Picture; }
    // True when this processor stores 16 pixels through a mask at once.
    static bool CanStoreWide();
    // Whether the list draws by such stores rather than by runs (tests check the runs).
    bool WideStores = CanStoreWide();
    WinColor TransparentColor(int index) const { return images_[index].Transparent; }

private:
    // A stretch of opaque pixels in one row.
    struct Run {
        int32_t Left;
        int32_t Length;
        int32_t Row;   // so that a sprite drawn whole walks its runs without its rows
        int32_t From;  // the word of its first pixel in the picture: Row's, plus Left
    };
    struct Entry {
        Bitmap Picture;
        WinColor Transparent = 0;
        // The mask, found once: row y's runs are Runs[RowStart[y]] up to Runs[RowStart[y + 1]].
        std::vector<int32_t> RowStart;
        std::vector<Run> Runs;
        // The same mask 16 pixels a word: row y's bits for columns 16c to 16c + 15 are
        // Masks[y * Chunks + c], bit i for column 16c + i.
        std::vector<uint16_t> Masks;
        int Chunks = 0;
        // Picture's pixels, which nothing changes once added: the drawing reads them directly.
        const uint32_t* Pixels = nullptr;
        std::ptrdiff_t RowPixels = 0;
        int PixelsWide = 0, PixelsHigh = 0;
    };
    static void FindRuns(Entry& entry);
    std::vector<Entry> images_;
};

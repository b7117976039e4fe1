// A list of equally sized images with masks: each image keeps a transparent colour whose
// pixels are not drawn.
#pragma once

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
    const Bitmap& Get(int index) const { return images_[index].Picture; }
    WinColor TransparentColor(int index) const { return images_[index].Transparent; }

private:
    struct Entry {
        Bitmap Picture;
        WinColor Transparent;
    };
    std::vector<Entry> images_;
};

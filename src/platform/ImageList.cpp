// A list of equally sized images, each drawn through the mask of its transparent colour.
#include "platform/ImageList.h"

void TImageList::SetSize(int width, int height) {
    Width = width;
    Height = height;
    images_.clear();
}

void TImageList::Add(const Bitmap& bitmap, WinColor transparent) {
    Entry entry{Bitmap(Width, Height), transparent};
    if (bitmap.Width() == Width && bitmap.Height() == Height) {
        entry.Picture = bitmap;
    } else {
        // What the list's size leaves uncovered stays transparent.
        entry.Picture.BrushColor = transparent;
        entry.Picture.FillRect(0, 0, Width, Height);
        entry.Picture.Draw(0, 0, bitmap);
    }
    images_.push_back(std::move(entry));
}

void TImageList::Draw(Bitmap& canvas, int x, int y, int index) const {
    const Entry& entry = images_[index];
    if (Masked)
        canvas.DrawTransparent(x, y, entry.Picture, entry.Transparent);
    else
        canvas.Draw(x, y, entry.Picture);
}

// Sprites: equally sized subimages with masks and one bounding box of the visible pixels.
#include "game/Sprite.h"

#include <algorithm>
#include <memory>

#include "formats/PictureFormats.h"
#include "platform/Files.h"
#include "platform/Services.h"
#include "platform/TextFile.h"

namespace {

// Painted under every decoded subimage (red 64, green 64, blue 0).
constexpr WinColor FillColour = 0x004040;
constexpr int IconSize = 32;  // also the frame size of a bitmap strip
constexpr WinColor White = 0xFFFFFF;
// The I/O error raised for a picture that exists but cannot be decoded.
constexpr int DecodeErrorCode = 100;

Bitmap Filled(int width, int height) {
    Bitmap b(width, height);
    b.BrushColor = FillColour;
    b.FillRect(0, 0, width, height);
    return b;
}

// Rows count from the top, so the last row is Height - 1. This pixel's colour is the one passed to
// Add with a subimage.
WinColor BottomLeft(const Bitmap& b) {
    return b.Pixel(0, b.Height() - 1);
}

}  // namespace

// A missing file is no error: the image just ends up without subimages. The old ones are cleared
// first, so they are gone even when loading fails.
void CImage::LoadFromFile(const std::string& path, std::string* why) {
    Clear();
    Masked = true;
    if (FileExists(path)) Load(path, nullptr, why);
}

void CImage::LoadFromBytes(const std::string& bytes, const std::string& path, std::string* why) {
    Clear();
    Masked = true;
    Load(path, &bytes, why);
}

// The format comes from the path even when bytes are given. An unknown format only shows a message
// and returns, while a failed decode throws.
void CImage::Load(const std::string& path, const std::string* bytes, std::string* why) {
    const PictureFormat* format = FindPictureFormat(path);
    if (!format) {
        Services.Dialogs->Message("Unsuported image file " + path);
        return;
    }
    std::string reason;
    bool decoded = false;
    if (format->Sprite == SpriteRule::Frames) {
        PictureFrames frames;
        decoded = bytes ? format->DecodeFrames(*bytes, frames, reason)
                        : format->LoadFrames(path, frames, reason);
        if (decoded) CutFrames(frames);
    } else {
        // An icon's transparent parts show the colour every subimage is painted on.
        const bool icon = format->Sprite == SpriteRule::Icon;
        const WinColor under = icon ? FillColour : White;
        std::unique_ptr<Bitmap> picture =
            bytes ? DecodePicture(*bytes, path, under, &reason) : LoadPicture(path, under, &reason);
        decoded = picture != nullptr;
        if (decoded && icon) CutIcon(*picture);
        if (decoded && !icon) CutBitmap(*picture);
    }
    if (!decoded) {
        // Set before the throw, since the caller has no other way to get the decoder's reason.
        if (why) *why = reason;
        throw IOError(DecodeErrorCode, path);
    }
    // Needs all subimages in place, so it comes after the cutting.
    ComputeBoundingBox();
}

void CImage::CutIcon(const Bitmap& icon) {
    SetSize(IconSize, IconSize);
    Bitmap frame = Filled(IconSize, IconSize);
    frame.Draw(0, 0, icon);
    Add(frame, BottomLeft(frame));
}

void CImage::CutBitmap(const Bitmap& picture) {
    const int w = picture.Width(), h = picture.Height();
    // A monochrome picture uses white as its transparent colour, whatever its bottom-left pixel
    // holds.
    const WinColor transparent = picture.Monochrome ? White : BottomLeft(picture);
    // A picture 32 high whose width is a multiple of 32 is a strip: 96 by 32 gives three
    // subimages. One of 40 by 32 is not, and becomes a single subimage.
    if (h == IconSize && w % IconSize == 0) {
        SetSize(IconSize, IconSize);
        for (int k = 0; k < w / IconSize; ++k) {
            Bitmap frame = Filled(IconSize, IconSize);
            // The shift to the left brings frame k to x 0; for k = 2 the picture is drawn at -64
            // and the bitmap's edges cut off the rest.
            frame.Draw(-IconSize * k, 0, picture);
            Add(frame, BottomLeft(frame));
        }
    } else if (w != 0) {
        SetSize(w, h);
        Bitmap single = Filled(w, h);
        // Transparent pixels are left out, so the fill colour shows there. The mask colour is
        // therefore taken from the painted result, not from the picture.
        single.DrawTransparent(0, 0, picture, transparent);
        Add(single, BottomLeft(single));
    }
}

void CImage::CutFrames(const PictureFrames& frames) {
    SetSize(frames.ScreenWidth, frames.ScreenHeight);
    for (const Bitmap& framed : frames.Frames) {
        Bitmap sub = Filled(Width, Height);
        // Each frame's own bottom-left pixel gives its transparent colour, so frames may differ in
        // it.
        sub.DrawTransparent(0, 0, framed, BottomLeft(framed));
        Add(sub, BottomLeft(sub));
    }
}

void CImage::GetBoundingBox(int32_t& left, int32_t& right, int32_t& bottom, int32_t& top) const {
    left = BoxLeft;
    right = BoxRight;
    bottom = BoxBottom;
    top = BoxTop;
}

// The box is the union over all subimages, in inclusive pixel positions. Without subimages it
// stays all zero.
void CImage::ComputeBoundingBox() {
    BoxLeft = BoxRight = BoxBottom = BoxTop = 0;
    for (int k = 0; k < Count(); ++k) {
        // The start values are inverted so that an empty subimage does not widen the union. At
        // width 32 it gives left 31 and right 0; joined with a box from 5 to 20, the result is
        // still 5 to 20. If all subimages are empty, the box stays inverted.
        int left = Width - 1, right = 0, top = Height - 1, bottom = 0;
        if (Width > 0 && Height > 0) FindBox(k, left, top, right, bottom);
        if (k == 0) {
            BoxLeft = left;
            BoxRight = right;
            BoxTop = top;
            BoxBottom = bottom;
        } else {
            BoxLeft = std::min(BoxLeft, left);
            BoxRight = std::max(BoxRight, right);
            BoxTop = std::min(BoxTop, top);
            BoxBottom = std::max(BoxBottom, bottom);
        }
    }
}

void CImage::FindBox(int k, int& left, int& top, int& right, int& bottom) const {
    // Drawn on white, the box leaves out the colour of the bottom-left pixel. The frame is
    // drawn a strip of rows at a time: a copy of a large sprite would double what it costs.
    constexpr int stripRows = 64;
    Bitmap corner(1, 1);
    // Shifted up by Height - 1, the bottom-left pixel lands on the only pixel of this bitmap.
    Draw(corner, 0, -(Height - 1), k);
    const WinColor colour = corner.Pixel(0, 0);
    bool found = false;
    for (int y = 0; y < Height; y += stripRows) {
        // The last strip may be shorter: a height of 100 gives strips of 64 and 36 rows.
        Bitmap strip(Width, std::min(stripRows, Height - y));
        Draw(strip, 0, -y, k);
        int l = 0, t = 0, r = 0, b = 0;
        if (!strip.FindDiffering(colour, l, t, r, b)) continue;
        // The first strip with a differing pixel replaces the caller's start values; later ones
        // can only widen the sides.
        left = found ? std::min(left, l) : l;
        right = found ? std::max(right, r) : r;
        // Strips run downwards, so the first hit fixes the top and each later hit moves the
        // bottom. Rows are relative to the strip: t = 6 in the strip at y = 64 means row 70.
        if (!found) top = y + t;
        bottom = y + b;
        found = true;
    }
}

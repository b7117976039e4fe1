// Sprites: equally sized subimages with masks and one bounding box of the visible pixels.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ImageList.h"

struct PictureFrames;

class CImage : public TImageList {
public:
    int32_t BoxLeft = 0;
    int32_t BoxRight = 0;
    int32_t BoxBottom = 0;
    int32_t BoxTop = 0;

    // Throws IOError when the file exists but cannot be decoded, with the reason in why.
    void LoadFromFile(const std::string& path, std::string* why = nullptr);
    // The same from the file's bytes; path names the file (its extension picks the format).
    void LoadFromBytes(const std::string& bytes, const std::string& path,
                       std::string* why = nullptr);
    void GetBoundingBox(int32_t& left, int32_t& right, int32_t& bottom, int32_t& top) const;

private:
    // The sprite rules of the picture formats (SpriteRule).
    // From the file at path, or from bytes when given.
    void Load(const std::string& path, const std::string* bytes, std::string* why);
    void CutIcon(const Bitmap& icon);
    void CutBitmap(const Bitmap& picture);
    void CutFrames(const PictureFrames& frames);
    void ComputeBoundingBox();
    // The box of subimage k's pixels; left as it is when it has none.
    void FindBox(int k, int& left, int& top, int& right, int& bottom) const;
};

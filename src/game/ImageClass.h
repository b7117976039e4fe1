// Sprites: equally sized subimages with masks and one bounding box of the visible pixels.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ImageList.h"

class CImage : public TImageList {
public:
    int32_t BoxLeft = 0;
    int32_t BoxRight = 0;
    int32_t BoxBottom = 0;
    int32_t BoxTop = 0;

    // Throws IOError when the file exists but cannot be decoded.
    void LoadFromFile(const std::string& path);
    // The same from the file's bytes; path names the file (its extension picks the decoder).
    void LoadFromBytes(const std::string& bytes, const std::string& path);
    void GetBoundingBox(int32_t& left, int32_t& right, int32_t& bottom, int32_t& top) const;

private:
    void ComputeBoundingBox();
};

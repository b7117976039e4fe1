// A GIF reader that keeps every frame raw, with its place and size in the logical screen.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Bitmap.h"

struct GifFileType;

class GifImage {
public:
    struct Frame {
        int Left = 0;
        int Top = 0;
        Bitmap Picture;  // the frame's own pixels, its colour map applied, opaque; rows
                         // that never arrived are left out at the bottom
    };

    // The frames up to the first damaged or cut-off part: a file broken after good frames
    // keeps them, and a frame whose data ends early keeps the rows that arrived (the rest of
    // it shows what lies beneath). nullptr, with the reason in why, when the file cannot be
    // read, breaks before the first row of its first frame, or claims absurd sizes. Load says
    // on stderr, once for each file, that a picture is cut short.
    static std::unique_ptr<GifImage> Load(const std::string& path, std::string* why = nullptr);
    // The same from the file's bytes.
    static std::unique_ptr<GifImage> Decode(const std::string& bytes, std::string* why = nullptr);

    int ScreenWidth() const { return screenWidth_; }
    int ScreenHeight() const { return screenHeight_; }
    int FrameCount() const { return static_cast<int>(frames_.size()); }
    const Frame& GetFrame(int index) const { return frames_[index]; }

    // Draws frame index, opaque and untiled, into the rectangle (x, y, width, height) of
    // canvas, which stands for the whole logical screen: the frame is scaled and placed
    // as its place and size in the screen dictate.
    void DrawFrame(Bitmap& canvas, int index, int x, int y, int width, int height) const;

    // The most pixels one file may decode to, screen-sized copies of every frame counted:
    // four of the largest picture, what Qt's own readers allow one (256 MB of 32-bit pixels).
    static constexpr long long MaxPixels = 4 * Bitmap::MaxPixels;
    // What a frame costs of that budget beyond its pixels: at most 65536 frames a file.
    static constexpr long long FrameCost = 1024;

private:
    // Reads the file giflib has opened (nullptr when it could not, with its error code).
    static std::unique_ptr<GifImage> Read(GifFileType* opened, int error, std::string& why);

    bool cutShort_ = false;  // the last frame's data ended early
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    std::vector<Frame> frames_;
};

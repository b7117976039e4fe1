// The picture formats the player reads, each one handler in one table: pictures,
// backgrounds and sprites all find their format here, so a new format is a reader, its
// handler and one row of the table.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/Bitmap.h"

// How a sprite is cut from a picture of a format: a 32 x 32 icon, a bitmap (a strip of
// 32 x 32 frames when it is 32 high, else one picture), or the frames of an animation.
enum class SpriteRule { Icon, BitmapStrip, Frames };

// The frames of an animation as a sprite takes them: the size of its screen, and each frame
// drawn opaque into a picture of the frame's own size that stands for the whole screen.
struct PictureFrames {
    int ScreenWidth = 0;
    int ScreenHeight = 0;
    std::vector<Bitmap> Frames;
};

// One format's handler.
struct PictureFormat {
    const char* Extension;  // lower case, with the dot
    SpriteRule Sprite;
    // The picture (an animation's first frame) of the file at path, or of the file's bytes;
    // nullptr with the reason in why. An icon is drawn over background where it is
    // transparent.
    std::unique_ptr<Bitmap> (*Load)(const std::string& path, WinColor background, std::string& why);
    std::unique_ptr<Bitmap> (*Decode)(const std::string& bytes, WinColor background,
                                      std::string& why);
    // An animation's frames from the file at path, or from its bytes; false with the reason
    // in why. Only for the sprite rule Frames, else nullptr.
    bool (*LoadFrames)(const std::string& path, PictureFrames& frames, std::string& why) = nullptr;
    bool (*DecodeFrames)(const std::string& bytes, PictureFrames& frames,
                         std::string& why) = nullptr;
};

// The handlers, each in its format's own file.
extern const PictureFormat BmpFormat;
extern const PictureFormat IcoFormat;
extern const PictureFormat GifFormat;

// The format of path by its extension (in any case), or nullptr.
const PictureFormat* FindPictureFormat(const std::string& path);

// A picture of any format of the table, by extension; nullptr when it cannot be decoded,
// with the reason in why (the format, depth or compression it does not take, or where its
// data ended). Colours are exact; an icon is 32 x 32 over background where it is
// transparent.
std::unique_ptr<Bitmap> LoadPicture(const std::string& path, WinColor background = 0xFFFFFF,
                                    std::string* why = nullptr);
// The same from the file's bytes; the extension of name picks the format.
std::unique_ptr<Bitmap> DecodePicture(const std::string& bytes, const std::string& name,
                                      WinColor background = 0xFFFFFF, std::string* why = nullptr);

// For the handlers: enough for any header and palette, read before a file's header says
// how much more it holds.
constexpr size_t HeadBytes = 64 * 1024;
// The first limit bytes of the file at path (all of a shorter one); false
// with the reason in why when it cannot be opened or read.
bool ReadFileStart(const std::string& path, size_t limit, std::string& bytes, std::string& why);

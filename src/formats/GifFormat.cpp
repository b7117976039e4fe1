// GIF pictures in the table: an animation's picture is its first frame on its screen; sprites
// take all of its frames from the GIF reader itself.
#include "formats/GifImage.h"
#include "formats/PictureFormats.h"

namespace {

std::unique_ptr<Bitmap> FirstFrame(const GifImage& gif) {
    auto result = std::make_unique<Bitmap>(gif.ScreenWidth(), gif.ScreenHeight());
    if (gif.FrameCount() > 0)
        gif.DrawFrame(*result, 0, 0, 0, gif.ScreenWidth(), gif.ScreenHeight());
    return result;
}

std::unique_ptr<Bitmap> DecodeGif(const std::string& bytes, WinColor, std::string& why) {
    std::unique_ptr<GifImage> gif = GifImage::Decode(bytes, &why);
    return gif ? FirstFrame(*gif) : nullptr;
}

std::unique_ptr<Bitmap> LoadGif(const std::string& path, WinColor, std::string& why) {
    std::unique_ptr<GifImage> gif = GifImage::Load(path, &why);
    return gif ? FirstFrame(*gif) : nullptr;
}

}  // namespace

extern const PictureFormat GifFormat{".gif", SpriteRule::Frames, LoadGif, DecodeGif};

// GIF pictures in the table: an animation's picture is its first frame on its screen, its
// sprite all of its frames.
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

// The frames are drawn one by one from the decoded file, which goes once they are all drawn.
bool AllFrames(const std::unique_ptr<GifImage>& gif, PictureFrames& frames) {
    if (!gif) return false;
    frames.ScreenWidth = gif->ScreenWidth();
    frames.ScreenHeight = gif->ScreenHeight();
    frames.Frames.clear();
    for (int i = 0; i < gif->FrameCount(); ++i) {
        const Bitmap& own = gif->GetFrame(i).Picture;
        Bitmap framed(own.Width(), own.Height());
        gif->DrawFrame(framed, i, 0, 0, own.Width(), own.Height());
        frames.Frames.push_back(std::move(framed));
    }
    return true;
}

bool LoadGifFrames(const std::string& path, PictureFrames& frames, std::string& why) {
    return AllFrames(GifImage::Load(path, &why), frames);
}

bool DecodeGifFrames(const std::string& bytes, PictureFrames& frames, std::string& why) {
    return AllFrames(GifImage::Decode(bytes, &why), frames);
}

}  // namespace

extern const PictureFormat GifFormat{.Extension = ".gif",
                                     .Sprite = SpriteRule::Frames,
                                     .Load = LoadGif,
                                     .Decode = DecodeGif,
                                     .LoadFrames = LoadGifFrames,
                                     .DecodeFrames = DecodeGifFrames};

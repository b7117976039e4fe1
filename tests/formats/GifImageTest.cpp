// GIFs: their frames up to any damage, the screen's limits, the picture of an animation.
#include <gtest/gtest.h>

#include "formats/GifImage.h"
#include "formats/PictureFormats.h"
#include "support/FileText.h"
#include "support/ImageFiles.h"
#include "support/PictureFiles.h"

namespace {

constexpr WinColor Black = 0x000000, Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000;

using GifImageTest = PictureFiles;

// Three full-screen frames, red, green and blue, of a 2 x 2 screen, written to path.
void WriteThreeFrames(const std::string& path) {
    std::vector<GifFrame> frames;
    for (uint8_t index : {1, 2, 3})
        frames.push_back({0, 0, 2, 2, {}, std::vector<uint8_t>(4, index)});
    EXPECT_TRUE(WriteGif(path, 2, 2, {Black, Red, Green, Blue}, frames));
}

TEST_F(GifImageTest, GifsKeepTheFramesBeforeTheDamage) {
    WriteThreeFrames(Path("whole.gif"));
    const std::string whole = ReadFile(Path("whole.gif"));
    ASSERT_EQ(whole.back(), ';');
    const struct {
        const char* Name;
        std::string Bytes;
        int Frames;
    } cases[] = {
        {"last frame cut off", whole.substr(0, whole.size() - 4), 2},
        {"garbage instead of the end", whole.substr(0, whole.size() - 1) + "garbage", 3},
    };
    for (const auto& c : cases) {
        std::string why;
        std::unique_ptr<GifImage> gif = GifImage::Load(File("cut.gif", c.Bytes), &why);
        ASSERT_TRUE(gif) << c.Name << ": " << why;
        ASSERT_EQ(gif->FrameCount(), c.Frames) << c.Name;
        EXPECT_EQ(Pixels(gif->GetFrame(0).Picture), std::vector<WinColor>(4, Red)) << c.Name;
        EXPECT_EQ(Pixels(gif->GetFrame(1).Picture), std::vector<WinColor>(4, Green)) << c.Name;
        std::unique_ptr<Bitmap> picture = LoadPicture(Path("cut.gif"));
        ASSERT_TRUE(picture) << c.Name;
        EXPECT_EQ(picture->Pixel(1, 1), Red) << c.Name;
    }
    // Cut inside the first frame there is nothing to show.
    const size_t firstFrame = whole.find(',');
    std::string why;
    EXPECT_EQ(GifImage::Load(File("cut.gif", whole.substr(0, firstFrame + 12)), &why), nullptr);
    EXPECT_FALSE(why.empty());
}

TEST_F(GifImageTest, AGifScreenTooLargeIsRefusedEvenWithoutFrames) {
    // 15163 x 15163 fits each side's limit, not the pixels a picture may have; with no frame
    // to pay for the screen, only the screen itself can be refused.
    const std::string noFrames = std::string("GIF89a\x3b\x3b\x3b\x3b\x00\x00\x00", 13) + ";";
    std::string why;
    EXPECT_EQ(LoadPicture(File("huge.gif", noFrames), 0xFFFFFF, &why), nullptr);
    EXPECT_NE(why.find("15163 x 15163"), std::string::npos) << why;
}

TEST_F(GifImageTest, GifPictureIsItsFirstFrameOnTheScreen) {
    std::string path = Path("b.gif");
    GifFrame first{1, 1, 2, 1, {}, {1, 2}};
    GifFrame second{0, 0, 4, 3, {}, std::vector<uint8_t>(12, 2)};
    ASSERT_TRUE(WriteGif(path, 4, 3, {0x000000, Red, Blue, Green}, {first, second}));
    std::unique_ptr<Bitmap> b = LoadPicture(path);
    ASSERT_TRUE(b);
    EXPECT_EQ(Art(*b), "....\n.PB.\n....\n");
}

}  // namespace

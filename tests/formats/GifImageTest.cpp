// GIFs: their frames up to any damage, frames cut short, the screen's limits, the picture of an animation.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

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

// A colour for each row of a 200 x 40 frame, so that a row shows where it came from.
std::vector<TestColor> RowColours() {
    std::vector<TestColor> palette;
    for (int y = 0; y < 40; ++y) palette.push_back(static_cast<TestColor>(0x010203 * (y + 1)));
    return palette;
}

TEST_F(GifImageTest, AGifFrameCutShortKeepsTheRowsThatArrived) {
    const std::vector<TestColor> palette = RowColours();
    for (const bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "in order");
        // The notice is said once for each file: each case has its own.
        const std::string name = interlaced ? "cut-interlaced.gif" : "cut.gif";
        // The row's colour first, then noise that keeps the data long: giflib reads it in
        // blocks of up to 255 bytes, and only whole blocks give rows.
        std::vector<uint8_t> indices;
        std::minstd_rand noise(1);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 200; ++x)
                indices.push_back(static_cast<uint8_t>(x == 0 ? y : noise() % 40));
        ASSERT_TRUE(WriteGif(Path("whole.gif"), 200, 40, palette,
                             {{0, 0, 200, 40, {}, indices, interlaced}}));
        const std::string whole = ReadFile(Path("whole.gif"));
        // Half of the pixel data and none of the end; the frame starts after the colour map.
        const size_t map = 3u << ((static_cast<uint8_t>(whole[10]) & 7) + 1);
        const size_t data = whole.find(',', 13 + map) + 11;
        const std::string cut = whole.substr(0, data + (whole.size() - data) / 2);
        testing::internal::CaptureStderr();
        std::string why;
        std::unique_ptr<GifImage> gif = GifImage::Load(File(name, cut), &why);
        GifImage::Load(Path(name));
        const std::string told = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(gif) << why;
        ASSERT_EQ(gif->FrameCount(), 1);
        const Bitmap& frame = gif->GetFrame(0).Picture;
        ASSERT_GT(frame.Height(), 0);
        ASSERT_LT(frame.Height(), 40) << "the rest of the frame is left out";
        EXPECT_EQ(told, "kessary: " + Path(name) +
                            ": the picture is cut short; the rows that arrived are shown\n");
        // Where each kept row came from: itself, or the nearest row above that arrived.
        int above = -1;
        for (int y = 0; y < frame.Height(); ++y) {
            const auto from = std::find(palette.begin(), palette.end(), frame.Pixel(0, y));
            ASSERT_NE(from, palette.end()) << "row " << y;
            const int source = static_cast<int>(from - palette.begin());
            if (source == y)
                above = y;
            else
                EXPECT_TRUE(interlaced && source == above) << "row " << y << " from " << source;
        }
        EXPECT_EQ(above, frame.Height() - 1) << "the last row kept arrived";
        // The frame's place on its screen: white below the rows that arrived.
        std::unique_ptr<Bitmap> picture = LoadPicture(Path(name));
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->Height(), 40);
        EXPECT_EQ(picture->Pixel(0, 39), WinColor{0xFFFFFF});
        EXPECT_EQ(picture->Pixel(0, 0), frame.Pixel(0, 0));
    }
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

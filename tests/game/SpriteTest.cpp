// Sprites from generated bitmaps, icons and GIFs: subimages, transparency and boxes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <QImageWriter>
#include <map>

#include "formats/PictureFormats.h"
#include "game/Sprite.h"
#include "platform/TextFile.h"
#include "support/GameFixture.h"
#include "support/ImageFiles.h"
#include "support/QtApp.h"

namespace {

constexpr WinColor Fill = 0x004040, White = 0xFFFFFF, Red = 0x0000FF, Blue = 0xFF0000,
                   Green = 0x00FF00, Black = 0, Canvas = 0xFF00FF;

// Subimage k drawn through its mask on a magenta canvas, one character per pixel:
// '-' canvas showing through, and a letter per colour.
std::string Drawn(const CImage& image, int k) {
    static const std::map<WinColor, char> letters = {{Canvas, '-'}, {Fill, 'f'}, {White, 'w'},
                                                     {Red, 'r'},    {Blue, 'b'}, {Green, 'g'},
                                                     {Black, 'k'}};
    Bitmap canvas(image.Width, image.Height);
    canvas.BrushColor = Canvas;
    canvas.FillRect(0, 0, image.Width, image.Height);
    image.Draw(canvas, 0, 0, k);
    std::string s;
    for (int y = 0; y < image.Height; ++y) {
        for (int x = 0; x < image.Width; ++x) {
            auto it = letters.find(canvas.Pixel(x, y));
            s += it == letters.end() ? '?' : it->second;
        }
        s += '\n';
    }
    return s;
}

// w x h of colour bg with the given pixels painted.
std::vector<std::vector<TestColor>> Picture(int w, int h, WinColor bg,
                                            std::vector<std::tuple<int, int, WinColor>> dots) {
    std::vector<std::vector<TestColor>> rows(h, std::vector<TestColor>(w, bg));
    for (auto [x, y, c] : dots) rows[y][x] = c;
    return rows;
}

struct Box {
    int Left, Right, Bottom, Top;
    bool operator==(const Box&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Box& b) {
    return o << "{" << b.Left << ", " << b.Right << ", " << b.Bottom << ", " << b.Top << "}";
}
Box BoxOf(const CImage& image) {
    Box b{};
    image.GetBoundingBox(b.Left, b.Right, b.Bottom, b.Top);
    return b;
}

class ImageTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        EnsureQtApplication();
    }
    std::string File(const std::string& name, const std::string& bytes) {
        Game.Write(name, bytes, true);
        return Game.Folder() + "/" + name;
    }
    std::string Gif(const std::string& name, int w, int h, const std::vector<GifFrame>& frames,
                    std::vector<TestColor> palette = {White, Red, Blue, Green}) {
        std::string path = Game.Folder() + "/" + name;
        EXPECT_TRUE(WriteGif(path, w, h, palette, frames));
        return path;
    }
    CImage Image;
};

TEST_F(ImageTest, StartsEmptyAndMissingFileAddsNothing) {
    EXPECT_EQ(Image.Width, 1);
    EXPECT_EQ(Image.Height, 1);
    EXPECT_TRUE(Image.Masked);
    Image.LoadFromFile(Game.Folder() + "/image1.gif");
    EXPECT_EQ(Image.Count(), 0);
    EXPECT_EQ(Image.Width, 1);
    EXPECT_EQ(BoxOf(Image), (Box{0, 0, 0, 0}));

    // A file that goes missing later keeps the box of the last load.
    Image.LoadFromFile(File("a.bmp", Bmp24(Picture(40, 32, White, {{3, 4, Red}}))));
    ASSERT_EQ(Image.Count(), 1);
    Image.LoadFromFile(Game.Folder() + "/gone.bmp");
    EXPECT_EQ(Image.Count(), 0);
    EXPECT_EQ(BoxOf(Image), (Box{3, 3, 4, 4}));
}

TEST_F(ImageTest, BitmapShapesDecideStripOrSingle) {
    struct Case {
        int W, H, Count, ListW, ListH;
    };
    const Case cases[] = {
        {96, 32, 3, 32, 32}, {32, 32, 1, 32, 32}, {40, 32, 1, 40, 32},
        {64, 33, 1, 64, 33}, {0, 32, 0, 32, 32},  {0, 10, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.W) + " x " + std::to_string(c.H));
        std::string bytes = c.W == 0 ? BmpBytes(0, c.H, 24, {}, "")
                                     : Bmp24(Picture(c.W, c.H, White, {{1, 1, Red}}));
        CImage image;
        image.LoadFromFile(File("s.bmp", bytes));
        EXPECT_EQ(image.Count(), c.Count);
        EXPECT_EQ(image.Width, c.ListW);
        EXPECT_EQ(image.Height, c.ListH);
        EXPECT_EQ(BoxOf(image), c.Count ? (Box{1, 1, 1, 1}) : (Box{0, 0, 0, 0}));
    }
}

TEST_F(ImageTest, EachStripFrameHasItsOwnTransparentColour) {
    // Frame 0 on red with a blue dot, frame 1 on blue with a red dot, frame 2 on green
    // with a fill-coloured dot, which a strip copies unchanged.
    auto rows = Picture(96, 32, Red, {{5, 6, Blue}, {40, 2, Red}, {70, 30, Fill}});
    for (int y = 0; y < 32; ++y)
        for (int x = 32; x < 96; ++x)
            if (!(x == 40 && y == 2) && !(x == 70 && y == 30)) rows[y][x] = x < 64 ? Blue : Green;
    Image.LoadFromFile(File("strip.BMP", Bmp24(rows)));
    ASSERT_EQ(Image.Count(), 3);
    const WinColor expected[] = {Red, Blue, Green};
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Image.TransparentColor(k), expected[k]) << k;
    const std::string d0 = Drawn(Image, 0), d1 = Drawn(Image, 1), d2 = Drawn(Image, 2);
    EXPECT_EQ(d0[6 * 33 + 5], 'b');
    EXPECT_EQ(d1[2 * 33 + 8], 'r');
    EXPECT_EQ(d2[30 * 33 + 6], 'f');
    for (const std::string* d : {&d0, &d1, &d2})
        EXPECT_EQ(std::count(d->begin(), d->end(), '-'), 32 * 32 - 1);
    EXPECT_EQ(BoxOf(Image), (Box{5, 8, 30, 2})) << "the union of the frames' boxes";
}

TEST_F(ImageTest, SingleBitmapMakesItsCornerColourAndTheFillColourTransparent) {
    auto rows = Picture(40, 3, Blue, {{1, 0, Fill}, {2, 0, Red}, {3, 1, White}});
    Image.LoadFromFile(File("one.bmp", Bmp24(rows)));
    ASSERT_EQ(Image.Count(), 1);
    EXPECT_EQ(Image.TransparentColor(0), Fill);
    std::string d = Drawn(Image, 0);
    EXPECT_EQ(d.substr(0, 5), "--r--");
    EXPECT_EQ(d.substr(41, 5), "---w-");
    // White pixels are drawn, but the box only sees what is not white.
    EXPECT_EQ(BoxOf(Image), (Box{2, 2, 0, 0}));
}

TEST_F(ImageTest, MonochromeBitmapTreatsWhiteAsTransparent) {
    // A 1-bit bitmap's own transparent colour is white, whatever its corner: white turns
    // into the fill colour, and the subimage's transparent colour is then the black corner.
    std::vector<std::vector<uint32_t>> rows(3, std::vector<uint32_t>(40, 1));
    rows[2][0] = 0;
    rows[0][5] = 0;
    Image.LoadFromFile(File("mono.bmp", BmpBytes(40, 3, 1, {Black, White}, BmpRows(rows, 1))));
    ASSERT_EQ(Image.Count(), 1);
    EXPECT_EQ(Image.TransparentColor(0), Black);
    std::string d = Drawn(Image, 0);
    EXPECT_EQ(d.substr(0, 7), "fffff-f");
    EXPECT_EQ(d.substr(2 * 41, 3), "-ff");
    EXPECT_EQ(std::count(d.begin(), d.end(), 'f'), 40 * 3 - 2);
}

TEST_F(ImageTest, SpriteWithNothingVisibleHasAnInvertedBox) {
    Image.LoadFromFile(File("blank.bmp", Bmp24(Picture(40, 20, White, {{0, 19, Red}}))));
    ASSERT_EQ(Image.Count(), 1);
    EXPECT_EQ(BoxOf(Image), (Box{39, 0, 0, 19}));
}

TEST_F(ImageTest, IconBecomesOneSubimageOnTheFillColour) {
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(qRgba(0, 0, 255, 255));
    for (int x = 0; x < 32; ++x) icon.setPixel(x, 31, qRgba(0, 0, 0, 0));
    std::string path = Game.Folder() + "/i.ICO";
    ASSERT_TRUE(QImageWriter(QString::fromStdString(path), "ico").write(icon));
    Image.LoadFromFile(path);
    ASSERT_EQ(Image.Count(), 1);
    EXPECT_EQ(Image.Width, 32);
    EXPECT_EQ(Image.TransparentColor(0), Fill);
    EXPECT_EQ(Image.Get(0).Pixel(3, 3), Blue);
    EXPECT_EQ(BoxOf(Image), (Box{0, 31, 30, 0}));
}

TEST_F(ImageTest, GifFramesEachBecomeASubimage) {
    // Two full-screen frames with different corner colours, the second interlaced and
    // with its own colour map.
    GifFrame a{0, 0, 4, 9, {}, std::vector<uint8_t>(36, 1)};
    a.Indices[4 * 2 + 1] = 2;
    GifFrame b{0, 0, 4, 9, {Green, Black}, std::vector<uint8_t>(36, 0), true};
    for (int y = 0; y < 9; ++y) b.Indices[y * 4 + 3] = y % 2;
    Image.LoadFromFile(Gif("image1.GIF", 4, 9, {a, b}));
    ASSERT_EQ(Image.Count(), 2);
    EXPECT_EQ(Image.Width, 4);
    EXPECT_EQ(Image.Height, 9);
    // Each frame's corner colour was taken out, leaving the fill colour as the mask.
    EXPECT_EQ(Image.TransparentColor(0), Fill);
    EXPECT_EQ(Image.TransparentColor(1), Fill);
    EXPECT_EQ(Drawn(Image, 0), "----\n----\n-b--\n----\n----\n----\n----\n----\n----\n");
    EXPECT_EQ(Drawn(Image, 1), "----\n---k\n----\n---k\n----\n---k\n----\n---k\n----\n");
    EXPECT_EQ(BoxOf(Image), (Box{1, 3, 7, 1}));
}

TEST_F(ImageTest, SmallGifFrameIsShrunkIntoTheTopLeftCorner) {
    // Screen 8 x 4, a red 4 x 2 frame at (4, 2): drawn into its own 4 x 2 bitmap that
    // stands for the screen, it lands at (2, 1) with the size 2 x 1.
    GifFrame f{4, 2, 4, 2, {}, std::vector<uint8_t>(8, 1)};
    Image.LoadFromFile(Gif("small.gif", 8, 4, {f}));
    ASSERT_EQ(Image.Count(), 1);
    EXPECT_EQ(Image.Width, 8);
    EXPECT_EQ(Image.Height, 4);
    EXPECT_EQ(Drawn(Image, 0), "--------\n--rr----\n--------\n--------\n");
    EXPECT_EQ(BoxOf(Image), (Box{2, 3, 1, 1}));
}

TEST_F(ImageTest, GifWithoutFramesTakesTheScreenSize) {
    Image.LoadFromFile(Gif("none.gif", 5, 6, {}));
    EXPECT_EQ(Image.Count(), 0);
    EXPECT_EQ(Image.Width, 5);
    EXPECT_EQ(Image.Height, 6);
    EXPECT_EQ(BoxOf(Image), (Box{0, 0, 0, 0}));
}

TEST_F(ImageTest, OtherExtensionsAreRefusedWithAMessage) {
    std::string path = File("sprite.png", Bmp24(Picture(2, 2, Red, {})));
    Image.LoadFromFile(path);
    EXPECT_EQ(Image.Count(), 0);
    ASSERT_EQ(Dialogs->Log.size(), 1u);
    EXPECT_EQ(Dialogs->Log[0], "message\tUnsuported image file " + path);
}

TEST_F(ImageTest, UndecodableOrAbsurdFilesRaiseAnIOError) {
    // A GIF header claiming a 20000 x 10 screen, with no data behind it.
    const std::string wideScreen("GIF89a\x20\x4e\x0a\x00\x00\x00\x00", 13);
    // A 1 x 1 screen whose one frame claims 20000 x 20000 pixels.
    const std::string hugeFrame(
        "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff"
        "\x2c\x00\x00\x00\x00\x20\x4e\x20\x4e\x00\x02\x02\x44\x01\x00\x3b",
        35);
    const struct {
        const char* Name;
        std::string File, Bytes;
    } cases[] = {
        {"text in a bmp", "bad.bmp", "not a bitmap"},
        {"text in a gif", "bad.gif", "not a gif"},
        {"text in an icon", "bad.ico", "not an icon"},
        {"bmp wider than 16384", "wide.bmp", BmpBytes(16385, 1, 24, {}, std::string(49156, 0))},
        {"gif screen wider than 16384", "wide.gif", wideScreen},
        {"gif frame larger than 16384", "frame.gif", hugeFrame},
        {"gif cut short", "short.gif", std::string("GIF89a\x04\x00\x04\x00\x80\x00\x00", 13)},
    };
    for (const auto& c : cases) {
        std::string path = File(c.File, c.Bytes);
        try {
            Image.LoadFromFile(path);
            ADD_FAILURE() << c.Name << ": no error";
        } catch (const IOError& e) {
            EXPECT_EQ(e.Code, 100) << c.Name;
            EXPECT_EQ(e.Path, path) << c.Name;
        }
        EXPECT_EQ(Image.Count(), 0) << c.Name;
    }
}

TEST_F(ImageTest, PipesAreRefusedRatherThanWaitedOn) {
    for (const char* name : {"pipe.gif", "pipe.bmp", "pipe.ico"}) {
        const std::string path = Game.Folder() + "/" + name;
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        EXPECT_THROW(Image.LoadFromFile(path), IOError) << name;
        EXPECT_EQ(LoadPicture(path), nullptr) << name;
    }
}

TEST_F(ImageTest, GifDecodingIsBoundedByAPixelBudget) {
    // Tiny frames, but each becomes a 4096 x 4096 subimage: five of them are too many.
    std::vector<GifFrame> frames(5, GifFrame{0, 0, 1, 1, {}, {1}});
    EXPECT_THROW(Image.LoadFromFile(Gif("many.gif", 4096, 4096, frames)), IOError);
    frames.resize(1);
    Image.LoadFromFile(Gif("one.gif", 1024, 1024, frames));
    EXPECT_EQ(Image.Count(), 1);
    // Every frame costs more than its pixels: a flood of 1 x 1 frames is refused too.
    frames.assign(70000, GifFrame{0, 0, 1, 1, {}, {1}});
    EXPECT_THROW(Image.LoadFromFile(Gif("flood.gif", 1, 1, frames)), IOError);
    frames.resize(300);
    Image.LoadFromFile(Gif("film.gif", 1, 1, frames));
    EXPECT_EQ(Image.Count(), 300);
}

}  // namespace

// Pixel tests of the canvas: box rules, line ends, fills, copies, text and picture loading.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QImageWriter>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

#include "platform/Bitmap.h"
#include "support/ImageFiles.h"
#include "support/QtApp.h"

namespace {

constexpr WinColor White = 0xFFFFFF, Red = 0x0000FF, Blue = 0xFF0000, Green = 0x00FF00;

// One character per pixel: '.' white, 'P' pen (red), 'B' brush (blue), '?' anything else.
std::string Art(const Bitmap& b) {
    std::string s;
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x) {
            WinColor c = b.Pixel(x, y);
            s += c == White ? '.' : c == Red ? 'P' : c == Blue ? 'B' : '?';
        }
        s += '\n';
    }
    return s;
}

Bitmap Canvas(int w, int h) {
    Bitmap b(w, h);
    b.PenColor = Red;
    b.BrushColor = Blue;
    return b;
}

struct Ink {
    int Count = 0, Left = 1 << 30, Right = -1, Top = 1 << 30, Bottom = -1;
    bool OnlyColour = true;
};

Ink InkOf(const Bitmap& b, WinColor colour) {
    Ink ink;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            WinColor c = b.Pixel(x, y);
            if (c == White) continue;
            ++ink.Count;
            ink.OnlyColour = ink.OnlyColour && c == colour;
            ink.Left = std::min(ink.Left, x);
            ink.Right = std::max(ink.Right, x);
            ink.Top = std::min(ink.Top, y);
            ink.Bottom = std::max(ink.Bottom, y);
        }
    return ink;
}

class TempDir {
public:
    TempDir()
        : path_(std::filesystem::temp_directory_path() /
                ("kessary-bitmap-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string File(const std::string& name, const std::string& bytes) const {
        std::string p = (path_ / name).string();
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    std::string Path(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

class BitmapTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureQtApplication(); }
    TempDir Dir;
};

struct ShapeCase {
    const char* Name;
    int W, H;
    std::function<void(Bitmap&)> Paint;
    const char* Expected;
};

TEST_F(BitmapTest, ShapesFollowTheBoxRules) {
    const ShapeCase cases[] = {
        {"rectangle covers x1..x2-1, y1..y2-1", 7, 6, [](Bitmap& b) { b.Rectangle(1, 1, 6, 5); },
         ".......\n"
         ".PPPPP.\n"
         ".PBBBP.\n"
         ".PBBBP.\n"
         ".PPPPP.\n"
         ".......\n"},
        {"rectangle with swapped corners", 5, 4, [](Bitmap& b) { b.Rectangle(4, 3, 1, 0); },
         ".PPP.\n"
         ".PBP.\n"
         ".PPP.\n"
         ".....\n"},
        {"empty rectangle paints nothing", 4, 3, [](Bitmap& b) { b.Rectangle(1, 1, 1, 3); },
         "....\n"
         "....\n"
         "....\n"},
        {"fill uses the brush only", 5, 3, [](Bitmap& b) { b.FillRect(1, 0, 4, 2); },
         ".BBB.\n"
         ".BBB.\n"
         ".....\n"},
        {"lines skip their end point", 7, 5,
         [](Bitmap& b) {
             b.Line(0, 0, 5, 0);
             b.Line(6, 1, 6, 4);
             b.Line(0, 1, 3, 4);
         },
         "PPPPP..\n"
         "P.....P\n"
         ".P....P\n"
         "..P...P\n"
         ".......\n"},
        {"a line to its own start paints nothing", 3, 3, [](Bitmap& b) { b.Line(1, 1, 1, 1); },
         "...\n"
         "...\n"
         "...\n"},
    };
    for (const ShapeCase& c : cases) {
        Bitmap b = Canvas(c.W, c.H);
        c.Paint(b);
        EXPECT_EQ(Art(b), c.Expected) << c.Name;
    }
}

// A line as GDI walks it: from the start along the longer axis, one pixel a step, stepping
// across when the exact line has passed the half-way mark (a tie steps only towards the smaller
// coordinate), and stopping before the end.
std::string ReferenceLine(int w, int h, int x1, int y1, int x2, int y2) {
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const int sx = x2 < x1 ? -1 : 1, sy = y2 < y1 ? -1 : 1;
    const bool xMajor = dx > dy;
    const int major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    const bool tieSteps = (xMajor ? sy : sx) < 0;
    std::string art;
    for (int y = 0; y < h; ++y) art += std::string(w, '.') + '\n';
    int x = x1, y = y1, err = 2 * minor - major;
    for (int i = 0; i < major; ++i) {
        if (x >= 0 && x < w && y >= 0 && y < h) art[y * (w + 1) + x] = 'P';
        if (err > 0 || (err == 0 && tieSteps)) {
            (xMajor ? y : x) += xMajor ? sy : sx;
            err -= 2 * major;
        }
        err += 2 * minor;
        (xMajor ? x : y) += xMajor ? sx : sy;
    }
    return art;
}

TEST_F(BitmapTest, LinesPaintTheirStartAndLeaveOutTheirEndInEveryDirection) {
    struct LineCase {
        const char* Name;
        int X1, Y1, X2, Y2;
        const char* Expected;
    };
    const LineCase cases[] = {
        {"right", 1, 1, 4, 1, "......\n.PPP..\n......\n......\n"},
        {"left", 4, 1, 1, 1, "......\n..PPP.\n......\n......\n"},
        {"down", 1, 0, 1, 3, ".P....\n.P....\n.P....\n......\n"},
        {"up", 1, 3, 1, 0, "......\n.P....\n.P....\n.P....\n"},
        {"down right", 0, 0, 3, 3, "P.....\n.P....\n..P...\n......\n"},
        {"up left", 3, 3, 0, 0, "......\n.P....\n..P...\n...P..\n"},
        {"down left", 3, 0, 0, 3, "...P..\n..P...\n.P....\n......\n"},
        {"up right", 0, 3, 3, 0, "......\n..P...\n.P....\nP.....\n"},
        {"one step right", 2, 2, 3, 2, "......\n......\n..P...\n......\n"},
        {"one step left", 3, 2, 2, 2, "......\n......\n...P..\n......\n"},
        {"one step up", 2, 2, 2, 1, "......\n......\n..P...\n......\n"},
        {"one step up left", 2, 2, 1, 1, "......\n......\n..P...\n......\n"},
        {"no length at a corner", 5, 3, 5, 3, "......\n......\n......\n......\n"},
        // Half-way between two rows the upper one is taken, whichever way the line runs.
        {"shallow with ties", 0, 0, 4, 2, "PP....\n..PP..\n......\n......\n"},
        {"shallow with ties, reversed", 4, 2, 0, 0, ".P....\n..PP..\n....P.\n......\n"},
        {"steep with a tie", 0, 0, 1, 2, "P.....\nP.....\n......\n......\n"},
        {"steep with a tie, reversed", 1, 2, 0, 0, "......\nP.....\n.P....\n......\n"},
        {"top edge leftwards", 5, 0, -1, 0, "PPPPPP\n......\n......\n......\n"},
        {"bottom edge to just outside", 0, 3, 6, 3, "......\n......\n......\nPPPPPP\n"},
        {"right edge upwards", 5, 3, 5, -1, ".....P\n.....P\n.....P\n.....P\n"},
        {"left edge ending on the last row", 0, 0, 0, 3, "P.....\nP.....\nP.....\n......\n"},
        {"in from the left", -3, 1, 2, 1, "......\nPP....\n......\n......\n"},
        {"in from the right", 8, 2, 3, 2, "......\n......\n....PP\n......\n"},
        {"out through the bottom", 2, 1, 5, 7, "......\n..P...\n..P...\n...P..\n"},
        {"just above", 0, -1, 6, -1, "......\n......\n......\n......\n"},
    };
    for (const LineCase& c : cases) {
        Bitmap b = Canvas(6, 4);
        b.Line(c.X1, c.Y1, c.X2, c.Y2);
        EXPECT_EQ(Art(b), c.Expected) << c.Name;
        EXPECT_EQ(Art(b), ReferenceLine(6, 4, c.X1, c.Y1, c.X2, c.Y2)) << c.Name;
    }
}

TEST_F(BitmapTest, LinesOfEverySlopeMatchTheReferenceWalk) {
    // Every end around starts inside, on the edges and outside: all eight octants, the
    // diagonals and the axes, with and without ties, clipped or not.
    const CanvasPoint starts[] = {{4, 4}, {0, 0}, {8, 3}, {-2, 5}, {3, 11}};
    for (const CanvasPoint& s : starts)
        for (int y2 = -4; y2 <= 12; ++y2)
            for (int x2 = -4; x2 <= 12; ++x2) {
                Bitmap b = Canvas(9, 9);
                b.Line(s.X, s.Y, x2, y2);
                ASSERT_EQ(Art(b), ReferenceLine(9, 9, s.X, s.Y, x2, y2))
                    << "(" << s.X << ", " << s.Y << ") to (" << x2 << ", " << y2 << ")";
            }
}

TEST_F(BitmapTest, RoundShapesStayInsideTheirBox) {
    const std::function<void(Bitmap&)> shapes[] = {
        [](Bitmap& b) { b.Ellipse(2, 3, 18, 13); },
        [](Bitmap& b) { b.RoundRect(2, 3, 18, 13, 10, 10); },
        [](Bitmap& b) {
            b.Polygon({{2, 3}, {17, 3}, {2, 12}});
        },
    };
    for (const auto& paint : shapes) {
        Bitmap b = Canvas(20, 16);
        paint(b);
        Ink ink = InkOf(b, Red);
        EXPECT_EQ(ink.Left, 2);
        EXPECT_EQ(ink.Right, 17);
        EXPECT_EQ(ink.Top, 3);
        EXPECT_EQ(ink.Bottom, 12);
        EXPECT_EQ(Art(b).find('?'), std::string::npos) << "pure pen and brush colours only";
        EXPECT_EQ(b.Pixel(7, 6), Blue) << "filled with the brush";
    }
    Bitmap round = Canvas(20, 16);
    round.RoundRect(2, 3, 18, 13, 10, 10);
    EXPECT_EQ(round.Pixel(2, 3), White) << "a rounded corner";
    EXPECT_EQ(round.Pixel(10, 3), Red);
}

TEST_F(BitmapTest, CopiesClipAndKeepTransparentPixels) {
    Bitmap src(3, 2);
    src.BrushColor = Red;
    src.FillRect(0, 0, 3, 2);
    src.SetPixel(1, 0, Green);

    Bitmap opaque = Canvas(4, 3);
    opaque.Draw(2, 1, src);
    EXPECT_EQ(Art(opaque), "....\n..P?\n..PP\n");

    Bitmap keyed = Canvas(4, 3);
    keyed.DrawTransparent(-1, 1, src, Green);
    EXPECT_EQ(Art(keyed), "....\n.P..\nPP..\n") << "the key colour leaves the canvas as it was";

    Bitmap stretched = Canvas(6, 4);
    stretched.StretchDraw(0, 0, 6, 4, src);
    EXPECT_EQ(Art(stretched), "PP??PP\nPP??PP\nPPPPPP\nPPPPPP\n");
}

// A window shares the room's pixels: painting the room over whole takes another buffer and
// leaves the shared copy as it was, however often it happens.
TEST_F(BitmapTest, PaintingOverWholeLeavesSharedCopiesAlone) {
    Bitmap tile(2, 1);
    tile.SetPixel(0, 0, Red);
    tile.SetPixel(1, 0, Green);
    Bitmap room = Canvas(3, 2);
    for (int frame = 0; frame < 4; ++frame) {
        const QImage shown = room.Image();
        const QImage before = shown.copy();
        if (frame % 2) {
            room.BrushColor = Green;
            room.FillRect(3, 2, 0, 0);
            EXPECT_EQ(Art(room), "???\n???\n");
        } else {
            room.Tile(frame == 0 ? 0 : 1, 0, tile);
            EXPECT_EQ(Art(room), frame == 0 ? "P?P\nP?P\n" : "?P?\n?P?\n");
        }
        EXPECT_EQ(shown, before) << "frame " << frame;
    }
    // Row bands: each row takes the band's row at its place in the period.
    Bitmap band(3, 2);
    band.BrushColor = Red;
    band.FillRect(0, 0, 3, 1);
    Bitmap striped = Canvas(3, 5);
    striped.FillRowsFrom(band, 1, 1, 4);
    EXPECT_EQ(Art(striped), "...\nPPP\n...\nPPP\n...\n");
}

TEST_F(BitmapTest, ExtremeCoordinatesPaintWhatFallsInside) {
    // Games reach every canvas operation with any 32-bit numbers.
    constexpr int Min = std::numeric_limits<int>::min(), Max = std::numeric_limits<int>::max();
    Bitmap dot(1, 1);
    dot.SetPixel(0, 0, Red);
    const ShapeCase cases[] = {
        {"fill over everything", 3, 2, [](Bitmap& b) { b.FillRect(Min, Min, Max, Max); },
         "BBB\nBBB\n"},
        {"rectangle edges far outside", 3, 2, [](Bitmap& b) { b.Rectangle(Min, Min, Max, Max); },
         "BBB\nBBB\n"},
        {"rectangle from far left", 3, 3, [](Bitmap& b) { b.Rectangle(Min, 0, 2, 3); },
         "PP.\nBP.\nPP.\n"},
        {"ellipse far outside", 3, 2, [](Bitmap& b) { b.Ellipse(Min, Min, Min + 5, Min + 5); },
         "...\n...\n"},
        {"round rectangle far outside", 3, 2,
         [](Bitmap& b) { b.RoundRect(Max - 5, Max - 5, Max, Max, 10, 10); }, "...\n...\n"},
        {"line across", 3, 2, [](Bitmap& b) { b.Line(Min, 1, Max, 1); }, "...\nPPP\n"},
        {"line across, leftwards", 3, 2, [](Bitmap& b) { b.Line(Max, 1, Min, 1); }, "...\nPPP\n"},
        {"line down through", 3, 2, [](Bitmap& b) { b.Line(1, Min, 1, Max); }, ".P.\n.P.\n"},
        {"line corner to corner", 3, 2, [](Bitmap& b) { b.Line(Min, Min, Max, Max - 2); },
         ".P.\n..P\n"},
        {"line corner to corner, reversed", 3, 2, [](Bitmap& b) { b.Line(Max, Max - 2, Min, Min); },
         ".P.\n..P\n"},
        {"line with a tie far from its ends", 3, 2,
         [](Bitmap& b) { b.Line(2000000002, 1, -2000000000, 0); }, "PP.\n..P\n"},
        {"text far away", 3, 2, [](Bitmap& b) { b.TextOut(Min, Max, "x"); }, "...\n...\n"},
        {"copy far left", 3, 2, [&](Bitmap& b) { b.Draw(Min, Min, dot); }, "...\n...\n"},
        {"keyed copy far left", 3, 2, [&](Bitmap& b) { b.DrawTransparent(Min, 0, dot, Green); },
         "...\n...\n"},
        {"keyed copy far right", 3, 2, [&](Bitmap& b) { b.DrawTransparent(Max, Max, dot, Green); },
         "...\n...\n"},
        {"stretch far outside", 3, 2, [&](Bitmap& b) { b.StretchDraw(Min, Min, Min + 9, 0, dot); },
         "...\n...\n"},
    };
    for (const ShapeCase& c : cases) {
        Bitmap b = Canvas(c.W, c.H);
        c.Paint(b);
        EXPECT_EQ(Art(b), c.Expected) << c.Name;
    }
}

TEST_F(BitmapTest, PixelsOutsideTheBitmapHaveNoColour) {
    Bitmap b(2, 2);
    b.SetPixel(5, 5, Red);
    EXPECT_EQ(b.Pixel(-1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(b.Pixel(2, 0), 0xFFFFFFFFu);
    Bitmap empty(0, 32);
    EXPECT_EQ(empty.Width(), 0);
    EXPECT_EQ(empty.Height(), 32);
    empty.Rectangle(0, 0, 5, 5);
    empty.TextOut(0, 0, "x");
}

TEST_F(BitmapTest, TextIsDrawnInTheFontColourWithoutBackground) {
    Bitmap b(120, 40);
    b.BrushColor = Blue;
    b.Font = CanvasFont{"Arial", 10, 0, Red};
    b.TextOut(5, 7, "Hi");
    Ink ink = InkOf(b, Red);
    EXPECT_GT(ink.Count, 10);
    EXPECT_TRUE(ink.OnlyColour) << "no smoothing, no background box";
    EXPECT_GE(ink.Left, 5);
    EXPECT_GE(ink.Top, 7) << "y is the top of the text";
    EXPECT_LE(ink.Top, 10);
    // 10 points are 13 pixels at 96 DPI: the capital H is about 9.5 pixels high.
    int capHeight = ink.Bottom - ink.Top + 1;
    EXPECT_GE(capHeight, 9);
    EXPECT_LE(capHeight, 10);
}

TEST_F(BitmapTest, FontSizeStyleAndSubstitutionChangeTheWidth) {
    Bitmap b(10, 10);
    auto width = [&](const char* name, int size, int style, const std::string& text) {
        b.Font = CanvasFont{name, size, style, 0};
        return b.TextWidth(text);
    };
    const std::string text = "Kessary draws";
    int arial = width("Arial", 10, 0, text);
    EXPECT_GT(arial, 50);
    EXPECT_EQ(width("MS Sans Serif", 10, 0, text), arial) << "substituted by Liberation Sans";
    EXPECT_NE(width("Times New Roman", 10, 0, text), arial);
    EXPECT_GT(width("Arial", 10, fsBold, text), arial);
    EXPECT_NEAR(width("Arial", 20, 0, text), 2 * arial, arial / 10);
    EXPECT_EQ(width("Arial", 10, 0, ""), 0);
    // Windows-1252 bytes: 0x80 is the euro sign, not a control character.
    EXPECT_GT(width("Arial", 10, 0, "\x80"), 3);
}

TEST_F(BitmapTest, LoadsBitmapsOfEveryDepthWithExactColours) {
    // 2 x 2 pictures: top row (c0, c1), bottom row (c2, c3).
    const std::vector<TestColor> pal = {0x000000, 0x123456, 0xABCDEF, 0x00FF80};
    const std::vector<std::vector<uint32_t>> indexed = {{1, 2}, {3, 0}};
    const std::vector<std::vector<uint32_t>> direct = {{0x123456, 0xABCDEF}, {0x00FF80, 0}};
    struct Case {
        const char* Name;
        std::string Bytes;
        bool Mono;
        std::vector<WinColor> Expected;
    };
    const Case cases[] = {
        {"1-bit",
         BmpBytes(2, 2, 1, {0x102030, 0xF0E0D0}, BmpRows({{1, 0}, {0, 1}}, 1)),
         true,
         {0xF0E0D0, 0x102030, 0x102030, 0xF0E0D0}},
        {"4-bit",
         BmpBytes(2, 2, 4, pal, BmpRows(indexed, 4)),
         false,
         {0x123456, 0xABCDEF, 0x00FF80, 0x000000}},
        {"8-bit",
         BmpBytes(2, 2, 8, pal, BmpRows(indexed, 8)),
         false,
         {0x123456, 0xABCDEF, 0x00FF80, 0x000000}},
        {"24-bit",
         BmpBytes(2, 2, 24, {}, BmpRows(direct, 24)),
         false,
         {0x123456, 0xABCDEF, 0x00FF80, 0x000000}},
        {"32-bit",
         BmpBytes(2, 2, 32, {}, BmpRows(direct, 32)),
         false,
         {0x123456, 0xABCDEF, 0x00FF80, 0x000000}},
        {"top-down 8-bit",
         BmpBytes(2, -2, 8, pal, BmpRows({{3, 0}, {1, 2}}, 8)),
         false,
         {0x123456, 0xABCDEF, 0x00FF80, 0x000000}},
        // RLE8: bottom row "3 0", end of line, top row "1 2", end of bitmap.
        {"RLE8",
         BmpBytes(2, 2, 8, pal,
                  std::string("\x01\x03\x01\x00\x00\x00\x01\x01\x01\x02"
                              "\x00\x01",
                              12),
                  1),
         false,
         {0x123456, 0xABCDEF, 0x00FF80, 0x000000}},
        // RLE4: a run of two pixels alternating the two nibbles.
        {"RLE4",
         BmpBytes(2, 2, 4, pal, std::string("\x02\x30\x00\x00\x02\x12\x00\x01", 8), 2),
         false,
         {0x123456, 0xABCDEF, 0x00FF80, 0x000000}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Bitmap> b = Bitmap::LoadPicture(Dir.File("p.bmp", c.Bytes));
        ASSERT_TRUE(b) << c.Name;
        ASSERT_EQ(b->Width(), 2) << c.Name;
        ASSERT_EQ(b->Height(), 2) << c.Name;
        EXPECT_EQ(b->Monochrome, c.Mono) << c.Name;
        std::vector<WinColor> got = {b->Pixel(0, 0), b->Pixel(1, 0), b->Pixel(0, 1),
                                     b->Pixel(1, 1)};
        EXPECT_EQ(got, c.Expected) << c.Name;
    }
}

TEST_F(BitmapTest, RefusesPicturesItCannotOrShouldNotDecode) {
    const struct {
        const char* Name;
        std::string File;
    } cases[] = {
        {"not a bitmap", "garbage.bmp"}, {"absurd width", "wide.bmp"},
        {"absurd height", "tall.bmp"},   {"truncated pixels", "short.bmp"},
        {"metafile", "picture.wmf"},     {"unknown extension", "picture.png"},
        {"missing", "missing.bmp"},      {"broken gif", "broken.gif"},
    };
    Dir.File("garbage.bmp", "this is not a picture");
    Dir.File("wide.bmp", BmpBytes(20000, 1, 24, {}, std::string(60000, '\0')));
    Dir.File("tall.bmp", BmpBytes(1, -20000, 24, {}, ""));
    Dir.File("short.bmp", BmpBytes(64, 64, 24, {}, std::string(10, '\0')));
    Dir.File("picture.wmf", "\xD7\xCD\xC6\x9A");
    Dir.File("picture.png", Bmp24({{Red}}));
    Dir.File("broken.gif", "GIF89a\x10\x00");
    for (const auto& c : cases) EXPECT_EQ(Bitmap::LoadPicture(Dir.Path(c.File)), nullptr) << c.Name;
}

TEST_F(BitmapTest, ZeroWidthBitmapKeepsItsHeight) {
    std::unique_ptr<Bitmap> b =
        Bitmap::LoadPicture(Dir.File("zero.BMP", BmpBytes(0, 32, 24, {}, "")));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Width(), 0);
    EXPECT_EQ(b->Height(), 32);
}

TEST_F(BitmapTest, IconIsThirtyTwoSquareOverTheBackground) {
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(qRgba(255, 0, 0, 255));
    for (int y = 0; y < 16; ++y) icon.setPixel(0, y, qRgba(0, 0, 0, 0));
    std::string path = Dir.Path("a.ico");
    ASSERT_TRUE(QImageWriter(QString::fromStdString(path), "ico").write(icon));
    std::unique_ptr<Bitmap> b = Bitmap::LoadPicture(path, Green);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Width(), 32);
    EXPECT_EQ(b->Height(), 32);
    EXPECT_EQ(b->Pixel(0, 31), Green) << "transparent pixels show the background";
    EXPECT_EQ(b->Pixel(1, 31), Green) << "the 16-pixel icon is drawn at 32 pixels";
    EXPECT_EQ(b->Pixel(2, 0), Red);
    EXPECT_EQ(b->Pixel(31, 31), Red);
}

TEST_F(BitmapTest, IconTakesTheImageNearestThirtyTwo) {
    // Two one-image icons written by Qt, merged into one file: 16 px red, then 32 px blue.
    auto write = [&](int size, QRgb colour) {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(colour);
        std::string path = Dir.Path("one.ico");
        EXPECT_TRUE(QImageWriter(QString::fromStdString(path), "ico").write(image));
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string small = write(16, qRgb(255, 0, 0)), large = write(32, qRgb(0, 0, 255));
    constexpr size_t head = 6, entry = 16;
    auto withOffset = [](std::string e, uint32_t offset) {
        for (int k = 0; k < 4; ++k) e[12 + k] = static_cast<char>(offset >> (8 * k));
        return e;
    };
    const size_t data = head + 2 * entry;
    std::string icon = small.substr(0, 4) + std::string("\x02\x00", 2) +
                       withOffset(small.substr(head, entry), data) +
                       withOffset(large.substr(head, entry), data + small.size() - head - entry) +
                       small.substr(head + entry) + large.substr(head + entry);
    std::unique_ptr<Bitmap> b = Bitmap::LoadPicture(Dir.File("two.ico", icon));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Pixel(20, 20), Blue);
}

TEST_F(BitmapTest, GifPictureIsItsFirstFrameOnTheScreen) {
    std::string path = Dir.Path("b.gif");
    GifFrame first{1, 1, 2, 1, {}, {1, 2}};
    GifFrame second{0, 0, 4, 3, {}, std::vector<uint8_t>(12, 2)};
    ASSERT_TRUE(WriteGif(path, 4, 3, {0x000000, Red, Blue, Green}, {first, second}));
    std::unique_ptr<Bitmap> b = Bitmap::LoadPicture(path);
    ASSERT_TRUE(b);
    EXPECT_EQ(Art(*b), "....\n.PB.\n....\n");
}

TEST_F(BitmapTest, SavesPng) {
    Bitmap b = Canvas(3, 2);
    b.FillRect(0, 0, 1, 1);
    std::string path = Dir.Path("shot.png");
    ASSERT_TRUE(b.SavePng(path));
    QImage back(QString::fromStdString(path));
    ASSERT_EQ(back.size(), QSize(3, 2));
    EXPECT_EQ(back.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(back.pixel(1, 0), qRgb(255, 255, 255));
}

}  // namespace

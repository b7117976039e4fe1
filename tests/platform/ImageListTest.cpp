// The direct copies of sprites, tiles and fills against what QPainter paints for the same
// pictures, positions and masks.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <limits>
#include <random>
#include <string>

#include "platform/Bitmap.h"
#include "platform/ImageList.h"
#include "support/QtApp.h"

namespace {

// WinColor keeps red in its low byte: 0x123456 gives red 0x56, green 0x34 and blue 0x12. The
// result of qRgb is fully opaque, which the comparison with source pixels in Painted relies on.
QRgb ToQt(WinColor c) {
    return qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

// A few colours, so that the transparent one turns up often, in runs and alone.
constexpr WinColor kPalette[] = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0x123456};

Bitmap RandomPicture(std::mt19937& random, int width, int height) {
    // The range must stay that of the indices of kPalette: five colours, 0 to 4.
    std::uniform_int_distribution<int> colour(0, 4);
    Bitmap b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) b.SetPixel(x, y, kPalette[colour(random)]);
    return b;
}

// What QPainter paints: the picture at (x, y), through the mask of transparent if masked.
QImage Painted(const Bitmap& canvas, const Bitmap& picture, int x, int y, bool masked,
               WinColor transparent) {
    // A deep copy, so that painting leaves the canvas passed in as it was.
    QImage result = canvas.Image().copy();
    QPainter painter(&result);
    if (masked) {
        // The mask needs an alpha channel. A pixel set to 0 is fully transparent, and the
        // painter's default mode then leaves the canvas showing there, while the opaque pixels
        // replace it.
        QImage source = picture.Image().convertToFormat(QImage::Format_ARGB32);
        for (int sy = 0; sy < source.height(); ++sy)
            for (int sx = 0; sx < source.width(); ++sx)
                if (source.pixel(sx, sy) == ToQt(transparent)) source.setPixel(sx, sy, 0);
        painter.drawImage(x, y, source);
    } else {
        // Source mode replaces the canvas with each pixel of the picture instead of blending,
        // which is what an opaque copy has to equal.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(x, y, picture.Image());
    }
    return result;
}

class ImageListTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureQtApplication(); }

    // Sprites drawn by masked stores where this processor has them, then by runs.
    static std::vector<bool> StoreKinds() {
        return TImageList::CanStoreWide() ? std::vector<bool>{true, false}
                                          : std::vector<bool>{false};
    }
};

TEST_F(ImageListTest, SpritesAndCopiesMatchQPainterAtEveryEdge) {
    std::mt19937 random(17);
    std::uniform_int_distribution<int> side(1, 12), colour(0, 4);
    for (int round = 0; round < 150; ++round) {
        // Canvas sides run from 5 to 16 and picture sides from 1 to 12, so a sprite may be larger
        // than its canvas and be cut on opposite sides at once.
        const int canvasWidth = side(random) + 4, canvasHeight = side(random) + 4;
        const int width = side(random), height = side(random);
        const Bitmap background = RandomPicture(random, canvasWidth, canvasHeight);
        const WinColor transparent = kPalette[colour(random)];
        // The list's size differs from the picture's now and then: Add pads or crops it.
        TImageList list;
        // Every third round (0, 3, 6 and so on) draws the list's sides at random; the others take
        // those of the picture.
        list.SetSize(round % 3 ? width : side(random), round % 3 ? height : side(random));
        list.Add(RandomPicture(random, width, height), transparent);
        // The expected drawing starts from the picture as the list holds it, after padding or
        // cropping, and the range of positions uses that size too.
        const Bitmap& picture = list.Get(0);
        // Every position from wholly left of or above the canvas to wholly right or below.
        std::uniform_int_distribution<int> x(-picture.Width() - 1, canvasWidth + 1),
            y(-picture.Height() - 1, canvasHeight + 1);
        for (int at = 0; at < 8; ++at) {
            const int px = x(random), py = y(random);
            SCOPED_TRACE("round " + std::to_string(round) + " at " + std::to_string(px) + "," +
                         std::to_string(py));
            // Each way of drawing starts from a fresh copy of the background; otherwise pixels
            // left by one could hide what the next one missed.
            for (bool masked : {true, false})
                for (bool wide : StoreKinds()) {
                    Bitmap drawn = background;
                    list.Masked = masked;
                    list.WideStores = wide;
                    list.Draw(drawn, px, py, 0);
                    EXPECT_EQ(drawn.Image(),
                              Painted(background, picture, px, py, masked, transparent))
                        << (masked ? "through the mask" : "opaque") << (wide ? ", wide" : "");
                }
            Bitmap keyed = background;
            // The bitmap's own drawing by colour has to agree with the list's masked drawing, so
            // both are held against the same painted result.
            keyed.DrawTransparent(px, py, picture, transparent);
            EXPECT_EQ(keyed.Image(), Painted(background, picture, px, py, true, transparent));
            Bitmap copied = background;
            copied.Draw(px, py, picture);
            // The last argument is not used here: without the mask, Painted never looks at the
            // transparent colour.
            EXPECT_EQ(copied.Image(), Painted(background, picture, px, py, false, 0));
        }
    }
}

// Runs long and short (the copy goes by blocks of 8, 4, 2 and 1 pixels), within a band of
// rows: those rows as the whole drawing leaves them, every other row untouched.
TEST_F(ImageListTest, DrawingRowsChangesOnlyThoseRowsAsTheWholeDrawingWould) {
    std::mt19937 random(29);
    std::uniform_int_distribution<int> side(1, 40), colour(0, 4), coin(0, 1);
    for (int round = 0; round < 120; ++round) {
        // Widths run from 1 to 40 and heights from 1 to 21, since 40 / 2 + 1 is 21.
        const int width = side(random), height = side(random) / 2 + 1;
        const Bitmap background = RandomPicture(random, 48, 24);
        // Long runs where one colour is mostly left out: it is the transparent one.
        Bitmap picture = RandomPicture(random, width, height);
        const WinColor transparent = kPalette[colour(random)];
        // About half of the transparent pixels become 0x0F0F0F, which is not in kPalette and so is
        // always drawn. With five colours that leaves about one pixel in ten transparent, hence
        // the longer runs.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (picture.Pixel(x, y) == transparent && coin(random)) picture.SetPixel(x, y, 0x0F0F0F);
        TImageList list;
        list.SetSize(width, height);
        list.Add(picture, transparent);
        // Rounds 0, 4, 8 and so on draw without the mask, so the opaque copy is tested in bands as
        // well.
        list.Masked = round % 4 != 0;
        // The band's ends may lie beyond the 24 rows on either side, and top may be at or below
        // bottom. Such a band holds no row, and the check below then expects the background
        // everywhere.
        std::uniform_int_distribution<int> x(-width, 48), y(-height, 24), row(-2, 26);
        const int px = x(random), py = y(random);
        const int top = row(random), bottom = row(random);
        for (bool wide : StoreKinds()) {
            SCOPED_TRACE("round " + std::to_string(round) + (wide ? ", wide" : ""));
            list.WideStores = wide;
            Bitmap whole = background, rows = background;
            list.Draw(whole, px, py, 0);
            list.DrawRows(rows, px, py, 0, top, bottom);
            // The band includes top and leaves out bottom: 5 to 11 means rows 5 to 10. The rows
            // outside it are compared with the background, so a drawing that strays by one row
            // fails.
            for (int cy = 0; cy < 24; ++cy)
                for (int cx = 0; cx < 48; ++cx)
                    ASSERT_EQ(rows.Pixel(cx, cy), cy >= top && cy < bottom
                                                      ? whole.Pixel(cx, cy)
                                                      : background.Pixel(cx, cy))
                        << cx << "," << cy << " rows " << top << ".." << bottom;
        }
    }
}

// Masked stores go 16 pixels at a time: sprites of every width about a multiple of 16, at
// the canvas's edges, its last pixel and in bands of rows, leave what the runs leave.
TEST_F(ImageListTest, MaskedStoresLeaveWhatRunsLeave) {
    if (!TImageList::CanStoreWide())
        GTEST_SKIP() << "this processor has no masked stores of 16 pixels";
    // X + Width is 48, the canvas's width, in nearly all of the cases, so a store reaching past
    // the sprite would pass the end of the row. {15, 3, 33, 21} ends on the very last pixel, as 33
    // + 15 is 48 and 21 + 3 is 24. {35, 30, 13, -3, -5, 40} starts above the canvas and ends below
    // it, with a band wider than both.
    struct Case {
        int Width, Height, X, Y, Top, Bottom;
    } cases[] = {
        {1, 1, 0, 0, 0, 24},     {15, 3, 33, 21, 0, 24},  {16, 16, 32, 8, 0, 24},
        {17, 5, 31, 19, 0, 24},  {31, 7, 0, 17, 0, 24},   {33, 9, 15, 15, 0, 24},
        {48, 24, 0, 0, 5, 11},   {40, 12, 8, 12, 14, 30}, {20, 6, 28, 18, 20, 24},
        {47, 2, 1, 22, 0, 23},   {16, 4, 32, -2, 0, 24},  {35, 30, 13, -3, -5, 40},
    };
    std::mt19937 random(31);
    const Bitmap background = RandomPicture(random, 48, 24);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height) + " at " +
                     std::to_string(c.X) + "," + std::to_string(c.Y) + " rows " +
                     std::to_string(c.Top) + ".." + std::to_string(c.Bottom));
        TImageList list;
        list.SetSize(c.Width, c.Height);
        list.Add(RandomPicture(random, c.Width, c.Height), kPalette[0]);
        Bitmap byRuns = background, byStores = background;
        // The drawing by runs serves as the reference here;
        // SpritesAndCopiesMatchQPainterAtEveryEdge holds the runs themselves against QPainter.
        list.WideStores = false;
        list.DrawRows(byRuns, c.X, c.Y, 0, c.Top, c.Bottom);
        list.WideStores = true;
        list.DrawRows(byStores, c.X, c.Y, 0, c.Top, c.Bottom);
        EXPECT_EQ(byStores.Image(), byRuns.Image());
    }
}

TEST_F(ImageListTest, TilesCoverTheCanvasAsQPainterWouldTileByTile) {
    std::mt19937 random(23);
    std::uniform_int_distribution<int> side(1, 9), colour(0, 4);
    for (int round = 0; round < 80; ++round) {
        const Bitmap background = RandomPicture(random, side(random) * 3, side(random) * 3);
        const int width = side(random), height = side(random);
        const WinColor transparent = kPalette[colour(random)];
        TImageList tiles;
        tiles.SetSize(width, height);
        tiles.Add(RandomPicture(random, width, height), transparent);
        // The first tile as the room places it: at or left of (and above) the corner.
        const int x0 = -std::uniform_int_distribution<int>(0, width - 1)(random);
        // For tiles 5 high this gives -4 to 0, so the first tile always reaches row 0 and no strip
        // above it stays bare.
        const int y0 = -std::uniform_int_distribution<int>(0, height - 1)(random);
        for (bool masked : {false, true}) {
            SCOPED_TRACE("round " + std::to_string(round) + (masked ? " masked" : " opaque"));
            // The expected picture grows tile by tile: each call of Painted copies the result so
            // far and adds one tile. Tiles do not overlap, so the order of the two loops makes no
            // difference.
            Bitmap expected = background;
            for (int x = x0; x < background.Width(); x += width)
                for (int y = y0; y < background.Height(); y += height)
                    expected.Image() =
                        Painted(expected, tiles.Get(0), x, y, masked, tiles.TransparentColor(0));
            Bitmap drawn = background;
            tiles.Masked = masked;
            tiles.DrawTiled(drawn, x0, y0, 0);
            EXPECT_EQ(drawn.Image(), expected.Image());
        }
    }
}

TEST_F(ImageListTest, FillsMatchQPainterForCornersInAnyOrderAndOutside) {
    std::mt19937 random(29);
    // Corners from -4 to 14 on a canvas of 10 x 7 fall before, within and beyond it in both
    // directions.
    std::uniform_int_distribution<int> corner(-4, 14), colour(0, 4);
    for (int round = 0; round < 200; ++round) {
        const Bitmap background = RandomPicture(random, 10, 7);
        const int x1 = corner(random), y1 = corner(random), x2 = corner(random),
                  y2 = corner(random);
        SCOPED_TRACE(std::to_string(x1) + "," + std::to_string(y1) + " " + std::to_string(x2) +
                     "," + std::to_string(y2));
        Bitmap filled = background;
        filled.BrushColor = kPalette[colour(random)];
        filled.FillRect(x1, y1, x2, y2);
        QImage expected = background.Image().copy();
        QPainter painter(&expected);
        // The far edge is left out: x from 2 to 5, or from 5 to 2, fills columns 2, 3 and 4. Equal
        // values leave the rectangle empty, and nothing may be filled.
        painter.fillRect(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                               QSize(std::abs(x2 - x1), std::abs(y2 - y1))),
                         QColor(ToQt(filled.BrushColor)));
        // Painting has to be finished before the image is compared.
        painter.end();
        EXPECT_EQ(filled.Image(), expected);
    }
}

TEST_F(ImageListTest, DrawingLeavesCopiesOfTheCanvasAndFarPositionsAlone) {
    constexpr int Min = std::numeric_limits<int>::min(), Max = std::numeric_limits<int>::max();
    Bitmap sprite(2, 2);
    sprite.SetPixel(0, 0, 0x0000FF);
    TImageList list;
    list.SetSize(2, 2);
    // White is the transparent colour, so the red pixel at (0, 0) is the one that must show.
    list.Add(sprite, 0xFFFFFF);
    Bitmap canvas(4, 4);
    const Bitmap before = canvas;
    // None of these positions touches the canvas: at -2 the sprite ends in column -1, and at 4 it
    // starts just after the last column. At Max the sum of position and width does not fit an int,
    // so a clip that wrapped round could draw here.
    for (int x : {Min, Max, -2, 4})
        for (int y : {Min, Max, 0}) list.Draw(canvas, x, y, 0);
    EXPECT_EQ(canvas.Image(), before.Image());
    list.Draw(canvas, 1, 1, 0);
    EXPECT_EQ(canvas.Pixel(1, 1), 0x0000FFu);
    // The sprite's pixel (1, 1) falls here, and the canvas must still be white.
    EXPECT_EQ(canvas.Pixel(2, 2), 0xFFFFFFu);
    EXPECT_EQ(before.Pixel(1, 1), 0xFFFFFFu) << "a copy made before shares nothing drawn after";
}

}  // namespace

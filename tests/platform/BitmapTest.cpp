// Pixel tests of the canvas: box rules, line ends, fills, copies, text and saving.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "support/PictureFiles.h"

namespace {

// Paints on small bitmaps and compares the result with pictures written as text, where red shows
// as P, blue as B, white as a dot and other colours as a question mark. Canvas supplies a white
// bitmap with a red pen and a blue brush, so a picture tells outline from filling. Most tests walk
// a table of cases and start each case on a new bitmap, so that no case sees the paint of another.
// Later tests watch the pixel buffer itself: who shares it, who holds it, and when its key
// changes. Text is judged by its extent, its width and repeated drawing, as its exact pixels
// depend on the font.
constexpr WinColor White = 0xFFFFFF, Red = 0x0000FF, Blue = 0xFF0000, Green = 0x00FF00;

Bitmap Canvas(int w, int h) {
    Bitmap b(w, h);
    b.PenColor = Red;
    b.BrushColor = Blue;
    return b;
}

struct Ink {
    // The limits start beyond any canvas used here, so the first pixel found replaces all four.
    // Without ink they stay crossed, with Left far above Right, and OnlyColour stays true; a test
    // that relies on OnlyColour must therefore check Count as well.
    int Count = 0, Left = 1 << 30, Right = -1, Top = 1 << 30, Bottom = -1;
    bool OnlyColour = true;
};

// Counts each pixel that is not white, whatever its colour, and widens the box to hold it. The
// given colour affects OnlyColour alone: for a red outline with a blue filling the box still spans
// both, while OnlyColour turns false.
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

using BitmapTest = PictureFiles;

struct ShapeCase {
    const char* Name;
    int W, H;
    // A std::function rather than a plain function pointer, because some cases capture a second
    // bitmap to copy from.
    std::function<void(Bitmap&)> Paint;
    // One character a pixel and a newline after every row, the last one included, so a canvas of W
    // x H needs H * (W + 1) characters.
    const char* Expected;
};

TEST_F(BitmapTest, ShapesFollowTheBoxRules) {
    // Rectangle(1, 1, 6, 5) has its pen on columns 1 and 5 and rows 1 and 4, which leaves columns
    // 2 to 4 of rows 2 and 3 to the brush. Swapped corners are put in order first: (4, 3, 1, 0)
    // covers columns 1 to 3 and rows 0 to 2, the same as (1, 0, 4, 3).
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
             // The three lines paint columns 0 to 4 of row 0, rows 1 to 3 of column 6, and the
             // diagonal (0, 1), (1, 2), (2, 3). Their end points (5, 0), (6, 4) and (3, 4) stay
             // white.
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
    // Plain int is enough for the small coordinates passed here. With ends near the limits of int,
    // these differences and the doubled values below would overflow, so such lines need expected
    // pictures written out by hand.
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const int sx = x2 < x1 ? -1 : 1, sy = y2 < y1 ? -1 : 1;
    // An exact diagonal counts as y-major, but the choice makes no difference there: with minor
    // equal to major, err is positive at each step and both coordinates move together.
    const bool xMajor = dx > dy;
    const int major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    // A tie is settled by the direction of the minor axis alone, which is why a line and its
    // reverse can paint different pixels even apart from their ends.
    const bool tieSteps = (xMajor ? sy : sx) < 0;
    std::string art;
    for (int y = 0; y < h; ++y) art += std::string(w, '.') + '\n';
    // The sign of err tells whether the exact line has passed the half-way mark at the next step;
    // doubling keeps it in whole numbers. From (0, 0) to (4, 2) it starts at 2 * 2 - 4 = 0, a tie
    // that does not step down, then becomes 4 and does. The pixels are (0, 0), (1, 0), (2, 1) and
    // (3, 1).
    int x = x1, y = y1, err = 2 * minor - major;
    // Exactly major pixels are visited, so the end point is left out and a line of no length
    // paints nothing.
    for (int i = 0; i < major; ++i) {
        // Clipping drops single pixels but never moves the start of the walk, so the visible part
        // has the same steps and ties as the unclipped line. A row takes w + 1 characters because
        // of its newline.
        if (x >= 0 && x < w && y >= 0 && y < h) art[y * (w + 1) + x] = 'P';
        if (err > 0 || (err == 0 && tieSteps)) {
            (xMajor ? y : x) += xMajor ? sy : sx;
            // Stepping across moves the walked line a whole pixel towards the exact one, which is
            // 2 * major in the doubled scale of err.
            err -= 2 * major;
        }
        err += 2 * minor;
        (xMajor ? x : y) += xMajor ? sx : sy;
    }
    return art;
}

// A shape from (X1, Y1) to (X2, Y2) and the pixels it paints.
struct TwoPointCase {
    const char* Name;
    // The corners may come in any order. For a line the second point is the end that is not
    // painted; for a box it gives the edges just past the last column and row.
    int X1, Y1, X2, Y2;
    const char* Expected;
};

TEST_F(BitmapTest, LinesPaintTheirStartAndLeaveOutTheirEndInEveryDirection) {
    // Reversing a line does not give the same pixels. From (4, 2) to (0, 0) the walk goes upwards,
    // so the tie at its first step moves up at once: (4, 2), (3, 1), (2, 1), (1, 0).
    const TwoPointCase cases[] = {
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
    for (const TwoPointCase& c : cases) {
        Bitmap b = Canvas(6, 4);
        b.Line(c.X1, c.Y1, c.X2, c.Y2);
        EXPECT_EQ(Art(b), c.Expected) << c.Name;
        // The pictures check the reference walk as well as the canvas, so the sweep over all
        // slopes below rests on a walk that has been compared with pixels written by hand.
        EXPECT_EQ(Art(b), ReferenceLine(6, 4, c.X1, c.Y1, c.X2, c.Y2)) << c.Name;
    }
}

TEST_F(BitmapTest, LinesOfEverySlopeMatchTheReferenceWalk) {
    // Every end around starts inside, on the edges and outside: all eight octants, the
    // diagonals and the axes, with and without ties, clipped or not.
    const CanvasPoint starts[] = {{4, 4}, {0, 0}, {8, 3}, {-2, 5}, {3, 11}};
    // Each of the five starts meets 17 x 17 ends, from 4 pixels before the canvas to 4 past its
    // last pixel at 8. The starts (-2, 5) and (3, 11) lie outside, so lines also enter, cross or
    // miss the canvas.
    for (const CanvasPoint& s : starts)
        for (int y2 = -4; y2 <= 12; ++y2)
            for (int x2 = -4; x2 <= 12; ++x2) {
                Bitmap b = Canvas(9, 9);
                b.Line(s.X, s.Y, x2, y2);
                // ASSERT ends the test at the first line that differs; a fault in the slope
                // arithmetic would otherwise print up to 1445 pairs of pictures.
                ASSERT_EQ(Art(b), ReferenceLine(9, 9, s.X, s.Y, x2, y2))
                    << "(" << s.X << ", " << s.Y << ") to (" << x2 << ", " << y2 << ")";
            }
}

TEST_F(BitmapTest, RoundShapesStayInsideTheirBox) {
    // All three shapes must fill the same extent, columns 2 to 17 and rows 3 to 12. The ellipse
    // and the rounded rectangle get 18 and 13, one past their last pixel.
    const std::function<void(Bitmap&)> shapes[] = {
        [](Bitmap& b) { b.Ellipse(2, 3, 18, 13); },
        [](Bitmap& b) { b.RoundRect(2, 3, 18, 13, 10, 10); },
        [](Bitmap& b) {
            // The corners of a polygon are pixels it paints, not edges of a box, so the largest
            // coordinates here are 17 and 12 themselves.
            b.Polygon({{2, 3}, {17, 3}, {2, 12}});
        },
    };
    for (const auto& paint : shapes) {
        Bitmap b = Canvas(20, 16);
        paint(b);
        // The blue filling counts as ink too, so the limits below hold for outline and filling
        // together and OnlyColour is of no use here.
        Ink ink = InkOf(b, Red);
        EXPECT_EQ(ink.Left, 2);
        EXPECT_EQ(ink.Right, 17);
        EXPECT_EQ(ink.Top, 3);
        EXPECT_EQ(ink.Bottom, 12);
        EXPECT_EQ(Art(b).find('?'), std::string::npos) << "pure pen and brush colours only";
        // The pixel (7, 6) lies within all three shapes. In the triangle, the slanted side crosses
        // row 6 at 17 - 15 * 3 / 9 = 12, well to the right of it.
        EXPECT_EQ(b.Pixel(7, 6), Blue) << "filled with the brush";
    }
    Bitmap round = Canvas(20, 16);
    round.RoundRect(2, 3, 18, 13, 10, 10);
    // These two pixels tell a rounded rectangle from a plain one: the corner of the box is left
    // white, while the middle of the same top row carries the pen.
    EXPECT_EQ(round.Pixel(2, 3), White) << "a rounded corner";
    EXPECT_EQ(round.Pixel(10, 3), Red);
}

// Boxes one or two pixels across, or of no width at all, in every corner order: the right and
// bottom edges lie at x2 - 1 and y2 - 1 for rectangles, rounded rectangles and ellipses alike,
// so a box one pixel wide is a line of pen and one of no width paints nothing.
TEST_F(BitmapTest, ThinAndEmptyBoxesFollowTheEdgeRule) {
    enum class Shape { Rectangle, RoundRect, Ellipse };
    // No expected picture has a B in it: a box one or two pixels across is all outline, with no
    // inner column or row left for the brush. Each swapped case must give the same picture as its
    // ordered twin.
    const TwoPointCase boxes[] = {
        {"one pixel", 1, 1, 2, 2, ".....\n.P...\n.....\n.....\n"},
        {"one pixel, corners swapped", 2, 2, 1, 1, ".....\n.P...\n.....\n.....\n"},
        {"one pixel, x swapped", 2, 1, 1, 2, ".....\n.P...\n.....\n.....\n"},
        {"one pixel, y swapped", 1, 2, 2, 1, ".....\n.P...\n.....\n.....\n"},
        {"one column", 3, 0, 4, 4, "...P.\n...P.\n...P.\n...P.\n"},
        {"one column, upwards", 3, 4, 4, 0, "...P.\n...P.\n...P.\n...P.\n"},
        {"one row", 0, 2, 5, 3, ".....\n.....\nPPPPP\n.....\n"},
        {"one row, leftwards", 5, 3, 0, 2, ".....\n.....\nPPPPP\n.....\n"},
        {"two by two", 1, 1, 3, 3, ".....\n.PP..\n.PP..\n.....\n"},
        {"two by two, corners swapped", 3, 3, 1, 1, ".....\n.PP..\n.PP..\n.....\n"},
        {"x1 = x2", 2, 0, 2, 4, ".....\n.....\n.....\n.....\n"},
        {"y1 = y2", 0, 2, 5, 2, ".....\n.....\n.....\n.....\n"},
        {"a point", 2, 2, 2, 2, ".....\n.....\n.....\n.....\n"},
        {"one pixel at the right edge", 4, 3, 5, 4, ".....\n.....\n.....\n....P\n"},
    };
    const std::pair<Shape, const char*> shapes[] = {{Shape::Rectangle, "rectangle"},
                                                    {Shape::RoundRect, "rounded rectangle"},
                                                    {Shape::Ellipse, "ellipse"}};
    for (const auto& [shape, shapeName] : shapes)
        for (const TwoPointCase& box : boxes) {
            Bitmap b = Canvas(5, 4);
            if (shape == Shape::Rectangle) b.Rectangle(box.X1, box.Y1, box.X2, box.Y2);
            // The corner size of 10 is larger than every box in the table, the widest being 5
            // pixels. It must not round away the pixels of so small a box: two by two still gives
            // four pixels of pen.
            if (shape == Shape::RoundRect) b.RoundRect(box.X1, box.Y1, box.X2, box.Y2, 10, 10);
            if (shape == Shape::Ellipse) b.Ellipse(box.X1, box.Y1, box.X2, box.Y2);
            EXPECT_EQ(Art(b), box.Expected) << shapeName << ": " << box.Name;
        }
}

TEST_F(BitmapTest, CopiesClipAndKeepTransparentPixels) {
    Bitmap src(3, 2);
    src.BrushColor = Red;
    src.FillRect(0, 0, 3, 2);
    // The single green pixel in the top row shows where each source pixel lands, and serves as the
    // key colour of the transparent copy.
    src.SetPixel(1, 0, Green);

    Bitmap opaque = Canvas(4, 3);
    // Only the left two columns of the source fit at x = 2. Its top row, red, green, red,
    // therefore ends after the green pixel.
    opaque.Draw(2, 1, src);
    EXPECT_EQ(Art(opaque), "....\n..P?\n..PP\n");

    Bitmap keyed = Canvas(4, 3);
    // At x = -1 the first source column is cut off, so the green pixel falls on (0, 1) and leaves
    // it white. The red one to its right lands on (1, 1).
    keyed.DrawTransparent(-1, 1, src, Green);
    EXPECT_EQ(Art(keyed), "....\n.P..\nPP..\n") << "the key colour leaves the canvas as it was";

    Bitmap stretched = Canvas(6, 4);
    // Twice the size in both directions turns each source pixel into a block of 2 x 2, with no
    // mixed colours at the seams; the green one covers columns 2 and 3 of rows 0 and 1.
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
        // A deep copy, needed as the yardstick: shown may share its buffer with the room, so if
        // painting wrote into that buffer, shown would change along with it and could not reveal
        // the fault by itself.
        const QImage before = shown.copy();
        if (frame % 2) {
            room.BrushColor = Green;
            // The corners are swapped, so this also checks that a fill of the whole canvas is
            // taken as such in any corner order.
            room.FillRect(3, 2, 0, 0);
            EXPECT_EQ(Art(room), "???\n???\n");
        } else {
            // The tile is two pixels wide, so a shift of one exchanges its colours: P?P becomes
            // ?P?. Its single row repeats down both rows of the room.
            room.Tile(frame == 0 ? 0 : 1, 0, tile);
            EXPECT_EQ(Art(room), frame == 0 ? "P?P\nP?P\n" : "?P?\n?P?\n");
        }
        EXPECT_EQ(shown, before) << "frame " << frame;
    }
    // Row bands: each row takes the band's row at its place in the period.
    Bitmap band(3, 2);
    band.BrushColor = Red;
    // Only the upper row becomes red; the lower one keeps the white of a new bitmap.
    band.FillRect(0, 0, 3, 1);
    Bitmap striped = Canvas(3, 5);
    // Rows 1, 2 and 3 take the band's rows 0, 1 and 0, so red appears in rows 1 and 3. The end row
    // 4 is not painted.
    striped.FillRowsFrom(band, 1, 1, 4);
    EXPECT_EQ(Art(striped), "...\nPPP\n...\nPPP\n...\n");
}

// The window repaints only a room that looks different: equal pixels in another buffer look
// the same, any changed pixel or another size does not.
TEST_F(BitmapTest, LooksAsComparesThePixels) {
    // The red pixel gives the images some content, so that equality does not rest on two blank
    // canvases.
    Bitmap room = Canvas(4, 3);
    room.SetPixel(1, 1, Red);
    struct Case {
        const char* name;
        std::function<QImage(const QImage&)> other;
        bool same;
    };
    // Each function makes the other image from the room's own. The changed pixel (3, 2) is the
    // last one of the canvas, so a comparison that stopped a row or a column early would miss it.
    const Case cases[] = {
        {"shared", [](const QImage& i) { return i; }, true},
        {"copied", [](const QImage& i) { return i.copy(); }, true},
        {"one pixel",
         [](const QImage& i) {
             QImage c = i.copy();
             c.setPixel(3, 2, qRgb(1, 2, 3));
             return c;
         },
         false},
        {"smaller", [](const QImage& i) { return i.copy(0, 0, 4, 2); }, false},
        {"null", [](const QImage&) { return QImage(); }, false},
    };
    for (const Case& c : cases) EXPECT_EQ(room.LooksAs(c.other(room.Image())), c.same) << c.name;
}

// There is no expected picture here: the tests that use these cases ask only whether the pixels,
// the held bytes or the key changed.
struct PaintCase {
    const char* Name;
    std::function<void(Bitmap&)> Paint;
};

// Every way of writing pixels, each changing some pixel of a 4 x 3 canvas.
std::vector<PaintCase> PaintCases() {
    // Both bitmaps end with this function, so the functions returned below capture them by value;
    // a reference would dangle by the time a test calls one.
    Bitmap band(4, 1);
    band.BrushColor = Green;
    band.FillRect(0, 0, 4, 1);
    Bitmap dot(1, 1);
    dot.SetPixel(0, 0, Red);
    return {
        {"whole fill", [](Bitmap& b) { b.FillRect(0, 0, 4, 3); }},
        {"part fill", [](Bitmap& b) { b.FillRect(1, 1, 2, 2); }},
        {"pixel", [](Bitmap& b) { b.SetPixel(0, 0, Green); }},
        {"tiles", [=](Bitmap& b) { b.Tile(0, 0, dot); }},
        {"rows from a band", [=](Bitmap& b) { b.FillRowsFrom(band, 0, 0, 3); }},
        {"copy", [=](Bitmap& b) { b.Draw(2, 1, dot); }},
        {"transparent copy", [=](Bitmap& b) { b.DrawTransparent(2, 1, dot, White); }},
        {"stretched copy", [=](Bitmap& b) { b.StretchDraw(0, 0, 2, 2, dot); }},
        {"line", [](Bitmap& b) { b.Line(0, 0, 4, 3); }},
        {"ellipse", [](Bitmap& b) { b.Ellipse(0, 0, 4, 3); }},
        {"triangle",
         [](Bitmap& b) {
             b.Polygon({{0, 0}, {3, 0}, {0, 2}});
         }},
        {"text", [](Bitmap& b) { b.TextOut(0, -4, "W"); }},
        {"written words",
         [](Bitmap& b) {
             // The writable words are asked for only after this call, since a pointer taken
             // earlier could still lead to the pixels that a holder shares.
             b.DiscardSharedPixels();
             // With four pixels of one word each to a row, word 5 is the pixel (1, 1). The raw
             // bytes in the next case follow the same size: 4 x 3 pixels of 4 bytes are 48.
             b.WritablePixels().Bits[5] = 0x123456;
         }},
        {"raw bytes", [](Bitmap& b) { b.SetRawPixels(std::string(48, '\x7f')); }},
    };
}

// A held room (the rewind ring's newest moment) keeps its bytes whichever way the room is
// drawn on next: every way of writing pixels paints elsewhere while they are held.
TEST_F(BitmapTest, HeldPixelsStayAsTheyWereWhateverDrawsNext) {
    for (const PaintCase& c : PaintCases()) {
        Bitmap b = Canvas(4, 3);
        // A blue mark in the last pixel keeps the held bytes from being uniform, so a buffer
        // replaced by a blank one would be noticed.
        b.SetPixel(3, 2, Blue);
        const std::string before = Art(b);
        // The holder has to live across the painting below, because only pixels held at that
        // moment are promised to stay.
        const HeldBytes held = b.HoldPixels();
        // Copied before painting, for the comparison needs bytes that do not depend on the held
        // memory.
        const std::string bytes(held.Bytes);
        c.Paint(b);
        EXPECT_EQ(std::string(held.Bytes), bytes) << c.Name;
        // Guards the check above it: a case that painted nothing would leave the held bytes
        // unchanged and pass without proving anything.
        EXPECT_NE(Art(b), before) << c.Name << " painted nothing";
    }
    // A canvas without width has no pixels, and holding it gives empty bytes rather than a
    // failure.
    EXPECT_TRUE(Bitmap(0, 5).HoldPixels().Bytes.empty());
}

// The room is painted again only when its key says its pixels may have changed: every way
// of writing them gives another key, held or not; looking at them keeps it.
TEST_F(BitmapTest, PixelsKeyChangesWithEveryWayOfPainting) {
    for (const bool held : {false, true}) {
        for (const PaintCase& c : PaintCases()) {
            Bitmap b = Canvas(4, 3);
            // Declared outside the condition, so that the hold lasts until the painting and the
            // second look at the key are done.
            HeldBytes holding;
            if (held) holding = b.HoldPixels();
            const int64_t key = b.PixelsKey();
            c.Paint(b);
            EXPECT_NE(b.PixelsKey(), key) << c.Name << (held ? ", held" : "");
        }
    }
    Bitmap b = Canvas(4, 3);
    b.SetPixel(1, 1, Red);
    const int64_t key = b.PixelsKey();
    // Copying and holding both come after the key was taken, so they count among the things that
    // must leave it alone, like the reads that follow.
    const Bitmap copy = b;
    const HeldBytes holding = b.HoldPixels();
    EXPECT_EQ(b.Pixel(1, 1), Red);
    EXPECT_GT(b.TextWidth("W"), 0);
    EXPECT_TRUE(b.LooksAs(copy.Image()));
    EXPECT_EQ(b.PixelsKey(), key) << "looked at only";
    // The two canvases look alike and still differ in key. A changed key thus means only that the
    // pixels may differ; LooksAs is what compares them.
    EXPECT_NE(Canvas(4, 3).PixelsKey(), Canvas(4, 3).PixelsKey()) << "two bitmaps";
}

// A room that looks as the one shown takes the shown pixels (and is then the very same bytes);
// drawing on it afterwards leaves the shown room as it was.
TEST_F(BitmapTest, TakeIfLooksAsSharesOnlyEqualPixels) {
    Bitmap shown = Canvas(4, 3);
    shown.SetPixel(1, 1, Red);
    // The deep copy has the same pixels at another address, so the pointer checks below can tell
    // sharing from mere likeness.
    const QImage image = shown.Image().copy();
    Bitmap room = Canvas(4, 3);
    EXPECT_FALSE(room.TakeIfLooksAs(image)) << "a pixel differs";
    // A refusal must leave the room on its own buffer; the next SetPixel then makes the two alike.
    EXPECT_NE(room.Image().constBits(), image.constBits());
    room.SetPixel(1, 1, Red);
    ASSERT_TRUE(room.TakeIfLooksAs(image));
    // constBits reads the address without making Qt detach the image, so equal pointers prove that
    // one buffer serves both.
    EXPECT_EQ(room.Image().constBits(), image.constBits());
    // The room now shares its buffer with image, so this fill has to move to another one first.
    // The checks after it look at both sides: the image keeps its pixel and the addresses differ
    // again.
    room.FillRect(0, 0, 4, 3);
    EXPECT_EQ(image.pixel(0, 0), shown.Image().pixel(0, 0)) << "the shown room is untouched";
    EXPECT_NE(room.Image().constBits(), image.constBits());
}

// The distance from Min to Max is 4294967295, which does not fit in an int, so widths, slopes and
// offsets must be worked out in a wider type or clipped beforehand. Overflow would show here as
// missing or misplaced pixels.
TEST_F(BitmapTest, ExtremeCoordinatesPaintWhatFallsInside) {
    // Games reach every canvas operation with any 32-bit numbers.
    constexpr int Min = std::numeric_limits<int>::min(), Max = std::numeric_limits<int>::max();
    Bitmap dot(1, 1);
    dot.SetPixel(0, 0, Red);
    // In the corner to corner case, y falls behind x by 2 over the whole length and so by 1 near
    // the middle, which gives (1, 0) and (2, 1). The far tie runs 4000000002 pixels leftwards and
    // one up; after half of them, at x = 1, it is exactly between the rows and takes the upper
    // one. A rectangle with all its edges outside shows only the brush.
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
    // Writing outside is ignored without an error.
    b.SetPixel(5, 5, Red);
    // The answer has its top byte set, unlike White, so a caller can tell a place outside from a
    // white pixel.
    EXPECT_EQ(b.Pixel(-1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(b.Pixel(2, 0), 0xFFFFFFFFu);
    // A bitmap without width keeps the height it was given. Drawing on it has no result to
    // compare; the calls below only have to return.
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
    // Checked before OnlyColour, which would also be true if no text had been drawn at all.
    EXPECT_GT(ink.Count, 10);
    EXPECT_TRUE(ink.OnlyColour) << "no smoothing, no background box";
    EXPECT_GE(ink.Left, 5);
    EXPECT_GE(ink.Top, 7) << "y is the top of the text";
    EXPECT_LE(ink.Top, 10);
    // 10 points are 13 pixels at 96 DPI: the capital H is about 9.5 pixels high.
    int capHeight = ink.Bottom - ink.Top + 1;
    // The limits span both letters, so the dot of the i has to stay within the height of the
    // capital too.
    EXPECT_GE(capHeight, 9);
    EXPECT_LE(capHeight, 10);
}

TEST_F(BitmapTest, TextsWrittenAgainPaintAsTheFirstTime) {
    // The first writing is Qt's own drawing, the later ones fill the pixels it found.
    const CanvasFont fonts[] = {{"Arial", 10, 0, Red}, {"Times New Roman", 28, fsBold | fsItalic, Blue},
                                {"MS Sans Serif", 8, fsBold, Green}};
    // The three places put the text inside the canvas, across its left and top edges, and against
    // its right and bottom edges, so the repeated drawing must clip like the first.
    for (const CanvasFont& font : fonts)
        for (const CanvasPoint at : {CanvasPoint{4, 3}, CanvasPoint{-6, -5}, CanvasPoint{70, 30}}) {
            Bitmap first(90, 40);
            first.Font = font;
            // The space after \x80 is needed: the f is a hex digit and would be read as part of
            // the escape if it followed directly.
            first.TextOut(at.X, at.Y, "Glow \x80 fjW");
            for (int again = 0; again < 3; ++again) {
                Bitmap b(90, 40);
                b.Font = font;
                b.TextOut(at.X, at.Y, "Glow \x80 fjW");
                EXPECT_TRUE(b.LooksAs(first.Image()))
                    << font.Name << " at " << at.X << "," << at.Y << ", writing " << again + 2;
            }
        }
}

TEST_F(BitmapTest, FontSizeStyleAndSubstitutionChangeTheWidth) {
    Bitmap b(10, 10);
    // Sets the font anew for each measurement, so the calls can come in any order and none depends
    // on the font left by the one before.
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
    // Not exactly double, as sizes are rounded to pixels: 10 points are 13.3 pixels and 20 are
    // 26.7. The margin is a tenth of the smaller width.
    EXPECT_NEAR(width("Arial", 20, 0, text), 2 * arial, arial / 10);
    EXPECT_EQ(width("Arial", 10, 0, ""), 0);
    // Windows-1252 bytes: 0x80 is the euro sign, not a control character.
    EXPECT_GT(width("Arial", 10, 0, "\x80"), 3);
    // Widths are kept per font: after many other fonts and texts each is as measured first.
    for (int size = 6; size < 20; ++size) width("Arial", size, 0, text + std::to_string(size));
    EXPECT_EQ(width("Arial", 10, 0, text), arial);
    EXPECT_NE(width("Times New Roman", 10, 0, text), arial);
}

TEST_F(BitmapTest, SavesPng) {
    Bitmap b = Canvas(3, 2);
    b.FillRect(0, 0, 1, 1);
    // Any bytes name the file, not only UTF-8.
    for (const char* name : {"shot.png", "Bild \xe4.png"}) {
        SCOPED_TRACE(name);
        const std::string path = Path(name);
        ASSERT_TRUE(b.SavePng(path));
        // The file is opened by its raw bytes and decoded from memory. Handing the name to QImage
        // would pass it through a QString, which may not bring back the byte \xe4.
        std::ifstream in(path, std::ios::binary);
        const std::string png(std::istreambuf_iterator<char>(in), {});
        const QImage back =
            QImage::fromData(QByteArray(png.data(), static_cast<qsizetype>(png.size())));
        ASSERT_EQ(back.size(), QSize(3, 2));
        // The brush value 0xFF0000 holds blue in its high byte, while qRgb takes red first. A save
        // that mixed up the two orders would give 255, 0, 0 here.
        EXPECT_EQ(back.pixel(0, 0), qRgb(0, 0, 255));
        EXPECT_EQ(back.pixel(1, 0), qRgb(255, 255, 255));
    }
    // A missing folder is reported as a failure and not created on the way.
    EXPECT_FALSE(b.SavePng(Path("none/shot.png")));
}

}  // namespace

// The drawing commands on the room bitmap: state, shapes, text and sprites, by their pixels.
#include <gtest/gtest.h>

#include <QImage>

#include "game/Instance.h"
#include "runtime/DrawCommands.h"
#include "state/GameState.h"
#include "support/GameFixture.h"
#include "support/QtApp.h"

namespace {

// A WinColor keeps red in its lowest byte and blue in its third, so Red is 0x0000FF and Blue
// 0xFF0000, the reverse of the usual web order.
constexpr WinColor White = 0xFFFFFF, Black = 0, Red = 0x0000FF, Blue = 0xFF0000, Green = 0x00FF00,
                   Yellow = 0x00FFFF;

// A sprite of n subimages of 2 x 1: subimage k has pixel k % 2 red, the other transparent.
std::unique_ptr<CObject> SpriteObject(int n) {
    auto object = std::make_unique<CObject>();
    // The size is set even when n is 0, which gives the subimage test a sized image that holds no
    // subimage.
    object->Image->SetSize(2, 1);
    for (int k = 0; k < n; ++k) {
        Bitmap b(2, 1);
        b.SetPixel(k % 2, 0, Red);
        // Green is handed to Add as the transparent colour, so this pixel lets the background
        // show: on yellow, subimage 0 reads as "r." and subimage 1 as ".r".
        b.SetPixel(1 - k % 2, 0, Green);
        object->Image->Add(b, Green);
    }
    return object;
}

// Draws on a yellow 200 x 60 bitmap in the global State and reads the pixels back. Yellow differs
// from the default white brush and black pen, so a pixel that a command left alone can be told
// from a painted one.
class DrawCommandsTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // Qt needs its application object before it can paint text, so it is made ahead of any
        // drawing.
        EnsureQtApplication();
        State.Room.RoomBitmap = std::make_unique<Bitmap>(200, 60);
        Background(Yellow);
    }
    static void Background(WinColor c) {
        // FillRect paints with the brush, so its colour is borrowed here and put back. Otherwise a
        // test that looks at BrushColor after a command could see yellow left by this helper.
        WinColor brush = State.Room.RoomBitmap->BrushColor;
        State.Room.RoomBitmap->BrushColor = c;
        State.Room.RoomBitmap->FillRect(0, 0, State.Room.RoomBitmap->Width(),
                                        State.Room.RoomBitmap->Height());
        State.Room.RoomBitmap->BrushColor = brush;
    }
    static WinColor At(int x, int y) { return State.Room.RoomBitmap->Pixel(x, y); }
    // The row y from x1 to x2 - 1, one character per pixel.
    static std::string Row(int y, int x1, int x2) {
        std::string s;
        for (int x = x1; x < x2; ++x) {
            // A colour outside these five becomes '?', so a blended edge, or a green sprite pixel
            // that was painted, fails the comparison instead of passing for background.
            WinColor c = At(x, y);
            s += c == Yellow  ? '.'
                 : c == Red   ? 'r'
                 : c == Blue  ? 'b'
                 : c == Black ? 'k'
                 : c == White ? 'w'
                              : '?';
        }
        return s;
    }
    // Whether the room bitmap's pixels equal those of text written with font at (x, y).
    static bool ShowsText(const std::string& text, const CanvasFont& font, int x, int y) {
        // The expected picture is made by the same Bitmap class, so the test does not depend on
        // how a font looks on this machine. Whole images are compared: the room must be plain
        // yellow before the text is drawn, and empty text asks for a room with nothing on it.
        Bitmap expected(State.Room.RoomBitmap->Width(), State.Room.RoomBitmap->Height());
        expected.BrushColor = Yellow;
        expected.FillRect(0, 0, expected.Width(), expected.Height());
        expected.Font = font;
        expected.TextOut(x, y, text);
        return expected.Image() == State.Room.RoomBitmap->Image();
    }
};

TEST_F(DrawCommandsTest, StateStartsWithTheDocumentedValues) {
    // A fresh GameState is read rather than the global State, which the fixture has already
    // changed.
    const DrawState atStart = GameState{}.Draw;
    EXPECT_EQ(atStart.DrawBrushColor, 0xFFFFFF);
    EXPECT_EQ(atStart.DrawPenColor, 0);
    EXPECT_EQ(atStart.DrawFontColor, 0);
    EXPECT_EQ(atStart.DrawFontSize, 10);
    EXPECT_EQ(atStart.DrawFontName, "Times New Roman");
    EXPECT_EQ(atStart.DrawFontStyle, 0);
    EXPECT_EQ(atStart.DrawFontAlign, 0);
}

TEST_F(DrawCommandsTest, DefaultRectangleIsWhiteWithABlackOutline) {
    // The right and bottom edges are left out: columns 2 to 7 and rows 1 to 4 are painted, with
    // the outline inside that area.
    DrawRectangle(2, 1, 8, 5);
    EXPECT_EQ(Row(0, 0, 10), "..........");
    EXPECT_EQ(Row(1, 0, 10), "..kkkkkk..");
    EXPECT_EQ(Row(2, 0, 10), "..kwwwwk..");
    EXPECT_EQ(Row(4, 0, 10), "..kkkkkk..");
    EXPECT_EQ(Row(5, 0, 10), "..........");
}

TEST_F(DrawCommandsTest, PositionsAreRoundedHalfToEven) {
    // Pen and brush are alike, so only the extent shows. The telling value is 2.5: half to even
    // gives 2, while rounding halves up would give 3 and start the row one pixel later.
    State.Draw.DrawBrushColor = static_cast<int32_t>(Red);
    State.Draw.DrawPenColor = static_cast<int32_t>(Red);
    DrawRectangle(2.5, 0, 5.5, 1.5);      // 2 .. 6, rows 0 .. 2
    DrawRectangle(10.4, 3.5, 11.6, 5.5);  // 10 .. 12, rows 4 .. 6
    EXPECT_EQ(Row(0, 0, 8), "..rrrr..");
    EXPECT_EQ(Row(1, 0, 8), "..rrrr..");
    EXPECT_EQ(Row(2, 0, 8), "........");
    EXPECT_EQ(Row(3, 9, 13), "....");
    EXPECT_EQ(Row(4, 9, 13), ".rr.");
}

TEST_F(DrawCommandsTest, ShapesUseThePenAndBrushAndLeaveThemOnTheCanvas) {
    State.Draw.DrawPenColor = static_cast<int32_t>(Red);
    State.Draw.DrawBrushColor = static_cast<int32_t>(Blue);
    DrawLine(0, 0, 6, 0);
    EXPECT_EQ(Row(0, 0, 8), "rrrrrr..") << "the end point is not painted";
    EXPECT_EQ(State.Room.RoomBitmap->BrushColor, Blue) << "a line sets the brush too";
    EXPECT_EQ(State.Room.RoomBitmap->PenColor, Red);

    DrawEllipse(10, 10, 30, 30);
    DrawRoundRect(40, 10, 70, 30);
    DrawTriangle(80, 10, 110, 10, 80, 40);
    // Row 15 passes through the inside of all three shapes. The triangle's slanted side runs from
    // (110, 10) to (80, 40) and crosses that row near x = 105, well to the right of 85.
    for (int x : {20, 55, 85}) EXPECT_EQ(At(x, 15), Blue) << x;
    EXPECT_EQ(At(20, 10), Red) << "ellipse outline";
    EXPECT_EQ(At(20, 30), Yellow) << "below the ellipse's box";
    EXPECT_EQ(At(40, 10), Yellow) << "rounded corner";
    EXPECT_EQ(At(55, 29), Red);
    EXPECT_EQ(At(80, 10), Red) << "triangle vertex";
}

TEST_F(DrawCommandsTest, LinesLeaveOutTheirEndPointWhicheverWayTheyRun) {
    State.Draw.DrawPenColor = static_cast<int32_t>(Red);
    struct Case {
        double X1, Y1, X2, Y2;
        bool Vertical;
        int At, From, To;  // the row (or column) and the range of it to look at
        const char* Expected;
    };
    // Each expected string begins at From. In the first case column 160 is the third character and
    // the line covers 160 to 199; drawn the other way it covers 161 to 199, because 160 is then
    // the end.
    const Case cases[] = {
        {160, 20, 200, 20, false, 20, 158, 200, "..rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr"},
        // From the room's right edge: the start lies just outside, the end is left out.
        {200, 20, 160, 20, false, 20, 158, 200, "...rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr"},
        {30, 10, 30, 40, true, 30, 8, 43, "..rrrrrrrrrrrrrrrrrrrrrrrrrrrrrr..."},
        {30, 40, 30, 10, true, 30, 8, 43, "...rrrrrrrrrrrrrrrrrrrrrrrrrrrrrr.."},
        // Positions are rounded before the line is walked: 10.5 to 10, 4.5 to 4.
        {10.5, 50, 4.5, 50, false, 50, 2, 13, "...rrrrrr.."},
    };
    for (const Case& c : cases) {
        Background(Yellow);
        DrawLine(c.X1, c.Y1, c.X2, c.Y2);
        std::string seen;
        if (c.Vertical) {
            for (int y = c.From; y < c.To; ++y) seen += At(c.At, y) == Red ? 'r' : '.';
        } else {
            seen = Row(c.At, c.From, c.To);
        }
        EXPECT_EQ(seen, c.Expected) << c.X1 << ", " << c.Y1 << " to " << c.X2 << ", " << c.Y2;
    }
}

TEST_F(DrawCommandsTest, SetFontStyleKnowsFourCodes) {
    // The code is not a set of bits: 4 gives bold just as 1 does. The style carries over between
    // cases, so 0 coming after the italic case also shows that the old style is cleared.
    const struct {
        int32_t Code, Expected;
    } cases[] = {
        {1, fsBold}, {4, fsBold}, {3, fsBold | fsItalic}, {-1, fsBold | fsItalic}, {2, fsItalic},
        {0, 0},      {7, 0}};
    for (const auto& c : cases) {
        SetFontStyle(c.Code);
        EXPECT_EQ(State.Draw.DrawFontStyle, c.Expected) << c.Code;
    }
}

TEST_F(DrawCommandsTest, TextUsesTheFontStateAndNoBackground) {
    // ShowsText expects yellow between the letters, so a text background filled with this blue
    // brush would be noticed.
    State.Room.RoomBitmap->BrushColor = Blue;
    DrawValueText(RValue{kindText, 0, "Kessary"}, 10, 5);
    EXPECT_TRUE(ShowsText("Kessary", CanvasFont{"Times New Roman", 10, 0, Black}, 10, 5));
    EXPECT_EQ(State.Room.RoomBitmap->BrushColor, Blue) << "text leaves the brush colour";

    Background(Yellow);
    State.Draw.DrawFontColor = static_cast<int32_t>(Red);
    State.Draw.DrawFontSize = 14;
    State.Draw.DrawFontName = "Arial";
    SetFontStyle(3);
    // The position is rounded half to even like that of the shapes: 10.5 goes to 10 and 3.5 to 4.
    DrawValueText(RValue{kindText, 0, "Kessary"}, 10.5, 3.5);
    EXPECT_TRUE(ShowsText("Kessary", CanvasFont{"Arial", 14, fsBold | fsItalic, Red}, 10, 4));
}

TEST_F(DrawCommandsTest, NumbersAreWrittenAsText) {
    const struct {
        double Number;
        const char* Text;
    } cases[] = {{3, "3"}, {2.5, "2.50"}, {-7, "-7"}};
    for (const auto& c : cases) {
        Background(Yellow);
        // The kind decides what is written, so the string held beside the number must not appear.
        DrawValueText(RValue{kindNumber, c.Number, "ignored"}, 4, 4);
        EXPECT_TRUE(ShowsText(c.Text, CanvasFont{"Times New Roman", 10, 0, Black}, 4, 4)) << c.Text;
    }
}

TEST_F(DrawCommandsTest, AlignmentMovesTheTextLeft) {
    const std::string text = "Wide texts";
    Bitmap measure(1, 1);
    measure.Font = CanvasFont{"Times New Roman", 10, 0, Black};
    const int width = measure.TextWidth(text);
    // Centring subtracts width / 2 with the half dropped. If the width were 61, the text would
    // start at 100 - 30 = 70; an even width could not tell this from rounding up.
    ASSERT_EQ(width % 2, 1) << "an odd width shows how the half is rounded";
    const struct {
        int32_t Align;
        int Left;
    } cases[] = {{0, 100}, {1, 100 - width / 2}, {2, 100 - width}, {7, 100}, {-1, 100}};
    for (const auto& c : cases) {
        Background(Yellow);
        State.Draw.DrawFontAlign = c.Align;
        DrawValueText(RValue{kindText, 0, text}, 100, 20);
        EXPECT_TRUE(ShowsText(text, measure.Font, c.Left, 20)) << c.Align;
    }
    // Far to the left the position wraps around as a 32-bit integer, off the room either way.
    for (int32_t align : {1, 2}) {
        Background(Yellow);
        State.Draw.DrawFontAlign = align;
        // With a width of 61, align 2 would give -2147483648 - 61, which wraps to 2147483587, far
        // to the right of the room. The bitmap must stay plain yellow.
        DrawValueText(RValue{kindText, 0, text}, -2147483648.0, 20);
        EXPECT_TRUE(ShowsText("", measure.Font, 0, 20)) << align;
    }
}

TEST_F(DrawCommandsTest, SubimagesAreChosenBySelfStepCountAndObjectCode) {
    State.Loaded.TheObjects.Items.push_back(SpriteObject(3));  // object 1
    State.Loaded.TheObjects.Items.push_back(SpriteObject(1));  // object 2
    State.Loaded.TheObjects.Items.push_back(SpriteObject(0));  // object 3: no subimages
    State.Loaded.TheObjects.Items.push_back(std::make_unique<CObject>());
    State.Loaded.TheObjects.Get(4).Image.reset();  // object 4: no sprite at all
    CInstance self, other;
    self.ObjectNumber = 1;
    other.ObjectNumber = 2;
    // A subimage wraps by the sprite's own count: 5 % 3 = 2 gives "r." and 4 % 3 = 1 gives ".r".
    // Object -1 stands for self's object and -2 for other's. A negative subimage, a sprite with no
    // subimages and an object number outside the list draw nothing.
    const struct {
        int32_t Object, Subimage;
        const char* Drawn;
    } cases[] = {
        {1, 0, "r."}, {1, 1, ".r"}, {1, 5, "r."}, {-1, 4, ".r"}, {-2, 1, "r."}, {1, -1, ".."},
        {3, 0, ".."}, {4, 0, ".."}, {5, 0, ".."}, {0, 0, ".."},  {-3, 0, ".."},
    };
    for (const auto& c : cases) {
        Background(Yellow);
        DrawSubimage(self, other, c.Object, 3, 2, c.Subimage);
        EXPECT_EQ(Row(2, 3, 5), c.Drawn) << c.Object << " " << c.Subimage;
    }

    // draw_image takes the subimage from self's step count, even for another's sprite.
    Background(Yellow);
    // Object 1 has three subimages, so step 7 picks 7 % 3 = 1, ".r". Counting by self's own
    // sprite, which has one, would pick subimage 0 and show "r.".
    self.StepCount = 7;
    self.ObjectNumber = 2;
    DrawImage(self, other, 1, 3, 2);
    EXPECT_EQ(Row(2, 3, 5), ".r");
}

TEST_F(DrawCommandsTest, NothingIsDrawnWithoutARoom) {
    State.Room.RoomBitmap.reset();
    State.Loaded.TheObjects.Items.push_back(SpriteObject(1));
    CInstance self;
    self.ObjectNumber = 1;
    DrawLine(0, 0, 5, 5);
    DrawRectangle(0, 0, 5, 5);
    DrawValueText(RValue{kindText, 0, "x"}, 0, 0);
    DrawImage(self, self, -1, 0, 0);
    // There is no bitmap to inspect, so the test passes when every call above returns without a
    // crash.
    SUCCEED();
}

}  // namespace

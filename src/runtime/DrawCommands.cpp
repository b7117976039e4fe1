// The drawing state and the drawing commands, painting into the room bitmap.
#include "runtime/DrawCommands.h"

#include <utility>

#include "game/Instance.h"
#include "platform/Numbers.h"
#include "runtime/FrameList.h"
#include "script/Builtins.h"
#include "state/GameState.h"

namespace {

// A shape in the drawing state's brush and pen.
DrawOp Shape(DrawOp::Kind kind, int x1, int y1, int x2, int y2) {
    DrawOp op;
    op.What = kind;
    op.X1 = x1;
    op.Y1 = y1;
    op.X2 = x2;
    op.Y2 = y2;
    // The colours are copied now, so an operation that PaintOrKeep holds back still paints in the
    // colours set when its command ran, even if the state changes afterwards.
    op.Pen = static_cast<WinColor>(State.Draw.DrawPenColor);
    op.Brush = static_cast<WinColor>(State.Draw.DrawBrushColor);
    return op;
}

int Px(double v) {
    return RoundToInt32(v);
}

// Text positions are 32-bit integers that wrap, as the canvas arithmetic does.
int MinusWrapped(int a, int b) {
    return static_cast<int>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

}  // namespace

// Codes 0 to 3 replace the whole style, so code 1 after code 3 leaves bold alone. Any other code
// keeps the style already set.
void SetFontStyle(int32_t code) {
    switch (code) {
        case 0:
            State.Draw.DrawFontStyle = 0;
            break;
        case 1:
            State.Draw.DrawFontStyle = fsBold;
            break;
        case 2:
            State.Draw.DrawFontStyle = fsItalic;
            break;
        case 3:
            State.Draw.DrawFontStyle = fsBold | fsItalic;
            break;
        default:
            break;
    }
}

void DrawLine(double x1, double y1, double x2, double y2) {
    PaintOrKeep(Shape(DrawOp::Kind::Line, Px(x1), Px(y1), Px(x2), Px(y2)));
}

void DrawEllipse(double x1, double y1, double x2, double y2) {
    PaintOrKeep(Shape(DrawOp::Kind::Ellipse, Px(x1), Px(y1), Px(x2), Px(y2)));
}

void DrawRectangle(double x1, double y1, double x2, double y2) {
    PaintOrKeep(Shape(DrawOp::Kind::Rectangle, Px(x1), Px(y1), Px(x2), Px(y2)));
}

void DrawRoundRect(double x1, double y1, double x2, double y2) {
    PaintOrKeep(Shape(DrawOp::Kind::RoundRect, Px(x1), Px(y1), Px(x2), Px(y2)));
}

void DrawTriangle(double x1, double y1, double x2, double y2, double x3, double y3) {
    DrawOp op = Shape(DrawOp::Kind::Triangle, Px(x1), Px(y1), Px(x2), Px(y2));
    op.X3 = Px(x3);
    op.Y3 = Px(y3);
    PaintOrKeep(std::move(op));
}

void DrawValueText(const RValue& value, double x, double y) {
    // Without a room bitmap the text is dropped even while drawing is being kept, because aligned
    // text is measured on that canvas.
    Bitmap* canvas = State.Room.RoomBitmap.get();
    if (!canvas) return;
    DrawOp op;
    op.What = DrawOp::Kind::Text;
    op.Text = value.Kind == kindText ? value.Text : NumberToText(value.Number);
    op.Font = {State.Draw.DrawFontName, State.Draw.DrawFontSize, State.Draw.DrawFontStyle,
               static_cast<WinColor>(State.Draw.DrawFontColor)};
    int left = Px(x);
    // Measuring needs the font alone, not the pixels.
    if (State.Draw.DrawFontAlign == 1 || State.Draw.DrawFontAlign == 2) {
        canvas->Font = op.Font;
        const int width = canvas->TextWidth(op.Text);
        // Alignment 1 centres the text on x and 2 ends it there. At x 100 with a width of 31,
        // alignment 1 gives 100 - 15 = 85, since the halving drops the fraction, and 2 gives 69.
        left = MinusWrapped(left, State.Draw.DrawFontAlign == 1 ? width / 2 : width);
    }
    op.X1 = left;
    op.Y1 = Px(y);
    PaintOrKeep(std::move(op));
}

const CImage* SpriteToDraw(CInstance& self, CInstance& other, int32_t object, int32_t subimage,
                           int& index) {
    // Here -1 stands for self's object and -2 for other's. Anything else is taken as an object
    // number, which must pass Valid before Get is called with it.
    const int32_t number = object == -1   ? self.ObjectNumber
                           : object == -2 ? other.ObjectNumber
                                          : object;
    if (!State.Loaded.TheObjects.Valid(number)) return nullptr;
    const CImage* sprite = State.Loaded.TheObjects.Get(number).Image.get();
    if (!sprite || sprite->Count() == 0) return nullptr;
    // With 4 subimages, number 10 gives index 2. The early returns above leave index untouched, so
    // a caller must test the returned pointer before using it.
    index = SubimageIndex(sprite->Count(), subimage);
    return index < 0 ? nullptr : sprite;
}

void DrawSubimage(CInstance& self, CInstance& other, int32_t object, double x, double y,
                  int32_t subimage) {
    int k = 0;
    const CImage* sprite = SpriteToDraw(self, other, object, subimage, k);
    if (!sprite) return;
    DrawOp op;
    // The operation holds a pointer to the image, not a copy, so the image must outlive any list
    // that keeps the operation.
    op.Image = sprite;
    op.Index = k;
    op.X1 = Px(x);
    op.Y1 = Px(y);
    PaintOrKeep(std::move(op));
}

void DrawImage(CInstance& self, CInstance& other, int32_t object, double x, double y) {
    // The step count wraps into a looping animation: with 4 subimages, counts 3, 4 and 5 show
    // subimages 3, 0 and 1.
    DrawSubimage(self, other, object, x, y, self.StepCount);
}

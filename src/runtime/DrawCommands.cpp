// The drawing state and the drawing commands, painting into the room bitmap.
#include "runtime/DrawCommands.h"

#include "game/Instance.h"
#include "platform/Numbers.h"
#include "script/Builtins.h"
#include "state/GameState.h"

namespace {

// The room bitmap with the drawing state's brush and pen; nullptr outside a room.
Bitmap* ShapeCanvas() {
    Bitmap* canvas = State.Room.RoomBitmap.get();
    if (canvas) {
        canvas->BrushColor = static_cast<WinColor>(State.Draw.DrawBrushColor);
        canvas->PenColor = static_cast<WinColor>(State.Draw.DrawPenColor);
    }
    return canvas;
}

int Px(double v) {
    return RoundToInt32(v);
}

// Text positions are 32-bit integers that wrap, as the canvas arithmetic does.
int MinusWrapped(int a, int b) {
    return static_cast<int>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

}  // namespace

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
    if (Bitmap* canvas = ShapeCanvas()) canvas->Line(Px(x1), Px(y1), Px(x2), Px(y2));
}

void DrawEllipse(double x1, double y1, double x2, double y2) {
    if (Bitmap* canvas = ShapeCanvas()) canvas->Ellipse(Px(x1), Px(y1), Px(x2), Px(y2));
}

void DrawRectangle(double x1, double y1, double x2, double y2) {
    if (Bitmap* canvas = ShapeCanvas()) canvas->Rectangle(Px(x1), Px(y1), Px(x2), Px(y2));
}

void DrawRoundRect(double x1, double y1, double x2, double y2) {
    if (Bitmap* canvas = ShapeCanvas()) canvas->RoundRect(Px(x1), Px(y1), Px(x2), Px(y2), 10, 10);
}

void DrawTriangle(double x1, double y1, double x2, double y2, double x3, double y3) {
    if (Bitmap* canvas = ShapeCanvas())
        canvas->Polygon({{Px(x1), Px(y1)}, {Px(x2), Px(y2)}, {Px(x3), Px(y3)}});
}

void DrawValueText(const RValue& value, double x, double y) {
    Bitmap* canvas = State.Room.RoomBitmap.get();
    if (!canvas) return;
    const std::string text = value.Kind == kindText ? value.Text : NumberToText(value.Number);
    canvas->Font.Color = static_cast<WinColor>(State.Draw.DrawFontColor);
    canvas->Font.Style = State.Draw.DrawFontStyle;
    canvas->Font.Name = State.Draw.DrawFontName;
    canvas->Font.SizePt = State.Draw.DrawFontSize;
    int left = Px(x);
    if (State.Draw.DrawFontAlign == 1)
        left = MinusWrapped(left, canvas->TextWidth(text) / 2);
    else if (State.Draw.DrawFontAlign == 2)
        left = MinusWrapped(left, canvas->TextWidth(text));
    canvas->TextOut(left, Px(y), text);
}

const CImage* SpriteToDraw(CInstance& self, CInstance& other, int32_t object, int32_t subimage,
                           int& index) {
    const int32_t number = object == -1   ? self.ObjectNumber
                           : object == -2 ? other.ObjectNumber
                                          : object;
    if (!State.Loaded.TheObjects.Valid(number)) return nullptr;
    const CImage* sprite = State.Loaded.TheObjects.Get(number).Image.get();
    if (!sprite || sprite->Count() == 0) return nullptr;
    index = SubimageIndex(sprite->Count(), subimage);
    return index < 0 ? nullptr : sprite;
}

void DrawSubimage(CInstance& self, CInstance& other, int32_t object, double x, double y,
                  int32_t subimage) {
    Bitmap* canvas = State.Room.RoomBitmap.get();
    if (!canvas) return;
    int k = 0;
    if (const CImage* sprite = SpriteToDraw(self, other, object, subimage, k))
        sprite->Draw(*canvas, Px(x), Px(y), k);
}

void DrawImage(CInstance& self, CInstance& other, int32_t object, double x, double y) {
    DrawSubimage(self, other, object, x, y, self.StepCount);
}

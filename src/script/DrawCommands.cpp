// The drawing state and the drawing commands, painting into the room bitmap.
#include "script/DrawCommands.h"

#include "platform/Numbers.h"
#include "runtime/InstanceClass.h"
#include "script/CommandUnit.h"
#include "shell/GlobalUnit.h"

// Constant-initialised: the state holds its start values before any other initialiser runs
// (the font name is a string, which not every compiler can constant-initialise; nothing reads it
// before main).
constinit int32_t DrawBrushColor = 0xFFFFFF;
constinit int32_t DrawPenColor = 0;
constinit int32_t DrawFontColor = 0;
constinit int32_t DrawFontSize = 10;
std::string DrawFontName = "Times New Roman";
constinit int32_t DrawFontStyle = 0;
constinit int32_t DrawFontAlign = 0;

namespace {

// The room bitmap with the drawing state's brush and pen; nullptr outside a room.
Bitmap* ShapeCanvas() {
    Bitmap* canvas = RoomBitmap.get();
    if (canvas) {
        canvas->BrushColor = static_cast<WinColor>(DrawBrushColor);
        canvas->PenColor = static_cast<WinColor>(DrawPenColor);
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
            DrawFontStyle = 0;
            break;
        case 1:
            DrawFontStyle = fsBold;
            break;
        case 2:
            DrawFontStyle = fsItalic;
            break;
        case 3:
            DrawFontStyle = fsBold | fsItalic;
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
    Bitmap* canvas = RoomBitmap.get();
    if (!canvas) return;
    const std::string text = value.Kind == kindText ? value.Text : NumberToText(value.Number);
    canvas->Font.Color = static_cast<WinColor>(DrawFontColor);
    canvas->Font.Style = DrawFontStyle;
    canvas->Font.Name = DrawFontName;
    canvas->Font.SizePt = DrawFontSize;
    int left = Px(x);
    if (DrawFontAlign == 1)
        left = MinusWrapped(left, canvas->TextWidth(text) / 2);
    else if (DrawFontAlign == 2)
        left = MinusWrapped(left, canvas->TextWidth(text));
    canvas->TextOut(left, Px(y), text);
}

void DrawSubimage(CInstance& self, CInstance& other, int32_t object, double x, double y,
                  int32_t subimage) {
    Bitmap* canvas = RoomBitmap.get();
    if (!canvas) return;
    const int32_t number = object == -1   ? self.ObjectNumber
                           : object == -2 ? other.ObjectNumber
                                          : object;
    if (!TheObjects.Valid(number)) return;
    const CImage* sprite = TheObjects.Get(number).Image.get();
    if (!sprite || sprite->Count() == 0) return;
    const int k = subimage % sprite->Count();
    // A negative subimage number names no subimage.
    if (k < 0) return;
    sprite->Draw(*canvas, Px(x), Px(y), k);
}

void DrawImage(CInstance& self, CInstance& other, int32_t object, double x, double y) {
    DrawSubimage(self, other, object, x, y, self.StepCount);
}

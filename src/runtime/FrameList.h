// A frame's drawing as a list of operations. While the room is drawn, the drawing commands
// are kept rather than painted; the room paints them once its draw events are done, and not
// at all when they are the very list that painted the pixels it shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Bitmap.h"

class CImage;

struct DrawOp {
    enum class Kind : uint8_t { Sprite, Text, Line, Ellipse, Rectangle, RoundRect, Triangle };
    Kind What = Kind::Sprite;
    const CImage* Image = nullptr;  // a sprite's, and which of its subimages
    int Index = 0;
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, X3 = 0, Y3 = 0;
    WinColor Pen = 0, Brush = 0;  // a shape's
    CanvasFont Font;              // a text's
    std::string Text;
    bool operator==(const DrawOp&) const = default;
};

// Paints op as the drawing command that made it would have.
void PaintOp(Bitmap& canvas, const DrawOp& op);
// Paints op into the room bitmap, or keeps it while a KeptDrawing lives.
void PaintOrKeep(DrawOp op);
bool KeepingDrawing();

// While one lives, the drawing commands go to its list (nested ones share the list).
class KeptDrawing {
public:
    explicit KeptDrawing(std::vector<DrawOp>& ops);
    ~KeptDrawing();
    KeptDrawing(const KeptDrawing&) = delete;
    KeptDrawing& operator=(const KeptDrawing&) = delete;

private:
    std::vector<DrawOp>* outer_;
};

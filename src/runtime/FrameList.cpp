// Painting the kept drawing operations.
#include "runtime/FrameList.h"

#include <utility>

#include "game/Sprite.h"
#include "state/GameState.h"

namespace {

// Where the drawing commands go while a room is being drawn; nullptr: painted at once.
std::vector<DrawOp>* kept = nullptr;

}  // namespace

void PaintOp(Bitmap& canvas, const DrawOp& op) {
    // A shape's colours are set for it alone: a text keeps the canvas's, and they its font.
    auto shape = [&canvas, &op]() -> Bitmap& {
        canvas.BrushColor = op.Brush;
        canvas.PenColor = op.Pen;
        return canvas;
    };
    switch (op.What) {
        case DrawOp::Kind::Sprite:
            op.Image->Draw(canvas, op.X1, op.Y1, op.Index);
            break;
        case DrawOp::Kind::Text:
            canvas.Font = op.Font;
            canvas.TextOut(op.X1, op.Y1, op.Text);
            break;
        case DrawOp::Kind::Line:
            shape().Line(op.X1, op.Y1, op.X2, op.Y2);
            break;
        case DrawOp::Kind::Ellipse:
            shape().Ellipse(op.X1, op.Y1, op.X2, op.Y2);
            break;
        case DrawOp::Kind::Rectangle:
            shape().Rectangle(op.X1, op.Y1, op.X2, op.Y2);
            break;
        case DrawOp::Kind::RoundRect:
            shape().RoundRect(op.X1, op.Y1, op.X2, op.Y2, 10, 10);
            break;
        case DrawOp::Kind::Triangle:
            shape().Polygon({{op.X1, op.Y1}, {op.X2, op.Y2}, {op.X3, op.Y3}});
            break;
    }
}

void PaintOrKeep(DrawOp op) {
    if (kept)
        kept->push_back(std::move(op));
    else if (Bitmap* room = State.Room.RoomBitmap.get())
        PaintOp(*room, op);
}

bool KeepingDrawing() {
    return kept != nullptr;
}

KeptDrawing::KeptDrawing(std::vector<DrawOp>& ops) : outer_(kept) {
    kept = &ops;
}

KeptDrawing::~KeptDrawing() {
    kept = outer_;
}

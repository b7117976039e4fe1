// The room's panel: the room drawn at the panel's size, and the mouse over it.
#include "shell/RoomPanel.h"

#include <QMouseEvent>
#include <cmath>
#include <utility>

namespace {

int ButtonNumber(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton:
            return 1;
        case Qt::RightButton:
            return 2;
        case Qt::MiddleButton:
            return 3;
        default:
            return 0;
    }
}

}  // namespace

TRoomPanel::TRoomPanel(QWidget* parent, std::function<void(const InputEvent&)> feed,
                       std::function<void(QPainter&, QRect)> paintOver)
    : QWidget(parent), feed_(std::move(feed)), paintOver_(std::move(paintOver)) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TRoomPanel::Present(Bitmap& room) {
    if (unseen_) return;
    // Shared, not copied: the next drawing paints over the room in a buffer of its own. A room
    // that looks as it did needs no painting (a title screen redrawn at every step), and
    // takes the pixels shown, which the rewind ring holds too: it then finds them unchanged
    // without comparing them again.
    const bool same = room.TakeIfLooksAs(presented_);
    presented_ = room.Image();
    if (!same) update();
}

void TRoomPanel::paintEvent(QPaintEvent*) {
    // A paused room is shown as it was last drawn: drawing it again would run its draw
    // events, which may change the play, and a save state would then not be the play paused.
    QPainter p(this);
    // The room covers the whole panel; black only before there is one.
    if (presented_.isNull()) p.fillRect(rect(), Qt::black);
    // Without smooth transformation Qt scales by nearest neighbour: at a whole factor every
    // room pixel becomes a square of screen pixels, and pixels stay sharp at any other size
    // too.
    p.drawImage(QRectF(rect()), presented_);
    paintOver_(p, rect());
}

void TRoomPanel::mousePressEvent(QMouseEvent* e) {
    Button(InputEvent::Kind::MouseDown, e);
}

void TRoomPanel::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = RoomPoint(e->position());
    feed_({.What = InputEvent::Kind::MouseMove, .X = p.x(), .Y = p.y()});
}

void TRoomPanel::mouseReleaseEvent(QMouseEvent* e) {
    Button(InputEvent::Kind::MouseUp, e);
}

void TRoomPanel::Button(InputEvent::Kind kind, QMouseEvent* e) {
    const int button = ButtonNumber(e->button());
    const QPoint p = RoomPoint(e->position());
    if (button != 0) feed_({.What = kind, .Code = button, .X = p.x(), .Y = p.y()});
}

QPoint TRoomPanel::RoomPoint(QPointF position) const {
    const QSize panel = size().expandedTo(QSize(1, 1));
    return QPoint(static_cast<int>(std::floor(position.x() * room_.width() / panel.width())),
                  static_cast<int>(std::floor(position.y() * room_.height() / panel.height())));
}

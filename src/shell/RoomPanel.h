// The shape over the window's client area: it shows the room and turns the mouse over it into
// input events in room pixels.
#pragma once

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <functional>

#include "input/InputEvent.h"
#include "platform/Bitmap.h"

class TRoomPanel : public QWidget {
public:
    // feed takes the mouse's events; paintOver draws over the room as shown (the overlay).
    TRoomPanel(QWidget* parent, std::function<void(const InputEvent&)> feed,
               std::function<void(QPainter&, QRect)> paintOver);

    // The game's room size, in room pixels.
    QSize Room() const { return room_; }
    void SetRoom(QSize room) { room_ = room; }
    // The room last drawn, shared with the drawing.
    const QImage& Presented() const { return presented_; }
    void Present(Bitmap& room);
    // Nobody looks at an unseen panel (a headless run): it keeps no room, so the drawing
    // needs no second buffer.
    void SetUnseen(bool unseen) { unseen_ = unseen; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void Button(InputEvent::Kind kind, QMouseEvent* e);
    // A position over the panel in room pixels.
    QPoint RoomPoint(QPointF position) const;

    std::function<void(const InputEvent&)> feed_;
    std::function<void(QPainter&, QRect)> paintOver_;
    QSize room_{480, 480};
    QImage presented_;
    bool unseen_ = false;
};

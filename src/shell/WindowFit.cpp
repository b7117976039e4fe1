// How large the window is and where the room lies in it.
#include "shell/WindowFit.h"

#include <algorithm>
#include <cstdint>

// Computes the window's scale factor, its client size and the room's place in it from the sizes
// passed in alone, keeping no state. A factor that makes the client too large for the screen gives
// way to the shape-preserving fit that also places the room when drawing.
int FitScale(QSize room, QSize area) {
    if (room.width() <= 0 || room.height() <= 0) return 1;
    return std::max(1, std::min(area.width() / room.width(), area.height() / room.height()));
}

WindowFactor ChooseWindowFactor(QSize room, QSize available, QSize frame, int wanted) {
    const int fits = std::min(FitScale(room, available - frame), MaxScale);
    if (wanted <= 0) return {fits, false};
    if (wanted <= fits) return {wanted, false};
    return {fits, true};
}

QSize WindowClientSize(QSize room, int factor, QSize available, QSize frame) {
    const QSize room1 = room.expandedTo(QSize(1, 1));
    const QSize free = (available - frame).expandedTo(QSize(1, 1));
    // The products are taken in 64 bits and capped, since an overflowed negative size would pass
    // the test below as fitting.
    const QSize wanted(static_cast<int>(std::min<int64_t>(int64_t{room1.width()} * factor, INT32_MAX)),
                       static_cast<int>(std::min<int64_t>(int64_t{room1.height()} * factor, INT32_MAX)));
    if (wanted.width() <= free.width() && wanted.height() <= free.height()) return wanted;
    // Too large even at the factor chosen: the room's shape, as large as the screen allows.
    return RoomRect(room1, free, Scaling::Fit).size();
}

QRect RoomRect(QSize room, QSize client, Scaling scaling) {
    if (room.width() <= 0 || room.height() <= 0 || client.isEmpty()) return QRect(QPoint(), client);
    QSize shown;
    const bool fitsOnce = room.width() <= client.width() && room.height() <= client.height();
    if (scaling == Scaling::Whole && fitsOnce) {
        shown = room * FitScale(room, client);
    } else {
        // The largest size of room's shape within client, in whole pixels, by 64-bit products.
        const int64_t byWidth = int64_t{client.width()} * room.height();
        const int64_t byHeight = int64_t{client.height()} * room.width();
        // The smaller product marks the limiting side: room 400 x 300 in client 200 x 200 gives
        // 60000 against 80000, so 200 x 150.
        if (byWidth <= byHeight)
            shown = QSize(client.width(), static_cast<int>(byWidth / room.width()));
        else
            shown = QSize(static_cast<int>(byHeight / room.height()), client.height());
        // Division can round a thin room's side to 0: 1000 x 1 in 100 x 100.
        shown = shown.expandedTo(QSize(1, 1));
    }
    return QRect(QPoint((client.width() - shown.width()) / 2, (client.height() - shown.height()) / 2),
                 shown);
}

QPoint KeepOnScreen(QRect frame, QRect available) {
    // QRect's right() is left + width - 1, hence the + 1. The outer max wins when the frame is
    // wider than the area, keeping its left edge visible.
    const int x = std::max(available.left(),
                           std::min(frame.left(), available.right() + 1 - frame.width()));
    const int y = std::max(available.top(),
                           std::min(frame.top(), available.bottom() + 1 - frame.height()));
    return QPoint(x, y);
}

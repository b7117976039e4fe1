// How large the window is and where the room lies in it, as functions of the screen's and the
// room's sizes alone. Sizes are in screen (device) pixels.
#pragma once

#include <QRect>
#include <QSize>

// Scale factors are screen pixels per room pixel.
constexpr int MinScale = 1;
constexpr int MaxScale = 8;

// How the room fills a window larger than it: at a whole factor, or as large as the room's
// shape allows.
enum class Scaling { Whole, Fit };

// The largest whole factor at which room fits into area; at least 1.
int FitScale(QSize room, QSize area);

struct WindowFactor {
    int Factor = 1;
    bool Lowered = false;  // the factor asked for did not fit
};
// The factor of a window whose frame adds frame to its client area, on a screen whose free
// area is available: the largest whole one that fits, or wanted (0: none asked) lowered to it.
// Never above MaxScale, never below 1.
WindowFactor ChooseWindowFactor(QSize room, QSize available, QSize frame, int wanted);

// The client size of a window showing room at factor, never larger than the screen's free area
// less the frame: a room too large for the screen is shown smaller, not multiplied past it.
QSize WindowClientSize(QSize room, int factor, QSize available, QSize frame);

// Where room is drawn in a client area: centred, at the largest whole factor that fits
// (Whole), or as large as its shape fits (Fit). A room larger than the client at factor 1 is
// shrunk to fit either way, so that all of it can be seen.
QRect RoomRect(QSize room, QSize client, Scaling scaling);

// Where a window's frame, kept at frame's place last time, goes so that all of it lies in the
// screen's free area: moved in as little as it takes (its top-left corner first).
QPoint KeepOnScreen(QRect frame, QRect available);

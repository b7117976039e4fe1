// The window's factor and the room's place in it, from the screen's and the room's sizes.
#include <gtest/gtest.h>

#include "shell/WindowFit.h"

namespace {

// Checks the arithmetic that fits a room into a window and a window onto a screen: choosing a
// whole factor, sizing the client area, placing the room in it and moving a kept window back into
// view. The functions take plain sizes, so no real window or screen is needed. Frame is what a
// window adds around its client area, 2 pixels in width and 25 in height, which leaves 1918 x 1055
// of a 1920 x 1080 screen.
const QSize Frame(2, 25);

TEST(WindowFit, TheLargestWholeFactorThatFitsTheFramedWindowAndAFactorAskedLowered) {
    struct Case {
        QSize room;
        QSize available;
        int wanted;
        int factor;
        bool lowered;
    };
    // A wanted factor of 0 asks for the largest that fits, and Lowered is set only when a factor
    // was asked for and could not be kept. For 640 x 480 on 1920 x 1080, 1918 / 640 and 1055 / 480
    // both give 2. A room too large even at 1, or one of no size, still gets 1.
    const Case cases[] = {
        {{640, 480}, {1920, 1080}, 0, 2, false},  // 1280 x 960
        {{640, 480}, {1024, 768}, 0, 1, false},
        {{640, 480}, {1920, 1080}, 3, 2, true},  // 1920 x 1440 would not fit
        {{640, 480}, {1920, 1080}, 1, 1, false},
        {{640, 480}, {3840, 2160}, 0, 4, false},
        {{640, 540}, {1920, 1080}, 0, 1, false},  // the frame makes 2 too tall
        {{32, 24}, {1920, 1080}, 0, 8, false},    // never above the largest factor
        {{4096, 4096}, {1920, 1080}, 8, 1, true},
        {{4096, 4096}, {1920, 1080}, 0, 1, false},
        {{0, 0}, {1920, 1080}, 0, 1, false},
    };
    for (const Case& c : cases) {
        const WindowFactor fit = ChooseWindowFactor(c.room, c.available, Frame, c.wanted);
        EXPECT_EQ(fit.Factor, c.factor) << c.room.width() << "x" << c.room.height() << " on "
                                        << c.available.width() << " asked " << c.wanted;
        EXPECT_EQ(fit.Lowered, c.lowered) << c.room.width() << " asked " << c.wanted;
    }
}

TEST(WindowFit, AWindowNeverMultipliesARoomPastTheScreen) {
    struct Case {
        QSize room;
        int factor;
        QSize client;
    };
    // A size that does not fit is shrunk with its shape kept: 16384 x 100 must come down to 1918
    // wide, so its height becomes 100 * 1918 / 16384 = 11.7, cut to 11.
    const Case cases[] = {
        {{640, 480}, 2, {1280, 960}},
        {{4096, 4096}, 1, {1055, 1055}},   // shrunk to the screen, square kept
        {{4096, 4096}, 8, {1055, 1055}},   // 4 GB asked, a screenful given
        {{16384, 100}, 1, {1918, 11}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowClientSize(c.room, c.factor, {1920, 1080}, Frame), c.client)
            << c.room.width() << "x" << c.room.height() << " at " << c.factor;
}

TEST(WindowFit, TheRoomCentredAtAWholeFactorOrFillingItsShape) {
    struct Case {
        QSize room;
        QSize client;
        Scaling scaling;
        QRect shown;
    };
    // Whole takes the largest whole factor both sides allow, Fit any factor, and the rest is split
    // evenly. In 1920 x 1080 a 640 x 480 room gets 2 and a left edge of (1920 - 1280) / 2 = 320,
    // or 2.25 and (1920 - 1440) / 2 = 240.
    const Case cases[] = {
        {{640, 480}, {1280, 960}, Scaling::Whole, {0, 0, 1280, 960}},
        {{640, 480}, {1920, 1080}, Scaling::Whole, {320, 60, 1280, 960}},
        {{640, 480}, {1920, 1080}, Scaling::Fit, {240, 0, 1440, 1080}},
        {{640, 480}, {1000, 2000}, Scaling::Fit, {0, 625, 1000, 750}},
        {{640, 480}, {700, 500}, Scaling::Whole, {30, 10, 640, 480}},
        {{100, 80}, {1920, 1080}, Scaling::Whole, {310, 20, 1300, 1040}},  // no upper bound
        // Larger than the window even at 1: shrunk either way, all of it seen.
        {{800, 600}, {640, 480}, Scaling::Whole, {0, 0, 640, 480}},
        {{4096, 4096}, {1920, 1080}, Scaling::Whole, {420, 0, 1080, 1080}},
        {{1, 1}, {5, 3}, Scaling::Fit, {1, 0, 3, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoomRect(c.room, c.client, c.scaling), c.shown)
            << c.room.width() << "x" << c.room.height() << " in " << c.client.width() << "x"
            << c.client.height() << (c.scaling == Scaling::Fit ? " fit" : " whole");
}

TEST(WindowFit, FitScaleIsTheLargestWholeFactorAtLeastOne) {
    struct Fit {
        QSize room;
        QSize area;
        int factor;
    };
    // No frame is taken off and there is no limit of 8: 64 x 48 gives the smaller of 1920 / 64 =
    // 30 and 1080 / 48 = 22.5, cut to 22. The empty room must give 1 and not divide by zero.
    for (const Fit& f : {Fit{{640, 480}, {1920, 1080}, 2}, Fit{{640, 480}, {1920, 1440}, 3},
                         Fit{{64, 48}, {1920, 1080}, 22}, Fit{{800, 600}, {640, 480}, 1},
                         Fit{{0, 0}, {640, 480}, 1}})
        EXPECT_EQ(FitScale(f.room, f.area), f.factor) << f.room.width() << "x" << f.area.width();
}

TEST(WindowFit, AKeptPlaceIsMovedInSoThatTheWholeWindowIsOnTheScreen) {
    struct Case {
        QRect frame;
        QPoint place;
    };
    const QRect screen(0, 0, 1920, 1080);
    // A window past the right or lower edge is moved back by its own size: 1920 - 1282 = 638 and
    // 1080 - 985 = 95. For one larger than the screen that would be negative, so the left and top
    // edges must win.
    const Case cases[] = {
        {{100, 50, 642, 505}, {100, 50}},
        {{718, 267, 1282, 985}, {638, 95}},
        {{-40, -10, 642, 505}, {0, 0}},
        {{0, 0, 3000, 2000}, {0, 0}},  // larger than the screen: its corner shows
        {{2500, 700, 642, 505}, {1278, 575}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeepOnScreen(c.frame, screen), c.place) << c.frame.x() << "," << c.frame.y();
    // The limits are the edges of the area given, not 0: x = 1900 lies left of this screen and
    // moves to 1920, while y = 10 is inside and stays.
    EXPECT_EQ(KeepOnScreen({1900, 10, 642, 505}, {1920, 0, 1280, 1024}), QPoint(1920, 10))
        << "a second screen's area";
}

}  // namespace

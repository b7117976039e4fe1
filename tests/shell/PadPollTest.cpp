// The game controller's polling: often while one is there, seldom while there is none.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "shell/PadPoll.h"
#include "support/QtApp.h"

namespace {

// How often the controller is read in 600 ms of the event loop.
int ReadsIn600ms(bool connected) {
    int reads = 0;
    PadPoll poll(
        [&] {
            ++reads;
            PadState state;
            state.Connected = connected;
            return state;
        },
        PadBindings{}, true, [](const InputEvent&) {}, [](SessionAction) {}, [] {});
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 600) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return reads;
}

TEST(PadPoll, ReadsAControllerOftenAndLooksForOneSeldom) {
    EnsureQtApplication();
    EXPECT_GE(ReadsIn600ms(true), 15) << "every 10 ms: no press within a step is lost";
    EXPECT_LE(ReadsIn600ms(false), 4) << "a quarter of a second apart";
}

}  // namespace

// Stop signals: the first reaches the GUI thread's callback, a second ends the process.
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <thread>
#include <vector>

#include "platform/Signals.h"
#include "support/QtApp.h"

namespace {

// Runs the event loop until done() or two seconds have passed.
template <typename Done>
void ProcessEventsUntil(Done done) {
    // Events are handled in slices of at most about 50 ms, with done() checked in between. A
    // timeout is silent, so the caller's own expectation has to report it.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

void (*HandlerOf(int signal))(int) {
    // With a null second argument sigaction changes nothing and only reports the handler now in
    // place.
    struct sigaction now {};
    sigaction(signal, nullptr, &now);
    return now.sa_handler;
}

TEST(SignalsTest, FirstSignalCallsBackOnTheGuiThreadOnce) {
    EnsureQtApplication();
    struct Case {
        int signal;
        bool fromOtherThread;  // as when the run thread or SDL's audio thread takes it
    };
    const Case cases[] = {{SIGINT, false}, {SIGTERM, false}, {SIGHUP, false},
                          {SIGINT, true},  {SIGTERM, true},  {SIGHUP, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "signal " << c.signal << " other " << c.fromOtherThread);
        std::vector<int> seen;
        std::thread::id where;
        {
            SignalStop stop([&](int s) {
                seen.push_back(s);
                where = std::this_thread::get_id();
            });
            ASSERT_TRUE(stop.Active());
            if (c.fromOtherThread)
                std::thread([&] { raise(c.signal); }).join();
            else
                raise(c.signal);
            EXPECT_TRUE(seen.empty()) << "the callback waits for the event loop";
            ProcessEventsUntil([&] { return !seen.empty(); });
            // One more round of events would expose a second callback for the same signal, which
            // the comparison of the whole vector then reports.
            QCoreApplication::processEvents();
            EXPECT_EQ(seen, std::vector<int>{c.signal});
            EXPECT_EQ(where, std::this_thread::get_id());
        }
        // The inner block has ended, so SignalStop is destroyed and must have put back the default
        // handling. The next case starts from there.
        EXPECT_EQ(HandlerOf(c.signal), SIG_DFL) << "the old handler is back";
    }
}

TEST(SignalsTest, ReachesTheCallbackWhileAModalLoopRuns) {
    EnsureQtApplication();
    // A dialog open at the moment of the signal runs its own event loop inside a step.
    QEventLoop dialog;
    bool stopped = false;
    SignalStop stop([&](int) {
        stopped = true;
        dialog.exit();
    });
    // The timer can fire only once dialog.exec runs the loop below, so the signal arrives inside
    // the nested loop.
    QTimer::singleShot(0, [] { raise(SIGTERM); });
    // This guards against a hang: if the callback never comes, the loop still ends after two
    // seconds and the expectation below fails.
    QTimer::singleShot(2000, &dialog, [&] { dialog.exit(); });
    dialog.exec();
    EXPECT_TRUE(stopped);
}

TEST(SignalsDeathTest, ASecondSignalEndsTheProcessAtOnce) {
    // In this style the child process runs the test binary afresh instead of going on from a fork
    // of a process that may already have Qt's threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        int first;
        int second;
        // When false, the second signal comes before the event loop has run, so the process must
        // end without help from the GUI thread.
        bool firstHandled;  // the callback ran and the clean-up is under way
    };
    const Case cases[] = {{SIGINT, SIGINT, false},
                          {SIGTERM, SIGHUP, false},
                          {SIGHUP, SIGTERM, true},
                          {SIGINT, SIGTERM, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << " then " << c.second);
        // The statement runs in a child process. The second raise must end it by a normal exit
        // with 128 plus the signal number, for example 143 for SIGTERM. Surviving it reaches
        // std::_Exit(0), and the code 0 fails the check.
        EXPECT_EXIT(
            {
                EnsureQtApplication();
                bool handled = false;
                SignalStop stop([&](int) { handled = true; });
                raise(c.first);
                if (c.firstHandled) ProcessEventsUntil([&] { return handled; });
                raise(c.second);
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(128 + c.second), "");
    }
}

}  // namespace

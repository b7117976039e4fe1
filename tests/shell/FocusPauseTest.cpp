// Pausing while the player is in another program: only when asked, and the play goes on only
// when it was this that paused it.
#include "shell/FocusPause.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FocusPause, PausesWhileAwayAndResumesOnlyWhatItPaused) {
    struct Case {
        const char* Name;
        bool Enabled;
        bool PausedBefore;       // the player had paused the play before leaving
        bool ResumedWhileAway;   // the player went on by hand before coming back
        bool PausedAway, PausedBack;
    } cases[] = {
        {"off", false, false, false, false, false},
        {"on", true, false, false, true, false},
        {"paused by the player first", true, true, false, true, true},
        {"resumed by hand meanwhile", true, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        bool paused = c.PausedBefore;
        FocusPause focus([&paused] { return paused; }, [&paused] { paused = !paused; });
        focus.SetEnabled(c.Enabled);
        focus.Active(false);
        if (c.ResumedWhileAway) paused = false;
        EXPECT_EQ(paused, c.PausedAway);
        focus.Active(true);
        EXPECT_EQ(paused, c.PausedBack);
    }
}

}  // namespace

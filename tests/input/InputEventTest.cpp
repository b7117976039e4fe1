// Input events as text: the lines --input and play records share, read and written.
#include <gtest/gtest.h>

#include "input/InputEvent.h"

namespace {

// The blank line and the carriage return give no event and no error, so seven lines make six
// events. Key events fill Code, moves fill X and Y, and mouse buttons fill all three.
TEST(ParseInputScript, ReadsEventsAndPointsAtTheFirstBadLine) {
    std::vector<InputEvent> events;
    int line = 0;
    ASSERT_TRUE(
        ParseInputScript("1 key-down 37\n\n2 key-up 37\r\n3 mouse-down 2 10 20\n"
                         "3 mouse-up 2 11 21\n4 mouse-move 5 6\n5 close\n",
                         events, line));
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].Step, 1);
    EXPECT_EQ(events[0].What, InputEvent::Kind::KeyDown);
    EXPECT_EQ(events[0].Code, 37);
    EXPECT_EQ(events[1].What, InputEvent::Kind::KeyUp);
    EXPECT_EQ(events[2].What, InputEvent::Kind::MouseDown);
    EXPECT_EQ(events[2].Code, 2);
    EXPECT_EQ(events[2].X, 10);
    EXPECT_EQ(events[2].Y, 20);
    EXPECT_EQ(events[4].What, InputEvent::Kind::MouseMove);
    EXPECT_EQ(events[4].X, 5);
    EXPECT_EQ(events[4].Y, 6);
    EXPECT_EQ(events[5].What, InputEvent::Kind::Close);
    EXPECT_EQ(events[5].Step, 5);

    // Each bad line follows a good one, so the reported line must be 2, counted from 1. The cases
    // mark the limits: steps start at 1, button 4 and state slots 0 and 10 are refused, a rewind
    // needs at least 1, and missing or extra fields are errors.
    for (const char* bad : {"0 close", "1 jump", "1 key-down", "1 key-down 5 6",
                            "1 mouse-down 4 1 1", "1 mouse-move 3", "x close", "1 close now",
                            "1 save-state 0", "1 load-state 10", "1 rewind 0", "1 rewind"}) {
        std::vector<InputEvent> some;
        line = 0;
        EXPECT_FALSE(ParseInputScript(std::string("1 close\n") + bad + "\n", some, line)) << bad;
        EXPECT_EQ(line, 2) << bad;
    }
}

// Parsing and writing back must give the same text. Slots 1 and 9 and a coordinate of -1 are the
// extremes accepted here.
TEST(FormatInputEvent, EventsAreWrittenAsInputLines) {
    const std::string lines =
        "1 key-down 37\n2 key-up 37\n3 mouse-down 2 10 20\n3 mouse-up 3 -1 0\n"
        "4 mouse-move 5 6\n5 close\n6 save-state 1\n7 load-state 9\n8 rewind 900\n";
    std::vector<InputEvent> events;
    int line = 0;
    ASSERT_TRUE(ParseInputScript(lines, events, line));
    std::string written;
    for (const InputEvent& e : events) written += FormatInputEvent(e) + "\n";
    EXPECT_EQ(written, lines);
}

}  // namespace

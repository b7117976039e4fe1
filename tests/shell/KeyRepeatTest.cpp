// A repeated key's release and press under X11, paired by key and time stamp.
#include <gtest/gtest.h>

#include <vector>

#include "shell/KeyRepeat.h"

namespace {

// The filter holds a release back until the next event settles what it was. A press with the same
// key and time swallows it as a repetition; a press of another key or time, another release, or
// Flush passes it on.
TEST(KeyRepeat, AReleaseAndAPressOfOneKeyAndTimeAreNeitherOthersPassInOrder) {
    std::vector<int32_t> released;
    // Called with the code of a release that proved real, so the list shows both which ones got
    // through and in what order.
    KeyRepeatFilter filter([&released](int32_t code) { released.push_back(code); });
    const KeyRepeatFilter::Key right{39, 114, 1000};
    EXPECT_FALSE(filter.IsRepeat(right)) << "the first press is the game's";
    filter.Release({39, 114, 1500});
    EXPECT_TRUE(filter.IsRepeat({39, 114, 1500})) << "a repetition";
    EXPECT_TRUE(released.empty());
    filter.Release({39, 114, 1533});
    EXPECT_FALSE(filter.IsRepeat({39, 114, 1600})) << "a later press is a new one";
    EXPECT_EQ(released, std::vector<int32_t>{39}) << "after the real release";
    filter.Release({39, 114, 1700});
    EXPECT_FALSE(filter.IsRepeat({37, 113, 1700})) << "another key";
    EXPECT_EQ(released, (std::vector<int32_t>{39, 39}));
    // Only one release waits at a time: the second one pushes out 37 and itself stays until Flush.
    filter.Release({37, 113, 1800});
    filter.Release({39, 114, 1800});
    EXPECT_EQ(released, (std::vector<int32_t>{39, 39, 37})) << "a release waiting goes first";
    EXPECT_TRUE(filter.Waiting());
    filter.Flush();
    EXPECT_FALSE(filter.Waiting());
    EXPECT_EQ(released, (std::vector<int32_t>{39, 39, 37, 39}));
}

}  // namespace

// The rewind ring: every moment it keeps comes back byte for byte, however the snapshots'
// sizes change, and it forgets the oldest first, by steps or by memory.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "session/RewindRing.h"

namespace {

// Moment i: a megabyte-sized block like a room picture, with a few bytes that move, and a
// tail whose length changes (instances come and go).
std::string Moment(int i) {
    std::string s(100000, 'a');
    s[static_cast<size_t>(i * 37) % s.size()] = static_cast<char>(i);
    s[5] = static_cast<char>(i * 3);
    s += std::string(static_cast<size_t>(i % 7) * 13, static_cast<char>('0' + i % 10));
    return s;
}

TEST(RewindRing, PeekAndOlderGiveEveryKeptMomentBack) {
    RewindRing ring(50, 1u << 30);
    EXPECT_TRUE(ring.Empty());
    for (int i = 0; i <= 60; ++i) ring.Push(Moment(i));
    EXPECT_EQ(ring.Steps(), 50u) << "the ring keeps its number of steps";
    for (size_t back : {0u, 1u, 7u, 50u}) {
        size_t got = back;
        EXPECT_TRUE(ring.Peek(got) == Moment(60 - static_cast<int>(back))) << back;
        EXPECT_EQ(got, back);
    }
    size_t tooFar = 80;
    EXPECT_TRUE(ring.Peek(tooFar) == Moment(10)) << "the oldest kept";
    EXPECT_EQ(tooFar, 50u);

    std::string walking;
    size_t none = 0;
    walking = ring.Peek(none);
    for (size_t back = 0; back < 50; ++back) {
        ASSERT_TRUE(ring.Older(walking, back));
        ASSERT_TRUE(walking == Moment(59 - static_cast<int>(back))) << back;
    }
    EXPECT_FALSE(ring.Older(walking, 50)) << "nothing older than the oldest";
}

// A snapshot comes in pieces (the room's pixels are the bitmap's own bytes): wherever they
// split it, even inside a compared block or a word, the moments come back whole.
TEST(RewindRing, SnapshotsInPiecesComeBackAsWhole) {
    struct Case {
        const char* Name;
        std::vector<size_t> Splits;  // where the pieces end, within each moment
    };
    const Case cases[] = {
        {"one piece", {}},
        {"on block edges", {256, 99840}},
        {"inside words and blocks", {3, 261, 99999}},
        {"empty pieces", {0, 0, 50000, 50000}},
        {"where the moving bytes are", {5, 6, 37, 38}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        RewindRing ring(100, 1u << 30);
        for (int i = 0; i <= 30; ++i) {
            const std::string moment = Moment(i);
            RewindRing::Pieces pieces;
            size_t from = 0;
            for (size_t split : c.Splits) {
                pieces.emplace_back(moment.data() + from, split - from);
                from = split;
            }
            pieces.emplace_back(moment.data() + from, moment.size() - from);
            ring.Push(pieces);
        }
        for (size_t back = 0; back <= 30; ++back) {
            size_t got = back;
            ASSERT_TRUE(ring.Peek(got) == Moment(30 - static_cast<int>(back))) << back;
        }
    }
}

// The room's pixels come held by their owner, and are the very same buffer again while the
// room stands still: the ring keeps them by holding them, also after the player lets them go,
// and every moment comes back whole.
TEST(RewindRing, HeldPiecesComeBackAsTheyWere) {
    RewindRing ring(100, 1u << 30);
    std::vector<std::string> moments;
    std::shared_ptr<std::string> pixels;
    for (int i = 0; i <= 30; ++i) {
        // The room changes every third step; its state around the pixels every step.
        if (i % 3 == 0) pixels = std::make_shared<std::string>(Moment(i / 3));
        const std::string head = "head " + std::to_string(i), tail(static_cast<size_t>(i), 't');
        moments.push_back(head + *pixels + tail);
        const HeldBytes held{*pixels, pixels};
        if (i == 0)
            ring.Reset({head, *pixels, tail}, held);
        else
            ring.Push({head, *pixels, tail}, held);
    }
    pixels.reset();
    for (size_t back = 0; back <= 30; ++back) {
        size_t got = back;
        ASSERT_TRUE(ring.Peek(got) == moments[30 - back]) << back;
    }
    size_t back = 4;
    EXPECT_TRUE(ring.Rewind(back) == moments[26]);
    ring.Push(moments[30]);
    size_t one = 1;
    EXPECT_TRUE(ring.Peek(one) == moments[26]);
}

TEST(RewindRing, RewindForgetsTheMomentsAfterAndGoesOnFromThere) {
    RewindRing ring(100, 1u << 30);
    ring.Reset(Moment(0));
    for (int i = 1; i <= 20; ++i) ring.Push(Moment(i));
    size_t back = 5;
    EXPECT_TRUE(ring.Rewind(back) == Moment(15));
    EXPECT_EQ(ring.Steps(), 15u);
    ring.Push(Moment(99));
    size_t one = 1;
    EXPECT_TRUE(ring.Peek(one) == Moment(15));
    ring.Reset(Moment(3));
    EXPECT_EQ(ring.Steps(), 0u);
}

TEST(RewindRing, DifferencesAreSmallAndTheBudgetBoundsTheMemory) {
    RewindRing ring(1000, 1u << 30);
    for (int i = 0; i <= 100; ++i) ring.Push(Moment(i));
    // A hundred moments of 100 kB in little more than one.
    EXPECT_LT(ring.Bytes(), 2 * Moment(0).size());
    // A sprite that blinks: a wide stretch that changes, but packs to almost nothing.
    RewindRing blinking(1000, 1u << 30);
    for (int i = 0; i <= 100; ++i) {
        std::string s = Moment(0);
        std::fill(s.begin() + 1000, s.begin() + 31000, i % 2 ? 'b' : 'a');
        blinking.Push(s);
    }
    EXPECT_LT(blinking.Bytes(), 2 * Moment(0).size());
    RewindRing tight(1000, Moment(0).size() + 200);
    for (int i = 0; i <= 100; ++i) tight.Push(Moment(i));
    EXPECT_LE(tight.Bytes(), Moment(0).size() + 200);
    EXPECT_GT(tight.Steps(), 0u);
    EXPECT_LT(tight.Steps(), 100u);
}

}  // namespace

// Instances: initialisation, the box tests and the list.
#include <gtest/gtest.h>

#include <utility>

#include "game/Instance.h"
#include "support/GameFixture.h"
#include "support/WorldBuilder.h"

// Checks how an instance takes its values from an object, how its box decides overlaps and point
// hits, and how the instance list keeps its order, addresses and live counts. AddBoxObject makes
// an object with a square box and returns its number; the optional flags are solid, then active.
// Tests of one instance call Init on a local CInstance, while list tests use AddInstance, which
// puts it into State.Room.TheInstances. Destroying takes two steps: a marked instance stays in the
// list, without counting as live, until RemoveDestroyed or FinishStep takes it out.
class InstanceTest : public GameFixture {};

TEST_F(InstanceTest, InitTakesObjectAndSprite) {
    int32_t n = AddBoxObject(16, false, true);
    // Left and top get different values, so that mixing them up would show.
    State.Loaded.TheObjects.Get(n).BoxLeft = 2;
    State.Loaded.TheObjects.Get(n).BoxTop = 3;
    CInstance inst;
    // The instance is dirtied first, with a variable and the destroyed flag, to show that Init
    // clears what an earlier use left behind.
    inst.Variables.SetValue("old", RValue{});
    inst.Destroyed = true;
    inst.Init(State.Loaded.TheObjects.Get(n), n, 10.5, -4);
    EXPECT_EQ(inst.ObjectNumber, n);
    EXPECT_EQ(inst.ObjectDef, &State.Loaded.TheObjects.Get(n));
    EXPECT_EQ(inst.X, 10.5);
    EXPECT_EQ(inst.Y, -4);
    // The previous position starts equal to the current one, so a new instance does not look as if
    // it had just moved.
    EXPECT_EQ(inst.PrevX, 10.5);
    EXPECT_EQ(inst.PrevY, -4);
    EXPECT_EQ(inst.W, 16);
    EXPECT_EQ(inst.H, 16);
    EXPECT_EQ(inst.HDir, 0);
    EXPECT_EQ(inst.VDir, 0);
    EXPECT_EQ(inst.HSpeed, 8);
    EXPECT_EQ(inst.VSpeed, 8);
    // The box is kept relative to the instance: its left side stays 2 although X is 10.5. Right
    // and bottom are the last pixels inside, so a size of 16 gives 15.
    EXPECT_EQ(inst.BBLeft, 2);
    EXPECT_EQ(inst.BBRight, 15);
    EXPECT_EQ(inst.BBTop, 3);
    EXPECT_EQ(inst.BBBottom, 15);
    EXPECT_TRUE(inst.Visible);
    EXPECT_TRUE(inst.Active);
    EXPECT_FALSE(inst.Solid);
    EXPECT_EQ(inst.Alarm, -1);
    EXPECT_EQ(inst.StepCount, 0);
    EXPECT_EQ(inst.Variables.Count(), 0);
    EXPECT_FALSE(inst.Destroyed);
}

TEST_F(InstanceTest, SetObjectKeepsSizeAndBox) {
    int32_t small = AddBoxObject(8, true, false);
    int32_t big = AddBoxObject(40, false, true);
    CInstance inst;
    inst.Init(State.Loaded.TheObjects.Get(small), small, 0, 0);
    inst.StepCount = 7;
    inst.Visible = false;
    inst.SetObject(State.Loaded.TheObjects.Get(big), big);
    EXPECT_EQ(inst.ObjectNumber, big);
    EXPECT_EQ(inst.ObjectDef, &State.Loaded.TheObjects.Get(big));
    EXPECT_TRUE(inst.Active);
    EXPECT_FALSE(inst.Solid);
    // Changing the object replaces the number, the definition, Active and Solid. Size and box stay
    // those of the 8 pixel object although the new one has 40, and age and visibility stay too.
    EXPECT_EQ(inst.W, 8);
    EXPECT_EQ(inst.H, 8);
    EXPECT_EQ(inst.BBRight, 7);
    EXPECT_EQ(inst.BBBottom, 7);
    EXPECT_EQ(inst.StepCount, 7);
    EXPECT_FALSE(inst.Visible);
}

TEST_F(InstanceTest, OverlapsByClosedBoxes) {
    int32_t n = AddBoxObject(32);
    struct Case {
        double ax, ay, bx, by;
        bool overlap;
    };
    // A 32 pixel box covers offsets 0 to 31 with both ends included. At x 0 and 31 the boxes share
    // column 31 and overlap; at 0 and 32 they do not. Positions are compared unrounded, so 31.5
    // already lies past the edge. On the other side, -31 reaches up to column 0 and -32 only to
    // -1.
    const Case cases[] = {
        {0, 0, 32, 0, false},                           // side by side
        {0, 0, 31, 0, true},                            // sharing the edge column
        {32, 0, 0, 0, false},                           // the same, asked the other way
        {31, 0, 0, 0, true},     {0, 0, 0, 32, false},  // stacked
        {0, 0, 0, 31, true},                            // sharing the edge row
        {0, 0, 31, 31, true},                           // corner pixel shared
        {0, 0, 31.5, 31, false}, {0, 0, -31, -31, true},
        {0, 0, -32, 0, false},   {5, 5, 5, 5, true},  // same place
    };
    for (const Case& c : cases) {
        CInstance a;
        CInstance b;
        a.Init(State.Loaded.TheObjects.Get(n), n, c.ax, c.ay);
        b.Init(State.Loaded.TheObjects.Get(n), n, c.bx, c.by);
        EXPECT_EQ(a.Overlaps(b), c.overlap) << c.ax << "," << c.ay << " / " << c.bx << "," << c.by;
    }
}

TEST_F(InstanceTest, SelfDestroyedAndEmptyBoxesNeverOverlap) {
    int32_t n = AddBoxObject(32);
    CInstance a;
    CInstance b;
    a.Init(State.Loaded.TheObjects.Get(n), n, 0, 0);
    b.Init(State.Loaded.TheObjects.Get(n), n, 0, 0);
    // Both instances lie in the same place, so only the rules for self and for destroyed instances
    // can make these answers false.
    EXPECT_FALSE(a.Overlaps(a));
    b.MarkDestroyed();
    EXPECT_FALSE(a.Overlaps(b));
    EXPECT_FALSE(b.Overlaps(a));
    EXPECT_FALSE(b.ContainsPoint(5, 5));

    // A sprite without a visible pixel: left beyond right, top beyond bottom.
    CInstance empty;
    empty.Init(State.Loaded.TheObjects.Get(n), n, 0, 0);
    // These numbers would slip through a plain edge comparison: the left side 31 is not beyond the
    // other box's right side 31, and that box's left side 0 is not beyond this right side 0.
    // Overlaps therefore has to refuse an empty box as such, whichever side it is on.
    empty.BBLeft = empty.BBTop = 31;
    empty.BBRight = empty.BBBottom = 0;
    EXPECT_FALSE(empty.Overlaps(a));
    EXPECT_FALSE(a.Overlaps(empty));
    for (double p : {0.0, 15.0, 31.0}) EXPECT_FALSE(empty.ContainsPoint(p, p));
}

TEST_F(InstanceTest, ContainsPointOnEdges) {
    int32_t n = AddBoxObject(32);
    CInstance a;
    a.Init(State.Loaded.TheObjects.Get(n), n, 10, 20);
    struct Case {
        double x, y;
        bool inside;
    };
    // The box runs from 10 to 10 + 31 = 41 across and from 20 to 20 + 31 = 51 down, edges
    // included. A hundredth of a pixel outside already misses.
    const Case cases[] = {
        {10, 20, true},     {41, 51, true},     {41, 20, true},
        {10, 51, true},     {9.99, 20, false},  {41.01, 20, false},
        {10, 19.99, false}, {10, 51.01, false}, {25.5, 35.5, true},
    };
    for (const Case& c : cases) EXPECT_EQ(a.ContainsPoint(c.x, c.y), c.inside) << c.x << "," << c.y;
}

// The end of a step: what is destroyed leaves (marked or only flagged), and each instance
// kept is a step older.
TEST_F(InstanceTest, FinishStepRemovesTheDestroyedAndAgesTheRest) {
    int32_t n = AddBoxObject(32);
    // Ages 10, 20, 30 and 40 tell the instances apart, so 21 and 41 at the end show both who
    // stayed and that each aged by exactly one step.
    for (int i = 1; i <= 4; ++i) AddInstance(n, i, 0).StepCount = 10 * i;
    State.Room.TheInstances.Get(1).MarkDestroyed();
    State.Room.TheInstances.Get(3).Destroyed = true;
    State.Room.TheInstances.FinishStep();
    ASSERT_EQ(State.Room.TheInstances.Count, 2);
    EXPECT_EQ(State.Room.TheInstances.Get(1).StepCount, 21);
    EXPECT_EQ(State.Room.TheInstances.Get(2).StepCount, 41);
    EXPECT_EQ(State.Room.TheInstances.LiveCount(n), 2);
}

TEST_F(InstanceTest, RemoveDestroyedKeepsOrder) {
    int32_t n = AddBoxObject(32);
    for (int i = 1; i <= 5; ++i) AddInstance(n, i, 0);
    State.Room.TheInstances.Get(2).MarkDestroyed();
    State.Room.TheInstances.Get(4).MarkDestroyed();
    State.Room.TheInstances.RemoveDestroyed();
    ASSERT_EQ(State.Room.TheInstances.Count, 3);
    // The kept instances close up to places 1 to 3 in their old order, so an instance's place in
    // the list can change when others are removed.
    EXPECT_EQ(State.Room.TheInstances.Get(1).X, 1);
    EXPECT_EQ(State.Room.TheInstances.Get(2).X, 3);
    EXPECT_EQ(State.Room.TheInstances.Get(3).X, 5);
    // Removing leaves the room for later instances in place; Clear, in contrast, brings the
    // capacity back to 0.
    EXPECT_EQ(State.Room.TheInstances.Capacity(), 100);

    for (int i = 1; i <= 3; ++i) State.Room.TheInstances.Get(i).MarkDestroyed();
    State.Room.TheInstances.RemoveDestroyed();
    EXPECT_EQ(State.Room.TheInstances.Count, 0);
}

TEST_F(InstanceTest, ListGrowsByHundredAndClears) {
    int32_t n = AddBoxObject(32);
    EXPECT_EQ(State.Room.TheInstances.Capacity(), 0);
    CInstance& first = AddInstance(n, 1, 2);
    EXPECT_EQ(State.Room.TheInstances.Count, 1);
    EXPECT_EQ(State.Room.TheInstances.Capacity(), 100);
    EXPECT_EQ(&State.Room.TheInstances.Get(1), &first);
    for (int i = 2; i <= 100; ++i) AddInstance(n, i, 0);
    EXPECT_EQ(State.Room.TheInstances.Capacity(), 100);
    // The hundred places are full, so instance 101 is the first to make the list grow again, from
    // 100 to 200.
    CInstance& last = AddInstance(n, 101, 0);
    EXPECT_EQ(State.Room.TheInstances.Count, 101);
    EXPECT_EQ(State.Room.TheInstances.Capacity(), 200);
    // Growing must not move the instances themselves: events hold on to them.
    EXPECT_EQ(&State.Room.TheInstances.Get(1), &first);
    EXPECT_EQ(first.Y, 2);
    EXPECT_EQ(&State.Room.TheInstances.Get(101), &last);
    State.Room.TheInstances.Clear();
    EXPECT_EQ(State.Room.TheInstances.Count, 0);
    EXPECT_EQ(State.Room.TheInstances.Capacity(), 0);
}

// The live counts follow every way an instance comes, goes or changes its object, even when
// it is marked destroyed by its flag alone (counted out when it leaves the list).
TEST_F(InstanceTest, LiveCountsFollowAddsDestroysChangesAndRemovals) {
    int32_t a = AddBoxObject(32), b = AddBoxObject(16);
    CInstanceList& list = State.Room.TheInstances;
    // The pair holds the live count of a first and of b second.
    auto counts = [&] { return std::make_pair(list.LiveCount(a), list.LiveCount(b)); };
    for (int i = 0; i < 4; ++i) AddInstance(a, i, 0);
    AddInstance(b, 0, 0);
    EXPECT_EQ(counts(), std::make_pair(4, 1));
    list.Get(1).MarkDestroyed();
    list.Get(1).MarkDestroyed();
    EXPECT_EQ(counts(), std::make_pair(3, 1)) << "destroyed twice, counted out once";
    // A live instance that changes its object moves from one count to the other: 3 and 1 become 2
    // and 2.
    list.Get(2).SetObject(State.Loaded.TheObjects.Get(b), b);
    EXPECT_EQ(counts(), std::make_pair(2, 2));
    list.Get(1).SetObject(State.Loaded.TheObjects.Get(b), b);
    EXPECT_EQ(counts(), std::make_pair(2, 2)) << "a destroyed instance changes no count";
    list.Get(3).Destroyed = true;
    // Instances 1 and 3 leave here. Instance 1 was counted out when it was marked and must not be
    // counted out again; instance 3 had only its flag set, so the count of a drops from 2 to 1
    // now.
    list.RemoveDestroyed();
    EXPECT_EQ(counts(), std::make_pair(1, 2));
    EXPECT_EQ(list.LiveCount(0), 0);
    EXPECT_EQ(list.LiveCount(-1), 0);
    EXPECT_EQ(list.LiveCount(99), 0);
    // A list moved into a new room keeps counting its instances.
    CInstanceList moved = std::move(list);
    // After the removal the list holds one instance of b, one of a and one of b, so place 2 is the
    // last live a. Marking it must reach the counts of the new list, not those of the list it was
    // moved from.
    moved.Get(2).MarkDestroyed();
    EXPECT_EQ(moved.LiveCount(a), 0);
    moved.Clear();
    EXPECT_EQ(moved.LiveCount(b), 0);
}

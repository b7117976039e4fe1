// Action execution: questions, blocks and skips, whom actions apply to, and each kind.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "game/Instance.h"
#include "runtime/ActionRunner.h"
#include "support/GameFixture.h"
#include "support/WorldBuilder.h"

namespace {

class EventUnitTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        State.Play.Running = true;
        Obj = AddBoxObject(32);
        Other = AddBoxObject(32);
        Self = &AddInstance(Obj, 100, 100);
    }

    // Runs one list with Self as self and other.
    void Run(const std::vector<ActionSpec>& specs) { Run(*Self, *Self, specs); }
    void Run(CInstance& self, CInstance& other, const std::vector<ActionSpec>& specs) {
        CActionList list;
        SetActions(list, specs);
        RunActionList(self, other, list);
    }
    bool Test(const ActionSpec& action) {
        CActionList list;
        SetActions(list, {action});
        return TestAction(*Self, *Self, list.Get(1));
    }

    int32_t Obj = 0;
    int32_t Other = 0;
    CInstance* Self = nullptr;
};

// One letter per action: A B C D add 1 2 4 8 to hspeed, T and F are questions that hold
// and fail, [ and ] open and close a block, X exits.
std::vector<ActionSpec> Script(const std::string& letters) {
    std::vector<ActionSpec> specs;
    for (char c : letters) {
        switch (c) {
            case 'A':
                specs.push_back({111, -1, 1, "1"});
                break;
            case 'B':
                specs.push_back({111, -1, 1, "2"});
                break;
            case 'C':
                specs.push_back({111, -1, 1, "4"});
                break;
            case 'D':
                specs.push_back({111, -1, 1, "8"});
                break;
            case 'T':
                specs.push_back({801, -1, 0, "1"});
                break;
            case 'F':
                specs.push_back({801, -1, 0, "0"});
                break;
            case 'M':
                specs.push_back({713});
                break;  // holds: no button
            case 'N':
                specs.push_back({711});
                break;  // fails: no button
            case '[':
                specs.push_back({901});
                break;
            case ']':
                specs.push_back({902});
                break;
            case 'X':
                specs.push_back({601});
                break;
            default:
                break;
        }
    }
    return specs;
}

TEST_F(EventUnitTest, QuestionsGovernTheNextActionOrBlock) {
    const std::pair<const char*, int> cases[] = {
        {"", 0},
        {"X A", 0},
        {"A X B", 1},
        {"F A B", 2},
        {"T A B", 3},
        {"F [ A B ] C", 4},
        {"T [ A B ] C", 7},
        {"F F A B", 2},
        {"T F A B", 2},
        {"F T A B", 2},
        {"T T A B", 3},
        {"N M A B", 2},  // self-only questions chain the same way
        {"A F", 1},
        {"A F B", 1},
        {"A F [ B", 1},
        {"F [ A B", 0},
        {"F [ A [ B ] C ] D", 8},
        {"F [ A ] ] B", 2},
        {"F X A", 1},
        {"F A X B", 0},
        {"[ A ] X B", 1},
        {"T X A", 0},
    };
    for (const auto& [letters, sum] : cases) {
        Self->HSpeed = 0;
        Run(Script(letters));
        EXPECT_EQ(Self->HSpeed, sum) << letters;
    }
}

TEST_F(EventUnitTest, SkipFromPositions) {
    CActionList list;
    SetActions(list, Script("F [ A [ B ] ] C F F"));
    EXPECT_EQ(SkipFrom(list, 2), 8);  // the whole outer block
    EXPECT_EQ(SkipFrom(list, 3), 4);  // a plain action
    EXPECT_EQ(SkipFrom(list, 7), 8);  // a stray block end is one action
    EXPECT_EQ(SkipFrom(list, 8), 9);
    EXPECT_EQ(SkipFrom(list, 9), 11);  // questions at the end govern the rest
    EXPECT_EQ(SkipFrom(list, 10), 11);
    EXPECT_EQ(SkipFrom(list, 11), 11);
}

TEST_F(EventUnitTest, InactiveSelfRunsNothingButMayStopItselfMidList) {
    Self->Active = false;
    Self->HSpeed = 0;
    Run(Script("A"));
    EXPECT_EQ(Self->HSpeed, 0);

    Self->Active = true;
    Run({{811, -1, 0, "active := 0"}, {111, -1, 0, "5"}});
    EXPECT_FALSE(Self->Active);
    EXPECT_EQ(Self->HSpeed, 5);
}

TEST_F(EventUnitTest, CommandAppliedToOtherSwapsRoles) {
    CInstance& other = AddInstance(Other, 300, 40);
    // Evaluated with other as self: x is other's.
    Run(*Self, other, {{104, -2, 0, "x + 1", "y"}});
    EXPECT_EQ(other.X, 301);
    EXPECT_EQ(other.Y, 40);
    EXPECT_EQ(Self->X, 100);
    // Relative to the instance acted on.
    Run(*Self, other, {{111, -2, 1, "3"}});
    EXPECT_EQ(other.HSpeed, 11);
    EXPECT_EQ(Self->HSpeed, 8);
}

TEST_F(EventUnitTest, CommandAppliedToObjectActsOnEachLiveInstance) {
    CInstance& a = AddInstance(Other, 10, 1);
    CInstance& b = AddInstance(Other, 20, 2);
    CInstance& gone = AddInstance(Other, 30, 3);
    gone.MarkDestroyed();
    // Each instance is its own self: relative x from its own position, expression "x" too.
    Run({{104, Other, 1, "x", "1"}});
    EXPECT_EQ(a.X, 20);
    EXPECT_EQ(a.Y, 2);
    EXPECT_EQ(b.X, 40);
    EXPECT_EQ(b.Y, 3);
    EXPECT_EQ(gone.X, 30);
    EXPECT_EQ(Self->X, 100);
    // The running instance itself when it is of the object.
    Self->HDir = 1;
    Run({{102, Obj}});
    EXPECT_EQ(Self->HDir, -1);
    // An object with no live instance: nothing happens.
    Run({{102, 77}});
    EXPECT_EQ(Self->HDir, -1);
}

TEST_F(EventUnitTest, SelfOnlyKindsIgnoreAppliesTo) {
    AddInstance(Other, 0, 0);
    AddInstance(Other, 0, 0);
    Run({{421, Other, 1, "1"}});
    EXPECT_EQ(State.Play.Score, 1);
    Run({{421, -2, 1, "1"}});
    EXPECT_EQ(State.Play.Score, 2);
    // Question 702 counts self's object for self even when asked for object Other.
    Self->HSpeed = 0;
    Run({{702, Other, 0, "1", "", -1}, {111, -1, 1, "1"}});
    EXPECT_EQ(Self->HSpeed, 1);
}

TEST_F(EventUnitTest, QuestionsWithTarget) {
    CInstance& other = AddInstance(Other, 50, 0);
    struct Case {
        int32_t appliesTo;
        const char* expr;
        bool holds;
    };
    AddInstance(Other, 5, 0);
    const Case cases[] = {
        {-1, "x = 100", true},    {-2, "x = 50", true},    // evaluated with other as self
        {-2, "x = 100", false},   {Other, "x > 1", true},  // every instance holds
        {Other, "x > 10", false},                          // one of them fails
        {Other, "x < 10", false}, {77, "0", true},         // no instance at all holds
    };
    for (const Case& c : cases) {
        Self->HSpeed = 0;
        Run(*Self, other, {{801, c.appliesTo, 0, c.expr}, {111, -1, 0, "1"}});
        EXPECT_EQ(Self->HSpeed == 1, c.holds) << c.appliesTo << " " << c.expr;
    }
}

TEST_F(EventUnitTest, ExpressionTestRoundsToNearest) {
    const std::pair<const char*, bool> cases[] = {
        {"0.5", false}, {"0.6", true}, {"1.5", true}, {"-3", false}, {"2.5", true}, {"0", false},
    };
    for (const auto& [expr, holds] : cases) EXPECT_EQ(Test({801, -1, 0, expr}), holds) << expr;
}

TEST_F(EventUnitTest, MouseQuestions) {
    struct Case {
        int32_t button;
        bool left, right, none;
    };
    const Case cases[] = {{0, false, false, true},
                          {1, true, false, false},
                          {2, false, true, false},
                          {3, false, false, false}};
    for (const Case& c : cases) {
        State.Input.MouseButton = c.button;
        EXPECT_EQ(Test({711}), c.left) << c.button;
        EXPECT_EQ(Test({712}), c.right) << c.button;
        EXPECT_EQ(Test({713}), c.none) << c.button;
    }
}

TEST_F(EventUnitTest, PositionQuestions) {
    CInstance& wall = AddInstance(Other, 200, 100);
    // 701: no solid instance at the place.
    EXPECT_TRUE(Test({701, -1, 0, "100", "100"}));
    EXPECT_FALSE(Test({701, -1, 1, "70", "0"}));  // relative: 170 meets the wall at 200
    wall.Solid = false;
    EXPECT_TRUE(Test({701, -1, 1, "70", "0"}));
    // 703: meeting an instance of the object there.
    EXPECT_TRUE(Test({703, -1, 0, "169", "100", Other}));
    EXPECT_FALSE(Test({703, -1, 0, "168", "100", Other}));
    EXPECT_FALSE(Test({703, -1, 0, "169", "100", Obj}));
    EXPECT_EQ(Self->X, 100);
    EXPECT_EQ(Self->Y, 100);
    // 702: count equals the value exactly.
    EXPECT_TRUE(Test({702, -1, 0, "1", "", Other}));
    EXPECT_FALSE(Test({702, -1, 0, "1.5", "", Other}));
    EXPECT_TRUE(Test({702, -1, 0, "1", "", -1}));
    EXPECT_TRUE(Test({702, -1, 0, "0", "", 9}));
}

TEST_F(EventUnitTest, QuestionDialog) {
    Answers({"yes", "no"});
    EXPECT_TRUE(Test({721, -1, 0, "Sure?#Really?"}));
    EXPECT_FALSE(Test({721, -1, 0, "Again?"}));
    ASSERT_EQ(Dialogs->Log.size(), 2u);
    EXPECT_EQ(Dialogs->Log[0], "question\tSure?\\nReally?");
}

TEST_F(EventUnitTest, RandomDirection) {
    struct Case {
        const char* choices;
        double hdir, vdir;
    };
    const Case cases[] = {
        {"100000000", -1, 1},    {"010000000", 0, 1}, {"001000000", 1, 1},   {"000100000", -1, 0},
        {"000010000", 0, 0},     {"000001000", 1, 0}, {"000000100", -1, -1}, {"000000010", 0, -1},
        {"000000001", 1, -1},    {"001", 1, 1},  // missing characters are not chosen
        {"0000100001111", 0, 0},                 // only the first nine count
    };
    for (const Case& c : cases) {
        Self->HDir = Self->VDir = 7;
        Run({{101, -1, 0, c.choices}});
        EXPECT_EQ(Self->HDir, c.hdir) << c.choices;
        EXPECT_EQ(Self->VDir, c.vdir) << c.choices;
    }
    for (const char* none : {"", "000000000", "0000000001", "xyz"}) {
        Self->HDir = Self->VDir = 7;
        Run({{101, -1, 0, none}});
        EXPECT_EQ(Self->HDir, 7) << none;
        EXPECT_EQ(Self->VDir, 7) << none;
    }
    // Two choices: both come up, nothing else does.
    std::set<std::pair<double, double>> seen;
    for (int i = 0; i < 60; ++i) {
        Run({{101, -1, 0, "100000001"}});
        seen.insert({Self->HDir, Self->VDir});
    }
    EXPECT_EQ(seen, (std::set<std::pair<double, double>>{{-1, 1}, {1, -1}}));
}

TEST_F(EventUnitTest, MotionKinds) {
    Self->HDir = 1;
    Self->VDir = -1;
    Run({{102}, {103}});
    EXPECT_EQ(Self->HDir, -1);
    EXPECT_EQ(Self->VDir, 1);

    // Both values are computed before either is set.
    Self->X = 1;
    Self->Y = 2;
    Run({{104, -1, 0, "y", "x"}});
    EXPECT_EQ(Self->X, 2);
    EXPECT_EQ(Self->Y, 1);
    Run({{104, -1, 1, "10", "-4"}});
    EXPECT_EQ(Self->X, 12);
    EXPECT_EQ(Self->Y, -3);
    EXPECT_EQ(Self->PrevX, 100);

    Run({{111, -1, 0, "3.5"}, {112, -1, 0, "-2"}});
    EXPECT_EQ(Self->HSpeed, 3.5);
    EXPECT_EQ(Self->VSpeed, -2);
    Run({{111, -1, 1, "1"}, {112, -1, 1, "1"}});
    EXPECT_EQ(Self->HSpeed, 4.5);
    EXPECT_EQ(Self->VSpeed, -1);

    State.Room.CellSize = 16;
    State.Room.RoomWidth = 4;
    State.Room.RoomHeight = 3;
    Run({{105}});
    EXPECT_EQ(static_cast<int>(Self->X) % 16, 0);
    EXPECT_EQ(static_cast<int>(Self->Y) % 16, 0);
    EXPECT_LT(Self->X, 64);
    EXPECT_LT(Self->Y, 48);
}

TEST_F(EventUnitTest, AlarmRule) {
    struct Case {
        int32_t before;
        int32_t relative;
        const char* value;
        int32_t after;
    };
    const Case cases[] = {
        {-1, 1, "5", 5},                     // a relative setting of a switched-off alarm sets it
        {0, 1, "5", 5},                      // 0 counts as set for adding
        {3, 1, "5", 8},   {3, 2, "5", 8},    // any non-zero flag adds
        {3, 0, "5", 5},   {3, 0, "2.5", 2},  // nearest, ties to even
        {3, 0, "3.5", 4}, {3, 1, "-4", -1},
    };
    for (const Case& c : cases) {
        Self->Alarm = c.before;
        Run({{201, -1, c.relative, c.value}});
        EXPECT_EQ(Self->Alarm, c.after) << c.before << " " << c.relative << " " << c.value;
    }
}

TEST_F(EventUnitTest, InstanceKinds) {
    // 311: create at a position relative to self, of self's object.
    Run({{311, -1, 1, "8", "-8", -1}});
    ASSERT_EQ(State.Room.TheInstances.Count, 2);
    CInstance& made = State.Room.TheInstances.Get(2);
    EXPECT_EQ(made.ObjectNumber, Obj);
    EXPECT_EQ(made.X, 108);
    EXPECT_EQ(made.Y, 92);

    // 313 on other: its destroy and create events run with it as self.
    SetActions(State.Loaded.TheObjects.Get(Obj).DestroyEvent(), {{111, -1, 0, "77"}});
    SetActions(State.Loaded.TheObjects.Get(Other).CreateEvent(), {{112, -1, 0, "66"}});
    Run(*Self, made, {{313, -2, 0, "", "", Other}});
    EXPECT_EQ(made.ObjectNumber, Other);
    EXPECT_EQ(made.HSpeed, 77);
    EXPECT_EQ(made.VSpeed, 66);
    EXPECT_EQ(Self->ObjectNumber, Obj);
    EXPECT_EQ(Self->HSpeed, 8);

    // 321: everything at the point, self included.
    Run({{321, -1, 1, "5", "5"}});
    EXPECT_TRUE(Self->Destroyed);
    EXPECT_FALSE(made.Destroyed);

    // 312: self's destroy event, then marked.
    made.HSpeed = 0;
    SetActions(State.Loaded.TheObjects.Get(Other).DestroyEvent(), {{111, -1, 0, "9"}});
    Run(made, made, {{312}});
    EXPECT_TRUE(made.Destroyed);
    EXPECT_EQ(made.HSpeed, 9);
}

TEST_F(EventUnitTest, GameKinds) {
    State.Loaded.TheRooms.Items.resize(3);
    State.Room.CurrentRoom = 1;
    Run({{501, -1, 1, "1"}});
    EXPECT_EQ(State.Room.NextRoom, 2);
    Run({{501, -1, 0, "3"}});
    EXPECT_EQ(State.Room.NextRoom, 3);
    Run({{511}});
    EXPECT_EQ(State.Room.NextRoom, -1);

    Run({{421, -1, 0, "10.5"}});
    EXPECT_EQ(State.Play.Score, 10);
    Run({{421, -1, 1, "5"}});
    EXPECT_EQ(State.Play.Score, 15);

    Run({{521, -1, 0, "250"}});
    EXPECT_EQ(Clock.Sleeps, std::vector<int32_t>{250});

    Run({{811, -1, 0, "{x := 7#y := x + 1}"}});
    EXPECT_EQ(Self->X, 7);
    EXPECT_EQ(Self->Y, 8);

    // Kinds without a meaning do nothing, for any target.
    Self->X = 0;
    Run({{999, -1, 1, "x := 1"}, {0}, {602, -2}});
    EXPECT_EQ(Self->X, 0);
}

// A relative score is the sum rounded as every script number is: whole numbers add as
// wrapped integers, the rest round the sum (ties to even), run after run of the same action.
TEST_F(EventUnitTest, RelativeScoresRoundTheSum) {
    struct Case {
        int32_t Score;
        std::string Add;
        int32_t Expected;
    };
    const Case cases[] = {
        {15, "1", 16},
        {15, "-16", -1},
        {0, "0.5", 0},
        {1, "0.5", 2},
        {1, "-1.5", 0},
        {2147483647, "1", INT32_MIN},
        {-2147483647 - 1, "-1", INT32_MAX},
        {5, "2147483648", -2147483643},
        {0, "4294967301", 5},
        {3, "-0.5", 2},
        {7, "1/2", 8},
        {7, "score", 14},
    };
    for (const Case& c : cases) {
        CActionList list;
        SetActions(list, {{421, -1, 1, c.Add}});
        for (int run = 0; run < 2; ++run) {
            State.Play.Score = c.Score;
            RunActionList(*Self, *Self, list);
            EXPECT_EQ(State.Play.Score, c.Expected) << c.Score << " + " << c.Add << ", run " << run;
        }
    }
}

TEST_F(EventUnitTest, DialogKinds) {
    UseFolder();
    State.Play.Score = 42;
    Run({{411, -1, 0, "Well done!#Next level"}, {431}});
    ASSERT_EQ(Dialogs->Log.size(), 2u);
    EXPECT_EQ(Dialogs->Log[0], "message\tWell done!\\nNext level");
    EXPECT_EQ(Dialogs->Log[1], "highscore\t42");
}

TEST_F(EventUnitTest, SoundKindTakesADecimalText) {
    auto sound = std::make_unique<CSound>();
    sound->Exists = true;
    State.Loaded.TheSounds.Items.push_back(std::move(sound));
    // "1 + 1" would be sound 2 as an expression; as a number it is not one.
    Run({{401, -1, 0, "0"}, {401, -1, 0, " 1"}, {401, -1, 0, "2"}, {401, -1, 0, "1 + 1"}});
    ASSERT_EQ(Dialogs->Log.size(), 2u);
    EXPECT_EQ(Dialogs->Log[0], "error\tERROR: Trying to play non-existing sound: 2");
    EXPECT_EQ(Dialogs->Log[1], "error\tERROR: Trying to play non-existing sound: 1 + 1");
}

}  // namespace

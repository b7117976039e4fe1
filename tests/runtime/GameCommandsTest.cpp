// The game commands: instances made, destroyed, changed and tested, rooms, sounds, dialogs.
#include <gtest/gtest.h>

#include <deque>
#include <utility>

#include "game/Instance.h"
#include "runtime/ActionRunner.h"
#include "runtime/GameCommands.h"
#include "script/Interpreter.h"
#include "support/GameFixture.h"
#include "support/WorldBuilder.h"

namespace {

// Records what the commands hand to the dialogs, with the caption, and answers from a queue.
class RecordingDialogs : public IDialogs {
public:
    // Value keeps the preset text an input dialog was offered, not the answer it gave. Errors and
    // questions leave Caption empty, as the interface passes none for them.
    struct Call {
        std::string Kind, Caption, Text, Value;
    };
    std::vector<Call> Calls;
    std::deque<std::pair<bool, std::string>> Inputs;  // OK?, text typed
    bool QuestionAnswer = false;

    void Message(const std::string& text, const std::string& caption) override {
        Calls.push_back({"message", caption, text, ""});
    }
    bool ErrorReport(const std::string& text, bool) override {
        Calls.push_back({"error", "", text, ""});
        return false;
    }
    bool Question(const std::string& text) override {
        Calls.push_back({"question", "", text, ""});
        return QuestionAnswer;
    }
    // The preset is recorded before it is overwritten, so a test can check which default the
    // command offered. A cancelled dialog leaves value alone even when a text was typed. Queue one
    // answer for each call: front() on an empty deque is undefined.
    bool Input(const std::string& caption, const std::string& prompt, std::string& value) override {
        Calls.push_back({"input", caption, prompt, value});
        auto [ok, typed] = Inputs.front();
        Inputs.pop_front();
        if (ok) value = typed;
        return ok;
    }
    void HighScores(HighScoreTable&, int32_t, std::string&) override {}
};

// Each test starts with Self, a 32-pixel box at (64, 64) covering 64..95 both ways, with hspeed 8;
// the expected numbers below build on these. In the commands -1 stands for self, -2 for other, and
// a positive number for an object.
class GameCommandsTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // GameStart is not run here, so the flag is set by hand. PlayGameSound, for one, reports
        // nothing while it is false.
        State.Play.Running = true;
        A = AddBoxObject(32);
        B = AddBoxObject(16);
        Self = &AddInstance(A, 64, 64);
    }
    // What the dialogs showed, one entry per dialog.
    const std::vector<std::string>& Shown() const { return Dialogs->Log; }
    // Returns a reference into the loaded object, so actions set by a test also apply to Self,
    // which SetUp has already made.
    CActionList& Events(int32_t object, int32_t slot) {
        return State.Loaded.TheObjects.Get(object).GetEvent(slot);
    }

    int32_t A = 0;
    int32_t B = 0;
    // Points at the instance held by the room's list. A test that replaces the game state has to
    // fetch it again.
    CInstance* Self = nullptr;
};

TEST_F(GameCommandsTest, DestroyRunsTheEventWhileStillAliveThenMarks) {
    // Adds 1, then 10 more only while the instance is still counted.
    SetActions(Events(A, evDestroy),
               {{111, -1, 1, "1"}, {702, -1, 0, "1", "", -1}, {111, -1, 1, "10"}});
    // The count question inside the event still finds the instance, so both additions apply: 8 + 1
    // + 10 = 19. Marking it before the event would give 9.
    DestroyInstances(*Self, *Self, -1);
    EXPECT_TRUE(Self->Destroyed);
    EXPECT_EQ(Self->HSpeed, 19);
    EXPECT_EQ(CountInstances(*Self, *Self, A), 0);
    EXPECT_TRUE(NothingAt(70, 70));
    // Not refused twice: the event runs again, now seeing it gone.
    DestroyInstances(*Self, *Self, -1);
    // The question now counts 0 instances, so only the first action adds: 19 + 1 = 20.
    EXPECT_EQ(Self->HSpeed, 20);
    // Destroying only marks. The instance stays in the list, and references to it stay usable,
    // until this call takes it out.
    State.Room.TheInstances.RemoveDestroyed();
    EXPECT_EQ(State.Room.TheInstances.Count, 0);
}

TEST_F(GameCommandsTest, DestroyByWhich) {
    CInstance& other = AddInstance(B, 0, 0);
    CInstance& b2 = AddInstance(B, 200, 0);
    CInstance& a2 = AddInstance(A, 300, 0);
    // For destroying, -2 means the one other instance, not its whole object: b2 is also a B and
    // survives.
    DestroyInstances(*Self, other, -2);
    EXPECT_TRUE(other.Destroyed);
    EXPECT_FALSE(b2.Destroyed);
    // Neither 0 nor the unused number 9 matches an object, so both calls pass without touching the
    // instances that are left.
    DestroyInstances(*Self, other, 0);  // chooses no instance
    DestroyInstances(*Self, other, 9);
    EXPECT_FALSE(Self->Destroyed);
    EXPECT_FALSE(a2.Destroyed);
    DestroyInstances(*Self, other, A);
    EXPECT_TRUE(Self->Destroyed);
    EXPECT_TRUE(a2.Destroyed);
    EXPECT_FALSE(b2.Destroyed);
}

// The list is Self, B, B; each destroy event appends a new B, giving five entries. Following the
// list as it grows would destroy the replacements too, and each of those would append another,
// without end.
TEST_F(GameCommandsTest, DestroyedObjectsReplacementIsNotDestroyedByTheSameCall) {
    SetActions(Events(B, evDestroy), {{311, -1, 0, "500", "500", -1}});
    AddInstance(B, 0, 0);
    AddInstance(B, 100, 0);
    DestroyInstances(*Self, *Self, B);
    ASSERT_EQ(State.Room.TheInstances.Count, 5);
    EXPECT_TRUE(State.Room.TheInstances.Get(2).Destroyed);
    EXPECT_TRUE(State.Room.TheInstances.Get(3).Destroyed);
    EXPECT_FALSE(State.Room.TheInstances.Get(4).Destroyed);
    EXPECT_FALSE(State.Room.TheInstances.Get(5).Destroyed);
    // The two marked ones are no longer counted, so the 2 found here are the replacements.
    EXPECT_EQ(CountInstances(*Self, *Self, B), 2);
}

// Boxes include their last pixel: a 16-pixel box at 96 ends at 111, and 112 is outside it.
TEST_F(GameCommandsTest, DestroyAtCoversClosedBoxesSelfIncluded) {
    CInstance& right = AddInstance(B, 96, 64);  // 96..111
    CInstance& below = AddInstance(B, 64, 96);
    // Self covers 64..95: the point (95, 64) lies on its right edge, not in its neighbours.
    DestroyAt(95, 64);
    EXPECT_TRUE(Self->Destroyed);
    EXPECT_FALSE(right.Destroyed);
    EXPECT_FALSE(below.Destroyed);
    // This point has the last column of one neighbour and the last row of the other, but lies in
    // neither box, so both coordinates have to match the same instance.
    DestroyAt(111, 111);
    EXPECT_FALSE(right.Destroyed);
    DestroyAt(111, 79);
    EXPECT_TRUE(right.Destroyed);
}

TEST_F(GameCommandsTest, ChangeRunsOldDestroyThenNewCreateAndKeepsTheRest) {
    // hspeed 12 only in this order: destroy sets 1, create makes it 1 * 10 + 2.
    SetActions(Events(A, evDestroy), {{111, -1, 0, "1"}});
    // The reverse order would compute 8 * 10 + 2 = 82 in the create event and then end at 1 when
    // the destroy event sets hspeed.
    SetActions(Events(B, evCreate), {{111, -1, 0, "hspeed * 10 + 2"}});
    // Box objects are solid by default, so a flag that turns false must have been taken from the
    // new object.
    State.Loaded.TheObjects.Get(B).Solid = false;
    Self->StepCount = 9;
    Self->Visible = false;
    Self->HDir = -1;
    Self->Alarm = 4;
    Self->Variables.SetValue("kept", RValue{kindNumber, 3, ""});
    ChangeInstances(*Self, *Self, -1, B);
    EXPECT_EQ(Self->HSpeed, 12);
    EXPECT_EQ(Self->ObjectNumber, B);
    EXPECT_EQ(Self->ObjectDef, &State.Loaded.TheObjects.Get(B));
    EXPECT_FALSE(Self->Solid);
    // The bounding box follows the new 16-pixel picture, so its last column and row are 15.
    EXPECT_EQ(Self->BBRight, 15);
    EXPECT_EQ(Self->BBBottom, 15);
    EXPECT_EQ(Self->W, 32);  // the size taken at creation stays
    EXPECT_EQ(Self->H, 32);
    // The step count starts over at 0, while visibility, position, direction, alarm and variables
    // belong to the instance and survive the change.
    EXPECT_EQ(Self->StepCount, 0);
    EXPECT_FALSE(Self->Visible);
    EXPECT_EQ(Self->X, 64);
    EXPECT_EQ(Self->HDir, -1);
    EXPECT_EQ(Self->Alarm, 4);
    EXPECT_EQ(Self->Variables.Count(), 1);
}

TEST_F(GameCommandsTest, ChangeEventsFollowActiveFlags) {
    SetActions(Events(A, evDestroy), {{111, -1, 1, "1"}});
    SetActions(Events(B, evCreate), {{111, -1, 1, "10"}});
    struct Case {
        bool wasActive, newActive;
        double hspeed;
    };
    // From hspeed 8, an active old instance adds 1 in its destroy event and an active new object
    // adds 10 in its create event: 8 + 1 + 10 = 19, 8 + 10 = 18, 8 + 1 = 9, or 8 when neither
    // runs.
    const Case cases[] = {{true, true, 19}, {false, true, 18}, {true, false, 9}, {false, false, 8}};
    for (const Case& c : cases) {
        // A changed instance stays a B, so each case needs a fresh A that starts from hspeed 8.
        CInstance& inst = AddInstance(A, 0, 0);
        inst.Active = c.wasActive;
        // The flag is set on the object, not on the instance: the change copies it over, as the
        // last check of the loop shows.
        State.Loaded.TheObjects.Get(B).Active = c.newActive;
        ChangeInstance(inst, B);
        EXPECT_EQ(inst.HSpeed, c.hspeed) << c.wasActive << c.newActive;
        EXPECT_EQ(inst.Active, c.newActive);
    }
}

// Both the choice of instances and the new object accept -2. As a choice it is the other instance;
// as the new object it is whatever object other has at the time of the call.
TEST_F(GameCommandsTest, ChangeByWhichAndAtAPoint) {
    CInstance& other = AddInstance(B, 0, 0);
    CInstance& a2 = AddInstance(A, 200, 0);
    ChangeInstances(*Self, other, A, -2);  // every A into other's object
    EXPECT_EQ(Self->ObjectNumber, B);
    EXPECT_EQ(a2.ObjectNumber, B);
    ChangeInstances(*Self, other, -2, A);
    EXPECT_EQ(other.ObjectNumber, A);
    EXPECT_EQ(Self->ObjectNumber, B);
    // Self is now a 16-pixel B at (64, 64): (79, 79) is its corner.
    ChangeAt(*Self, other, -2, 79, 79);
    EXPECT_EQ(Self->ObjectNumber, A);
    EXPECT_EQ(a2.ObjectNumber, B);
}

TEST_F(GameCommandsTest, CreateRunsTheCreateEventAtOnce) {
    SetActions(Events(A, evCreate), {{811, -1, 0, "global.made := x"}});
    CTokenList code;
    // The second statement reads the global that the create event writes. It gets 10.5 only if the
    // event has finished before create returns; a postponed event would leave nothing to read.
    const std::string text = "{create(10.5, 20, -1) hspeed := global.made}";
    code.Scan(text);
    RunCode(*Self, *Self, code, text);
    ASSERT_EQ(State.Room.TheInstances.Count, 2);
    CInstance& made = State.Room.TheInstances.Get(2);
    EXPECT_EQ(made.ObjectNumber, A);
    EXPECT_EQ(made.X, 10.5);
    EXPECT_EQ(made.Y, 20);
    EXPECT_EQ(Self->HSpeed, 10.5);
    EXPECT_TRUE(Shown().empty());

    // Here -2 gives the new instance the object of made, which is A. New instances go to the end
    // of the list, so this one is number 3.
    CreateInstance(*Self, made, -2, 1, 2);
    EXPECT_EQ(State.Room.TheInstances.Get(3).ObjectNumber, A);
    CreateInstance(*Self, made, B, 3, 4);
    EXPECT_EQ(State.Room.TheInstances.Get(4).ObjectNumber, B);
}

// The object number is checked before any event runs. The destroy event would set hspeed to 1, so
// the 8 at the end proves that it did not start.
TEST_F(GameCommandsTest, UnknownObjectIsReportedAndNothingHappens) {
    SetActions(Events(A, evDestroy), {{111, -1, 0, "1"}});
    CreateInstance(*Self, *Self, 7, 0, 0);
    CreateInstance(*Self, *Self, 0, 0, 0);
    ChangeInstances(*Self, *Self, -1, 3);
    // The point lies inside Self, so there is an instance to change and the refusal comes from the
    // object number alone.
    ChangeAt(*Self, *Self, -5, 70, 70);
    EXPECT_EQ(State.Room.TheInstances.Count, 1);
    EXPECT_EQ(Self->ObjectNumber, A);
    EXPECT_EQ(Self->HSpeed, 8);  // no destroy event ran
    EXPECT_EQ(Shown(), (std::vector<std::string>{
                           "error\tERROR: Trying to create non-existing object: 7",
                           "error\tERROR: Trying to create non-existing object: 0",
                           "error\tERROR: Trying to change into non-existing object: 3",
                           "error\tERROR: Trying to change into non-existing object: -5",
                       }));
    // These reports are plain errors, not fatal ones, and the game goes on.
    EXPECT_TRUE(State.Play.Running);
}

TEST_F(GameCommandsTest, RunawayCreateEventsEndTheGameWithOneError) {
    struct Case {
        const char* name;
        int32_t slot;
        std::vector<ActionSpec> actions;
    };
    // Each case has an event that starts itself again. The second one would double the instances
    // at every level if the remaining actions still ran while the nesting unwinds; the bound of
    // 2000 below shows that they do not. The third relies on a destroyed instance running its
    // destroy event again.
    const Case cases[] = {
        {"create own object", evCreate, {{311, -1, 0, "0", "0", -1}}},
        {"create twice", evCreate, {{311, -1, 0, "0", "0", -1}, {311, -1, 0, "0", "0", -1}}},
        {"destroy self again", evDestroy, {{312}}},
        {"change into own object", evCreate, {{313, -1, 0, "", "", -1}}},
    };
    for (const Case& c : cases) {
        // Every case must bring exactly one message and one stop, so the state, the dialog log and
        // the stop count all start over. A and Self are made again because the earlier ones belong
        // to the replaced state.
        FreshGameState();
        Answers({});
        State.Play.Running = true;
        Host.Stops = 0;
        A = AddBoxObject(32);
        Self = &AddInstance(A, 0, 0);
        SetActions(Events(A, c.slot), c.actions);
        if (c.slot == evDestroy)
            DestroyInstance(*Self);
        else
            CreateInstance(*Self, *Self, A, 0, 0);
        ASSERT_EQ(Shown().size(), 1u) << c.name;
        EXPECT_EQ(Shown()[0].rfind("fatal\tFATAL ERROR: Events nested too deeply", 0), 0u)
            << Shown()[0];
        // The same -1 that EndGame leaves: the fatal error ends the game by the usual way out.
        EXPECT_EQ(State.Room.NextRoom, -1) << c.name;
        EXPECT_EQ(Host.Stops, 1) << c.name;
        EXPECT_FALSE(State.Play.Running);
        EXPECT_LT(State.Room.TheInstances.Count, 2000) << c.name;
    }
    // Once unwound, events run normally again.
    State.Play.Running = true;
    SetActions(Events(A, evCreate), {{111, -1, 0, "3"}});
    CreateInstance(*Self, *Self, A, 0, 0);
    EXPECT_EQ(State.Room.TheInstances.Get(State.Room.TheInstances.Count).HSpeed, 3);
}

TEST_F(GameCommandsTest, RunawayCreateInCodeEndsCleanly) {
    // Here each level passes through the interpreter, which must unwind without adding an error of
    // its own for every level.
    SetActions(Events(A, evCreate), {{811, -1, 0, "create(0, 0, self)"}});
    CreateInstance(*Self, *Self, A, 0, 0);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].rfind("fatal\tFATAL ERROR: Events nested too deeply", 0), 0u);
    EXPECT_EQ(State.Room.NextRoom, -1);
    EXPECT_LT(State.Room.TheInstances.Count, 2000);
}

TEST_F(GameCommandsTest, PositionTestsPutSelfBack) {
    CInstance& ghost = AddInstance(B, 200, 64);  // 200..215
    ghost.Solid = false;
    CInstance& wall = AddInstance(B, 200, 200);
    struct Case {
        double x, y;
        bool isFree, isEmpty, meetsB;
    };
    // Self covers x to x + 31: at 169 it reaches column 200 and touches, at 168 it ends at 199 and
    // does not. IsFree looks at solid instances only, so the ghost blocks IsEmpty but not IsFree.
    // At (64, 64) Self does not block itself.
    const Case cases[] = {
        {169, 64, true, false, true},  // sharing the ghost's edge column
        {168, 64, true, true, false},   {180, 180, false, false, true},
        {169, 169, false, false, true},  // sharing the wall's corner pixel
        {168, 168, true, true, false},  {64, 64, true, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsFree(*Self, c.x, c.y), c.isFree) << c.x << "," << c.y;
        EXPECT_EQ(IsEmpty(*Self, c.x, c.y), c.isEmpty) << c.x << "," << c.y;
        EXPECT_EQ(IsMeeting(*Self, *Self, B, c.x, c.y), c.meetsB) << c.x << "," << c.y;
        // The tests may try the position on Self itself, so it must be back at 64 after each of
        // them.
        EXPECT_EQ(Self->X, 64);
        EXPECT_EQ(Self->Y, 64);
    }
    EXPECT_FALSE(IsMeeting(*Self, wall, -1, 180, 180));  // self's own object: only self
    EXPECT_TRUE(IsMeeting(*Self, wall, -2, 180, 180));
    // A destroyed instance collides with nothing, even when placed right on the solid wall.
    Self->MarkDestroyed();
    EXPECT_TRUE(IsFree(*Self, 200, 200));
    EXPECT_FALSE(IsMeeting(*Self, *Self, B, 200, 200));
}

TEST_F(GameCommandsTest, PointAndCountTests) {
    CInstance& b = AddInstance(B, 10, 10);  // 10..25
    EXPECT_FALSE(NothingAt(25, 25));
    EXPECT_TRUE(NothingAt(26, 25));
    EXPECT_TRUE(ObjectAt(*Self, b, B, 10, 25));
    EXPECT_TRUE(ObjectAt(*Self, b, -2, 10, 25));
    EXPECT_FALSE(ObjectAt(*Self, b, -1, 10, 25));
    // The corner (95, 95) is the last pixel of Self, the only A in the room.
    EXPECT_TRUE(ObjectAt(*Self, b, -1, 95, 95));
    EXPECT_FALSE(ObjectAt(*Self, b, 5, 10, 10));
    AddInstance(B, 0, 0);
    EXPECT_EQ(CountInstances(*Self, b, -1), 1);
    // For counting, -2 means all instances of the other's object, so both Bs count, unlike
    // destroying, where it picks a single instance.
    EXPECT_EQ(CountInstances(*Self, b, -2), 2);
    EXPECT_EQ(CountInstances(*Self, b, 42), 0);
    b.MarkDestroyed();
    EXPECT_EQ(CountInstances(*Self, *Self, B), 1);
    // The remaining B covers 0..15, so the destroyed one was the only box over this point.
    EXPECT_TRUE(NothingAt(20, 20));
    EXPECT_FALSE(ObjectAt(*Self, *Self, B, 20, 20));
}

TEST_F(GameCommandsTest, MoveRandomPicksFreeCellCorners) {
    State.Room.CellSize = 32;
    State.Room.RoomWidth = 3;
    State.Room.RoomHeight = 3;
    // Eight of nine cells taken (solid or not): only cell (2, 1) is free.
    State.Room.TheInstances.Clear();
    // Solid alternates like a chessboard, so a search that looked only at solid instances would
    // also accept about half of the taken cells.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            if (x != 2 || y != 1) AddInstance(A, x * 32, y * 32).Solid = (x + y) % 2 == 0;
    CInstance& mover = AddInstance(B, 5, 5);
    // An unchecked pick among nine cells could hit the free one by luck; five hits in a row make
    // that very unlikely. Going back to (5, 5) each time makes every round a real move.
    for (int i = 0; i < 5; ++i) {
        mover.X = mover.Y = 5;
        MoveRandom(mover, mover, -1);
        EXPECT_EQ(mover.X, 64);
        EXPECT_EQ(mover.Y, 32);
    }
}

TEST_F(GameCommandsTest, MoveRandomInAFullRoomStaysPut) {
    struct Case {
        int32_t width, height;
    };
    // The first two sizes have cells but none free, the last two have no cells at all. Trying
    // random cells until one fits would never end here.
    for (const Case c : {Case{2, 2}, Case{1, 1}, Case{0, 5}, Case{5, 0}}) {
        State.Room.CellSize = 32;
        State.Room.RoomWidth = c.width;
        State.Room.RoomHeight = c.height;
        State.Room.TheInstances.Clear();
        // One large instance covers every cell.
        int32_t big = AddBoxObject(400);
        AddInstance(big, 0, 0);
        // The fraction in 7.5 shows that the mover is left exactly where it was, not aligned to
        // the grid.
        CInstance& mover = AddInstance(B, 7.5, 9);
        MoveRandom(mover, mover, -1);
        EXPECT_EQ(mover.X, 7.5) << c.width << "x" << c.height;
        EXPECT_EQ(mover.Y, 9) << c.width << "x" << c.height;
    }
}

TEST_F(GameCommandsTest, MoveRandomByWhich) {
    // Cells of 10 pixels make each move visible: the start values 3 and 64 are not multiples of
    // 10, so an instance that was moved cannot still be there.
    State.Room.CellSize = 10;
    State.Room.RoomWidth = 50;
    State.Room.RoomHeight = 50;
    CInstance& b1 = AddInstance(B, 3, 3);
    CInstance& b2 = AddInstance(B, 3, 3);
    b2.MarkDestroyed();
    MoveRandom(*Self, *Self, 0);
    EXPECT_EQ(Self->X, 64);
    MoveRandom(*Self, b1, B);
    EXPECT_EQ(static_cast<int>(b1.X) % 10, 0);
    EXPECT_NE(b1.X, 3);
    // b2 is a B as well, but destroyed ones are passed over.
    EXPECT_EQ(b2.X, 3);
    MoveRandom(*Self, b1, -2);
    EXPECT_EQ(static_cast<int>(b1.Y) % 10, 0);
    EXPECT_EQ(Self->X, 64);
}

TEST_F(GameCommandsTest, GotoRoom) {
    // Empty entries are enough, since GotoRoom checks the number and stores it without opening the
    // room.
    State.Loaded.TheRooms.Items.resize(3);
    struct Case {
        int32_t n;
        int32_t next;
        const char* shown;
    };
    // 0 and -1 are accepted beside the room numbers 1 to 3, as they are the values for no change
    // and for the end of the game. 4 is the first number past the list.
    const Case cases[] = {
        {0, 0, nullptr},
        {-1, -1, nullptr},
        {3, 3, nullptr},
        {1, 1, nullptr},
        {99, -1, "fatal\tFATAL ERROR: Unexisting room number: 99"},
        {-2, -1, "fatal\tFATAL ERROR: Unexisting room number: -2"},
        {4, -1, "fatal\tFATAL ERROR: Unexisting room number: 4"},
    };
    for (const Case& c : cases) {
        Answers({});
        State.Play.Running = true;
        // A refused number leaves -1 behind, which would otherwise carry over into the next case.
        State.Room.NextRoom = 0;
        GotoRoom(c.n);
        EXPECT_EQ(State.Room.NextRoom, c.next) << c.n;
        if (c.shown)
            EXPECT_EQ(Shown(), std::vector<std::string>{c.shown});
        else
            EXPECT_TRUE(Shown().empty()) << c.n;
    }
}

TEST_F(GameCommandsTest, ScoreEndSleep) {
    SetScore(-40);
    EXPECT_EQ(State.Play.Score, -40);
    EndGame();
    EXPECT_EQ(State.Room.NextRoom, -1);
    SleepFor(30);
    // Zero and negative times return before the clock is asked, so it records the 30 alone.
    SleepFor(0);
    SleepFor(-5);
    EXPECT_EQ(Clock.Sleeps, std::vector<int32_t>{30});
}

TEST_F(GameCommandsTest, PlayGameSound) {
    PlayGameSound(0);  // stops all, even without sounds
    EXPECT_TRUE(Shown().empty());
    PlayGameSound(1);
    PlayGameSound(-3);
    EXPECT_EQ(Shown(), (std::vector<std::string>{
                           "error\tERROR: Trying to play non-existing sound: 1",
                           "error\tERROR: Trying to play non-existing sound: -3",
                       }));
    EXPECT_TRUE(State.Play.Running);
    // Once the game is not running, a missing sound is passed over silently and the log stays at
    // two entries.
    State.Play.Running = false;
    PlayGameSound(2);
    EXPECT_EQ(Shown().size(), 2u);
}

TEST_F(GameCommandsTest, Dialogs) {
    RecordingDialogs dialogs;
    // Replaces the fixture's dialogs, so these calls land in the local recorder and not in
    // Shown().
    Services.Dialogs = &dialogs;
    ShowGameMessage("Hello#world");
    dialogs.QuestionAnswer = true;
    EXPECT_TRUE(ShowQuestion("Sure?#"));
    dialogs.QuestionAnswer = false;
    EXPECT_FALSE(ShowQuestion("Sure?"));
    ASSERT_EQ(dialogs.Calls.size(), 3u);
    EXPECT_EQ(dialogs.Calls[0].Kind, "message");
    EXPECT_EQ(dialogs.Calls[0].Caption, "Kessary");
    EXPECT_EQ(dialogs.Calls[0].Text, "Hello\nworld");
    // Each # becomes a line break, also at the very end of the text.
    EXPECT_EQ(dialogs.Calls[1].Text, "Sure?\n");
}

TEST_F(GameCommandsTest, GetIntegerAndString) {
    RecordingDialogs dialogs;
    Services.Dialogs = &dialogs;
    struct Case {
        bool ok;
        const char* typed;
        int32_t result;
    };
    // Spaces around the number and one sign are allowed. Cancelling, or a text that is not wholly
    // an integer, gives the default 4, and so does 3000000000, which exceeds the largest int32_t,
    // 2147483647. The smallest value still fits.
    const Case cases[] = {
        {true, "12", 12}, {true, " -7 ", -7}, {true, "+5", 5},    {false, "99", 4},
        {true, "abc", 4}, {true, "", 4},      {true, "1.5", 4},   {true, "3000000000", 4},
        {true, "--1", 4}, {true, "+-1", 4},   {true, "12abc", 4}, {true, "-2147483648", INT32_MIN},
    };
    for (const Case& c : cases) {
        dialogs.Inputs.push_back({c.ok, c.typed});
        EXPECT_EQ(GetInteger("How many?#Say", 4), c.result) << c.typed;
    }
    EXPECT_EQ(dialogs.Calls[0].Caption, "");
    EXPECT_EQ(dialogs.Calls[0].Text, "How many?\nSay");
    EXPECT_EQ(dialogs.Calls[0].Value, "4");

    dialogs.Calls.clear();
    dialogs.Inputs.push_back({true, "Ann"});
    dialogs.Inputs.push_back({false, "Bob"});
    // An empty text that was confirmed is a real answer for GetString, while GetInteger falls back
    // to its default for it.
    dialogs.Inputs.push_back({true, ""});
    EXPECT_EQ(GetString("Name?", "Zed"), "Ann");
    EXPECT_EQ(GetString("Name?", "Zed"), "Zed");
    EXPECT_EQ(GetString("Name?", "Zed"), "");
    EXPECT_EQ(dialogs.Calls[0].Caption, "");
    EXPECT_EQ(dialogs.Calls[0].Value, "Zed");
}

TEST_F(GameCommandsTest, KeysAndCursor) {
    Host.HeldKeys = {37};
    EXPECT_TRUE(CheckKey(37));
    EXPECT_FALSE(CheckKey(39));
    SetCursorVisible(false);
    EXPECT_FALSE(Host.CursorVisible);
    SetCursorVisible(true);
    EXPECT_TRUE(Host.CursorVisible);
}

}  // namespace

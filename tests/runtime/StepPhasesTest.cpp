// The step's phases in their order, the collision phases against plain scans of every pair.
#include "support/RunFixture.h"

namespace {

class StepPhasesTest : public RunFixture {
protected:
    // A fresh play in an empty room with no picture to draw into: the phases alone count.
    void StartUndrawnRoom() {
        FreshGameState();
        State.Play.Running = true;
        StartEmptyRoom();
        State.Room.RoomBitmap.reset();
    }
};

TEST_F(StepPhasesTest, AlarmCountsDownAndFiresAtZero) {
    struct Case {
        int32_t Alarm;
        bool Rearm;
        std::string Fired;  // one character per step: x fired, . not
    } cases[] = {
        {1, false, "x......"},  {3, false, "..x...."}, {0, false, "......."},
        {-1, false, "......."}, {1, true, "x..x..x"},
    };
    StartEmptyRoom();
    int32_t clock = AddBoxObject();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Alarm) + (c.Rearm ? " rearmed" : ""));
        State.Room.TheInstances.Clear();
        if (c.Rearm)
            SetActions(Object(clock).AlarmEvent(),
                       {{811, -1, 0, Append("'x'")}, {201, -1, 0, "3"}});
        else
            Code(Object(clock).AlarmEvent(), Append("'x'"));
        Put(clock, 0, 0).Alarm = c.Alarm;
        std::string fired;
        for (int s = 0; s < 7; ++s) {
            State.Play.TheGlobals->SetValue("log", RValue{kindText, 0, ""});
            DoStep();
            fired += Log() == "x" ? 'x' : '.';
        }
        EXPECT_EQ(fired, c.Fired);
    }
}

TEST_F(StepPhasesTest, KeyboardEventReachesEveryHandlerThenClearsTheKey) {
    StartEmptyRoom();
    int32_t player = AddBoxObject();
    int32_t deaf = AddBoxObject();
    Code(Object(player).KeyEvent(37), Append("tag"));
    Put(deaf, 0, 0, "d");
    Put(player, 0, 0, "a");
    Put(player, 0, 0, "off").Active = false;
    Put(player, 0, 0, "gone").Destroyed = true;
    Put(player, 0, 0, "b");
    State.Input.LastKeyPressed = 37;
    DoStep();
    EXPECT_EQ(Log(), "ab");
    EXPECT_EQ(State.Input.LastKeyPressed, 0);
    DoStep();
    EXPECT_EQ(Log(), "ab");
}

TEST_F(StepPhasesTest, UnhandledKeyWaitsForAHandlerEvenInTheNextRoom) {
    int32_t deaf = AddBoxObject();
    int32_t player = AddBoxObject();
    Code(Object(player).KeyEvent(65), Append("'k'"));
    Code(Object(player).KeyEvent(128), Append("'F'"));
    Place(AddRoom("One"), deaf, 0, 0);
    Place(AddRoom("Two"), player, 0, 0);
    RoomStart(1);
    State.Input.LastKeyPressed = 65;
    DoStep();
    EXPECT_EQ(State.Input.LastKeyPressed, 65);
    State.Room.NextRoom = 2;
    RoomChange();
    DoStep();
    EXPECT_EQ(Log(), "k");
    // Codes beyond 127 never raise a keyboard event.
    State.Input.LastKeyPressed = 128;
    DoStep();
    EXPECT_EQ(Log(), "k");
    EXPECT_EQ(State.Input.LastKeyPressed, 128);
}

TEST_F(StepPhasesTest, JoystickActsAsKeypadAndLetterKeys) {
    StartEmptyRoom();
    FakeJoystick stick;
    Services.Joystick = &stick;
    struct Poll {
        uint32_t X, Y, Buttons;
        int32_t KeyPressedBefore;  // -1: left as it is
        int32_t KeyPressed, LastKeyPressed;
    } polls[] = {
        {0, 0, 0, -1, 103, 103},         // left-up: keypad 7
        {0, 0, 0, -1, 103, 103},         // held: every step
        {32767, 32767, 0, -1, 0, 103},   // back in the centre: released once
        {32767, 32767, 0, 50, 50, 103},  // ... and only once
        {65535, 65535, 0, -1, 99, 99},   // right-down: keypad 3
        {32767, 0, 0, -1, 104, 104},     // up: keypad 8
        {20000, 44000, 0, -1, 0, 104},   // the thresholds belong to the centre
        {32767, 32767, 2, -1, 66, 66},   // button 2: B
        {0, 32767, 1 | 8, -1, 68, 68},   // left with buttons 1 and 4: the last wins
    };
    for (const Poll& p : polls) {
        SCOPED_TRACE(std::to_string(p.X) + "," + std::to_string(p.Y) + " b" +
                     std::to_string(p.Buttons));
        stick.X = p.X;
        stick.Y = p.Y;
        stick.Buttons = p.Buttons;
        if (p.KeyPressedBefore >= 0) State.Input.KeyPressed = p.KeyPressedBefore;
        DoStep();
        EXPECT_EQ(State.Input.KeyPressed, p.KeyPressed);
        EXPECT_EQ(State.Input.LastKeyPressed, p.LastKeyPressed);
    }
    stick.Present = false;
    State.Input.KeyPressed = 12;
    DoStep();
    EXPECT_EQ(State.Input.KeyPressed, 12);
}

TEST_F(StepPhasesTest, MouseEventRepeatsWhileAButtonIsHeldOverTheInstance) {
    StartEmptyRoom();
    int32_t button = AddBoxObject();
    Code(Object(button).MouseEvent(), Append("tag"));
    Put(button, 0, 0, "a");
    Put(button, 40, 0, "b");
    State.Input.MouseX = 31;
    State.Input.MouseY = 31;
    State.Input.MouseButton = 0;
    DoStep();
    EXPECT_EQ(Log(), "");
    State.Input.MouseButton = 2;
    DoStep();
    DoStep();
    EXPECT_EQ(Log(), "aa");
}

TEST_F(StepPhasesTest, PhasesRunInOrderWithinOneStep) {
    StartEmptyRoom();
    int32_t thing = AddBoxObject(32, false);
    CObject& o = Object(thing);
    Code(o.AlarmEvent(), Append("'A'"));
    Code(o.KeyEvent(40), Append("'K'"));
    Code(o.MouseEvent(), Append("'M'"));
    Code(o.StepEvent(), Append("'S' + string(x)"));
    Code(o.ObjectCollisionEvent(thing), Append("'C' + string(x)"));
    Code(o.DrawEvent(), Append("'D'"));
    CInstance& a = Put(thing, 0, 0);
    a.Alarm = 1;
    a.HDir = 1;
    Put(thing, 10, 0);
    State.Input.LastKeyPressed = 40;
    State.Input.MouseButton = 1;
    State.Input.MouseX = State.Input.MouseY = 5;
    DoStep();
    // Only the first has an alarm and the mouse; both have the key and overlap after the move.
    EXPECT_EQ(Log(), "AKKMS0S10C8C10DD");
}

// A step in which no event can run before the move counts the alarms down and moves the
// instances as the phases do one by one: each world ends as it does beside an object with
// such an event (and no instance to run it).
TEST_F(StepPhasesTest, StepsWithoutEarlyEventsMatchThePhasesOneByOne) {
    struct Case {
        const char* Phase;
        int32_t Slot;
    } cases[] = {
        {"alarm", evAlarm},
        {"step", evStep},
        {"keyboard", evKeyBase + 40},
        {"mouse", evMouse},
    };
    auto play = [&](int32_t slot) {
        StartUndrawnRoom();
        const int32_t mover = AddBoxObject(16, false);
        if (slot >= 0) Code(Object(AddBoxObject()).GetEvent(slot), "x := 1");
        const int32_t alarms[] = {3, 1, 0, -1, 2, 2};
        for (int32_t i = 0; i < 6; ++i) {
            CInstance& inst = Put(mover, 20 * i, 10);
            inst.Alarm = alarms[i];
            inst.HDir = 1;
            inst.VDir = -1;
            inst.HSpeed = i;
        }
        State.Room.TheInstances.Get(5).Active = false;
        State.Room.TheInstances.Get(6).Destroyed = true;
        State.Input.LastKeyPressed = 40;
        State.Input.MouseButton = 1;
        DoStep();
        std::string world = "key " + std::to_string(State.Input.LastKeyPressed);
        for (int32_t i = 1; i <= State.Room.TheInstances.Count; ++i) {
            const CInstance& inst = State.Room.TheInstances.Get(i);
            world += " | " + std::to_string(inst.Alarm) + " " + std::to_string(inst.X) + "," +
                     std::to_string(inst.Y) + " from " + std::to_string(inst.PrevX) + "," +
                     std::to_string(inst.PrevY) + " age " + std::to_string(inst.StepCount);
        }
        return world;
    };
    const std::string quiet = play(-1);
    for (const Case& c : cases) EXPECT_EQ(play(c.Slot), quiet) << c.Phase;
}

TEST_F(StepPhasesTest, EventPhasesVisitOnlyTheInstancesThatExistedWhenTheyBegan) {
    struct Case {
        const char* Phase;
        int32_t Slot;
    } cases[] = {
        {"alarm", evAlarm},
        {"keyboard", evKeyBase + 40},
        {"mouse", evMouse},
        {"step", evStep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Phase);
        FreshGameState();
        StartEmptyRoom();
        State.Play.TheGlobals->SetValue("log", RValue{kindText, 0, ""});
        int32_t thing = AddBoxObject(32, false);
        Code(Object(thing).CreateEvent(), "begin tag := 'n'; alarm := 1; hdir := 1 end");
        Code(Object(thing).GetEvent(c.Slot),
             "begin " + Append("tag") + "; if tag = 'o' then create(x, y, object) end");
        Put(thing, 0, 0, "o").Alarm = 1;
        State.Input.LastKeyPressed = 40;
        State.Input.MouseButton = 1;
        State.Input.MouseX = State.Input.MouseY = 5;
        DoStep();
        EXPECT_EQ(Log(), "o");
        ASSERT_EQ(State.Room.TheInstances.Count, 2);
        const CInstance& made = State.Room.TheInstances.Get(2);
        // Not counted down by this step's alarm phase, but moved by its move phase.
        EXPECT_EQ(made.Alarm, 1);
        EXPECT_EQ(made.PrevX, 0);
        EXPECT_EQ(made.X, 8);
    }
}

TEST_F(StepPhasesTest, EachCollisionScanCountsTheInstancesAnew) {
    StartEmptyRoom();
    int32_t coin = AddBoxObject(32, false);
    int32_t mover = AddBoxObject(32, false);
    Code(Object(coin).CreateEvent(), "tag := 'n'");
    Code(Object(mover).ObjectCollisionEvent(coin),
         "begin " + Append("other.tag") + "; create(x, y, " + std::to_string(coin) + ") end");
    Put(coin, 0, 0, "0");
    Put(mover, 0, 0);
    Put(mover, 0, 0);
    DoStep();
    // The second mover sees the coin the first made, not the ones it makes itself.
    EXPECT_EQ(Log(), "00n");
    EXPECT_EQ(State.Room.TheInstances.Count, 6);
}

TEST_F(StepPhasesTest, InactiveInstancesKeepAlarmAndPlaceYetAgeAndBlock) {
    StartEmptyRoom();
    int32_t wall = AddBoxObject(32, true, false);
    int32_t ball = AddBoxObject(32, false);
    SetActions(Object(ball).CollisionEvent(), {{102}});
    CInstance& w = Put(wall, 64, 0);
    w.Alarm = 5;
    w.HDir = 1;
    CInstance& b = Put(ball, 30, 0);
    b.HDir = 1;
    DoStep();
    EXPECT_EQ(w.Alarm, 5);
    EXPECT_EQ(w.X, 64);
    EXPECT_EQ(w.StepCount, 1);
    // An inactive solid still stops others.
    EXPECT_EQ(b.X, 22);
}

TEST_F(StepPhasesTest, SolidWallBouncesAnInstanceOneMoveBack) {
    StartEmptyRoom();
    int32_t wall = AddBoxObject();
    int32_t ball = AddBoxObject(32, false);
    SetActions(Object(ball).CollisionEvent(), {{102}});
    Put(wall, 64, 0);
    CInstance& b = Put(ball, 30, 0);
    b.HDir = 1;
    DoStep();
    EXPECT_EQ(b.X, 22);
    EXPECT_EQ(b.PrevX, 30);
    EXPECT_EQ(b.HDir, -1);
}

TEST_F(StepPhasesTest, StillCollidingInstanceIsHandledFifteenTimesThenPutBack) {
    StartEmptyRoom();
    int32_t wall = AddBoxObject();
    int32_t ball = AddBoxObject(32, false);
    Code(Object(ball).CollisionEvent(), Append("'x'"));
    Put(wall, 64, 0);
    CInstance& b = Put(ball, 30, 0);
    b.HDir = 1;
    DoStep();
    EXPECT_EQ(Log(), std::string(15, 'x'));
    EXPECT_EQ(b.X, 30);
}

TEST_F(StepPhasesTest, InstanceWithoutCollisionEventPassesThroughSolids) {
    StartEmptyRoom();
    int32_t wall = AddBoxObject();
    int32_t ghost = AddBoxObject(32, false);
    Put(wall, 64, 0);
    CInstance& g = Put(ghost, 30, 0);
    g.HDir = 1;
    DoStep();
    EXPECT_EQ(g.X, 38);
}

TEST_F(StepPhasesTest, OverlappingSolidsBothBounceEachWithTheOtherAsOther) {
    StartEmptyRoom();
    int32_t block = AddBoxObject();
    SetActions(Object(block).CollisionEvent(), {{811, -1, 0, Append("tag + other.tag")}, {102}});
    CInstance& a = Put(block, 0, 0, "A");
    a.HDir = 1;
    CInstance& b = Put(block, 40, 0, "B");
    b.HDir = -1;
    DoStep();
    EXPECT_EQ(Log(), "ABBA");
    EXPECT_EQ(a.X, -8);
    EXPECT_EQ(b.X, 48);
}

TEST_F(StepPhasesTest, SolidCollisionTakesTheFirstSolidWithAnApplicableEvent) {
    StartEmptyRoom();
    int32_t plain = AddBoxObject();
    int32_t special = AddBoxObject();
    int32_t ball = AddBoxObject(32, false);
    Code(Object(ball).ObjectCollisionEvent(special), Append("'o' + other.tag"));
    Put(plain, 0, 0, "p");
    Put(special, 0, 0, "s");
    Put(ball, 0, 0);
    auto repeated = [](const std::string& s) {
        std::string all;
        for (int pass = 0; pass < 15; ++pass) all += s;
        return all;
    };
    DoStep();
    // Only an object collision event: the plain solid is passed over.
    EXPECT_EQ(Log(), repeated("os"));

    State.Play.TheGlobals->SetValue("log", RValue{kindText, 0, ""});
    Code(Object(ball).CollisionEvent(), Append("'g' + other.tag"));
    DoStep();
    // With a general event too, the first solid in list order applies.
    EXPECT_EQ(Log(), repeated("gp"));
}

TEST_F(StepPhasesTest, NonSolidOverlapsRaiseObjectCollisionEventsEveryStep) {
    StartEmptyRoom();
    int32_t coin = AddBoxObject(32, false);
    int32_t ball = AddBoxObject(32, false);
    Code(Object(ball).ObjectCollisionEvent(coin), Append("'c' + other.tag"));
    Code(Object(ball).CollisionEvent(), Append("'g'"));
    Put(coin, 0, 0, "1");
    Put(coin, 20, 0, "2");
    Put(coin, 100, 0, "far");
    CInstance& b = Put(ball, 10, 0);
    b.HDir = 1;
    b.HSpeed = 1;
    DoStep();
    EXPECT_EQ(Log(), "c1c2");
    EXPECT_EQ(b.X, 11);  // nothing is put back
    DoStep();
    EXPECT_EQ(Log(), "c1c2c1c2");
}

// The text with every mark replaced by the number n.
std::string Fill(std::string text, const std::string& mark, int32_t n) {
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
        text.replace(at, mark.size(), std::to_string(n));
    return text;
}

TEST_F(StepPhasesTest, InstancesMadeByAnyKindOfEventAreMetByLaterScans) {
    struct Case {
        const char* Name;
        int32_t Kind;
        int32_t Relative;
        std::string Arg1, Arg2;
    };
    // <K> stands for the coin's number. A maker destroyed makes a coin too.
    const Case cases[] = {
        {"create action", 311, 1, "0", "0"},
        {"code", 811, 0, "create(x, y, <K>)", ""},
        {"score whose expression destroys", 421, 0, "score + 0 * destroy(-1)", ""},
        {"question whose expression destroys", 801, 0, "destroy(-1) = 0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        FreshGameState();
        State.Play.Running = true;
        StartEmptyRoom();
        int32_t maker = AddBoxObject(16, false);
        int32_t coin = AddBoxObject(16, false);
        Code(Object(coin).CreateEvent(), "tag := 100");
        Code(Object(maker).DestroyEvent(), Fill("create(x, y, <K>)", "<K>", coin));
        SetActions(Object(maker).ObjectCollisionEvent(maker),
                   {{c.Kind, -1, c.Relative, Fill(c.Arg1, "<K>", coin), c.Arg2, coin}});
        SetActions(Object(maker).ObjectCollisionEvent(coin), {{421, -1, 0, "score + other.tag"}});
        Put(maker, 0, 0);
        Put(maker, 0, 0);
        DoStep();
        // The first maker's coin comes after its own scan began, before the second one's.
        EXPECT_EQ(State.Play.Score, 100);
    }
}

// --- the collision phase against the plain scan of every pair -------------------------------

// The non-solid collision phase as a plain scan of every pair, each scan counting anew.
void PlainCollisionPhase() {
    int32_t n = State.Room.TheInstances.Count;
    for (int32_t ai = 1; ai <= n; ++ai) {
        CInstance& a = State.Room.TheInstances.Get(ai);
        if (!a.Active || a.Destroyed || !a.ObjectDef->HasObjectCollisionEvents()) continue;
        int32_t scan = State.Room.TheInstances.Count;
        for (int32_t ji = 1; ji <= scan; ++ji) {
            CInstance& j = State.Room.TheInstances.Get(ji);
            if (j.Solid || !a.Overlaps(j)) continue;
            CActionList& list = a.ObjectDef->ObjectCollisionEvent(j.ObjectNumber);
            if (list.Count() > 0) RunActionList(a, j, list);
        }
    }
}

// Objects A, B, C meet each other with events drawn from seed. A and B have lists that leave
// the instances alone (they turn, set speeds in an order-dependent way, keep score or exit) or
// whose score expression creates an instance. C has code that logs the pair and now and then
// moves self or other, creates, destroys, changes, makes solid, resizes a box or deactivates.
// W is a solid wall nobody has an event for, so the solid phase before stays idle.
class CollisionWorld {
public:
    explicit CollisionWorld(uint32_t seed) : seed_(seed) {
        a_ = AddBoxObject(16, false);
        b_ = AddBoxObject(24, false);
        c_ = AddBoxObject(8, false);
        wall_ = AddBoxObject(32, true);
        SetActions(State.Loaded.TheObjects.Get(c_).CreateEvent(),
                   {{811, -1, 0, "begin global.made += 1; tag := 1000 + global.made end"}});
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> kind(0, 7);
        const std::string creating = "score + 0 * create(x + 3, y, <C>)";
        for (int32_t self : {a_, b_, c_})
            for (int32_t other : {a_, b_, c_}) {
                CActionList& list = State.Loaded.TheObjects.Get(self).ObjectCollisionEvent(other);
                int k = kind(random);
                if (self == c_) {
                    if (k == 1) SetActions(list, {{421, -1, 0, "score + 1"}});
                    if (k > 3) SetActions(list, {{811, -1, 0, Changes()}});
                    continue;
                }
                switch (k) {
                    case 0:
                        break;
                    case 1:
                    case 2:
                        SetActions(list, {{111, -1, 0, "hspeed * 0.5 + other.tag"}, {102}});
                        break;
                    case 3:
                        SetActions(list, {{421, -1, 0, "score + other.tag * 3 - tag"}});
                        break;
                    case 4:
                    case 5:
                        SetActions(list, {{601}, {102}});
                        break;
                    case 6:
                        SetActions(list, {{801, -1, 0, "random(1) < 0.1"},
                                          {421, -1, 0, Fill(creating, "<C>", c_)}});
                        break;
                    default:
                        SetActions(list, {{111, -1, 0, "hspeed - other.tag / 7"}});
                        break;
                }
            }
    }

    // The same instances for the same seed, with a few odd ones: far away, not a number,
    // boxes that are empty, endless or cover the room.
    void Populate() const {
        std::mt19937 random(seed_ + 1000);
        std::uniform_real_distribution<double> x(0, 500), y(0, 300), unit(0, 1);
        const int32_t objects[] = {a_, a_, a_, b_, b_, b_, c_, wall_};
        std::uniform_int_distribution<int> object(0, 7), odd(0, 6);
        for (int i = 1; i <= 300; ++i) {
            CInstance& inst = AddInstance(objects[object(random)], x(random), y(random));
            inst.Variables.SetValue("tag", RValue{kindNumber, static_cast<double>(i), ""});
            if (unit(random) < 0.1) inst.Active = false;
            if (unit(random) < 0.05) inst.MarkDestroyed();
            if (unit(random) < 0.04) {
                switch (odd(random)) {
                    case 0:
                        inst.X = std::nan("");
                        break;
                    case 1:
                        inst.X = 1e300;
                        inst.Y = -1e300;
                        break;
                    case 2:
                        inst.Y = INFINITY;
                        break;
                    case 3:
                        inst.BBLeft = -INFINITY;
                        break;
                    case 4:
                        inst.BBRight = 400;
                        inst.BBBottom = 300;
                        break;
                    case 5:
                        inst.BBLeft = 10;
                        inst.BBRight = 5;
                        break;
                    default:
                        inst.X = -5000;
                        break;
                }
            }
        }
    }

    // Everything the phase may change, exactly, for every instance left.
    static std::string Snapshot() {
        std::string all = "score " + std::to_string(State.Play.Score) + "\n";
        for (int32_t i = 1; i <= State.Room.TheInstances.Count; ++i) {
            const CInstance& inst = State.Room.TheInstances.Get(i);
            RValue tag;
            inst.Variables.GetValue("tag", tag);
            char line[256];
            std::snprintf(line, sizeof line, "%g obj %d at %a %a speed %a box %a %a %a %a%s%s\n",
                          tag.Number, inst.ObjectNumber, inst.X, inst.Y, inst.HSpeed, inst.BBLeft,
                          inst.BBRight, inst.BBTop, inst.BBBottom, inst.Solid ? " solid" : "",
                          inst.Active ? " active" : "");
            all += line;
        }
        return all;
    }

private:
    std::string Changes() const {
        return Fill(
            Fill("begin global.log := global.log + string(tag) + '>' + string(other.tag) + ' '; "
                 "global.r := random(1); "
                 "if global.r < 0.05 then x := x + 20 "
                 "else if global.r < 0.1 then other.y := other.y - 15 "
                 "else if global.r < 0.14 then create(x + 5, y, <C>) "
                 "else if global.r < 0.18 then destroy(-2) "
                 "else if global.r < 0.22 then other.solid := 1 "
                 "else if global.r < 0.26 then bb_r := bb_r + 12 "
                 "else if global.r < 0.28 then other.bb_l := 40 "
                 "else if global.r < 0.31 then change(-2, <B>) "
                 "else if global.r < 0.33 then active := 0 end",
                 "<C>", c_),
            "<B>", b_);
    }

    uint32_t seed_;
    int32_t a_, b_, c_, wall_;
};

TEST_F(StepPhasesTest, CollisionPhaseMatchesThePlainScanOfEveryPair) {
    size_t logged = 0;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        StartUndrawnRoom();
        CollisionWorld world(seed);
        std::string results[2];
        for (int run = 0; run < 2; ++run) {
            State.Room.TheInstances.Clear();
            State.Play.TheGlobals = std::make_unique<CVariableList>();
            State.Play.TheGlobals->SetValue("log", RValue{kindText, 0, ""});
            State.Play.TheGlobals->SetValue("made", RValue{});
            State.Play.Score = 0;
            State.Play.Random.seed(seed);
            world.Populate();
            if (run == 0) {
                DoStep();
            } else {
                PlainCollisionPhase();
                State.Room.TheInstances.RemoveDestroyed();
            }
            results[run] = Log() + "\n" + CollisionWorld::Snapshot();
        }
        EXPECT_EQ(results[0], results[1]);
        logged += Log().size();
    }
    // The code events did run, without a script error.
    EXPECT_GT(logged, 1000u);
    EXPECT_EQ(Dialogs->Log, std::vector<std::string>{});
}

// The solid-collision phase as written out: every candidate scans every instance for the
// first solid one it overlaps and has an event for.
void PlainSolidCollisionPhase() {
    struct Found {
        CActionList* List;
        CInstance* Self;
        CInstance* Other;
    };
    std::vector<Found> found;
    int32_t passes = 16;
    do {
        found.clear();
        int32_t n = State.Room.TheInstances.Count;
        for (int32_t bi = 1; bi <= n; ++bi) {
            CInstance& b = State.Room.TheInstances.Get(bi);
            if (!b.Active || b.Destroyed) continue;
            if (b.ObjectDef->CollisionEvent().Count() == 0 &&
                !b.ObjectDef->HasObjectCollisionEvents())
                continue;
            for (int32_t ii = 1; ii <= n; ++ii) {
                CInstance& i = State.Room.TheInstances.Get(ii);
                if (!i.Solid || !b.Overlaps(i)) continue;
                CActionList& byObject = b.ObjectDef->ObjectCollisionEvent(i.ObjectNumber);
                CActionList& general = b.ObjectDef->CollisionEvent();
                if (byObject.Count() > 0 || general.Count() > 0) {
                    found.push_back({byObject.Count() > 0 ? &byObject : &general, &b, &i});
                    break;
                }
            }
        }
        for (const Found& f : found) {
            f.Self->X = f.Self->PrevX;
            f.Self->Y = f.Self->PrevY;
            if (passes > 1) {
                RunActionList(*f.Self, *f.Other, *f.List);
                f.Self->X = f.Self->X + f.Self->HSpeed * f.Self->HDir;
                f.Self->Y = f.Self->Y + f.Self->VSpeed * f.Self->VDir;
            }
        }
        --passes;
    } while (passes > 0 && !found.empty());
}

// A step of a room whose instances have no alarm, key, mouse, step or draw events, with both
// collision phases as plain scans.
void PlainStep() {
    for (int32_t i = 1; i <= State.Room.TheInstances.Count; ++i) {
        CInstance& inst = State.Room.TheInstances.Get(i);
        if (!inst.Active || inst.Destroyed) continue;
        inst.PrevX = inst.X;
        inst.PrevY = inst.Y;
        inst.X = inst.X + inst.HDir * inst.HSpeed;
        inst.Y = inst.Y + inst.VDir * inst.VSpeed;
    }
    PlainSolidCollisionPhase();
    PlainCollisionPhase();
    State.Room.TheInstances.RemoveDestroyed();
    for (int32_t i = 1; i <= State.Room.TheInstances.Count; ++i)
        ++State.Room.TheInstances.Get(i).StepCount;
}

// A walled room drawn from a seed: a border of walls, pillars, a corner of three walls, and
// movers that bounce off them and meet each other. By code, or now and then by a jump, they
// move themselves or what they touch, create, destroy, change, turn solid or inactive, or
// resize a box. Solid movers bounce off walls and each other; the smallest movers pass
// through walls.
class StepWorld {
public:
    explicit StepWorld(uint32_t seed) : seed_(seed) {
        a_ = AddBoxObject(16, false);
        b_ = AddBoxObject(24, false);
        c_ = AddBoxObject(8, false);
        s_ = AddBoxObject(20, true);
        wall_ = AddBoxObject(32, true);
        pillar_ = AddBoxObject(16, true);
        SetActions(Object(c_).CreateEvent(),
                   {{811, -1, 0, "begin global.made += 1; tag := 1000 + global.made end"}});
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> kind(0, 3);
        // The solid phase: bounce, or turn by code and do one kind of change, each seed its
        // own.
        SetActions(Object(a_).CollisionEvent(), {{102}, {103}});
        SetActions(Object(a_).ObjectCollisionEvent(pillar_), {{103}});
        SetActions(Object(b_).CollisionEvent(),
                   {{811, -1, 0, Code(Logged("S"), "hdir := -hdir", Changes(seed % 7))}});
        SetActions(
            Object(s_).CollisionEvent(),
            {{811, -1, 0, Code(Logged("T"), "vdir := -vdir", Changes((seed + 2) % 7))}, {102}});
        // The meetings of movers: most leave the instances alone, C's change things.
        for (int32_t self : {a_, b_, c_, s_})
            for (int32_t other : {a_, b_, c_}) {
                CActionList& list = Object(self).ObjectCollisionEvent(other);
                if (self == c_) {
                    SetActions(list, {{811, -1, 0, Code(Logged("C"), Changes(other % 7))}});
                    continue;
                }
                switch (kind(random)) {
                    case 0:
                        break;
                    case 1:
                        SetActions(list, {{421, -1, 0, "score + other.tag * 3 - tag"}});
                        break;
                    case 2:
                        SetActions(
                            list,
                            {{801, -1, 0, "random(1) < 0.9"}, {601}, {104, -1, 1, "6", "-4"}});
                        break;
                    default:
                        SetActions(list, {{811, -1, 0, Logged("M")}});
                        break;
                }
            }
    }

    // The same room and movers for the same seed, and a few odd ones: endless, not a number,
    // a box that covers the room, an empty box.
    void Populate() const {
        std::mt19937 random(seed_ + 1000);
        std::uniform_real_distribution<double> unit(0, 1);
        tags_ = 0;
        for (int x = 0; x < 20; ++x)
            for (int y = 0; y < 12; ++y)
                if (x == 0 || y == 0 || x == 19 || y == 11 || unit(random) < 0.08)
                    Put(wall_, x * 32, y * 32);
        for (double at : {0.0, 16.0, 32.0}) Put(pillar_, 200 + at, 200 + (at == 32 ? 16 : 0));
        std::uniform_real_distribution<double> x(0, 620), y(0, 370), speed(0.5, 9);
        std::uniform_int_distribution<int> object(0, 4), direction(-1, 1);
        // Solid movers put back make the next pass look at everyone: only even seeds have
        // them.
        const int32_t movers[] = {a_, a_, b_, c_, seed_ % 2 ? b_ : s_};
        for (int i = 1; i <= 160; ++i) {
            CInstance& inst = Put(movers[object(random)], x(random), y(random));
            inst.HDir = direction(random);
            inst.VDir = direction(random);
            inst.HSpeed = unit(random) < 0.5 ? std::floor(speed(random)) : speed(random);
            inst.VSpeed = unit(random) < 0.5 ? std::floor(speed(random)) : speed(random);
            if (unit(random) < 0.1) inst.Active = false;
        }
        Put(s_, 300, 100).X = INFINITY;
        Put(a_, 300, 120).X = std::nan("");
        CInstance& wide = Put(a_, 50, 50);
        wide.BBRight = 600;
        wide.BBBottom = 300;
        wide.HDir = 1;
        CInstance& empty = Put(b_, 80, 80);
        empty.BBLeft = 10;
        empty.BBRight = 5;
    }

private:
    static CObject& Object(int32_t n) { return State.Loaded.TheObjects.Get(n); }
    CInstance& Put(int32_t object, double x, double y) const {
        CInstance& inst = AddInstance(object, x, y);
        inst.Variables.SetValue("tag", RValue{kindNumber, static_cast<double>(++tags_), ""});
        return inst;
    }
    static std::string Logged(const std::string& what) {
        return "global.log := global.log + '" + what + "' + string(tag) + '>' + " +
               "string(other.tag) + ' '";
    }
    // One block of the statements given.
    template <typename... Statements>
    static std::string Code(const Statements&... statements) {
        std::string block = "begin";
        ((block += " " + std::string(statements) + ";"), ...);
        return block + " end";
    }
    // Code that does one kind of change now and then, drawn at run time.
    std::string Changes(int k) const {
        static const char* const kinds[] = {
            "if random(1) < 0.3 then x := x + 7",
            "if random(1) < 0.3 then other.x := other.x + 40",
            "if random(1) < 0.1 then create(x + 3, y, <C>) else if random(1) < 0.1 then "
            "destroy(-2)",
            "if random(1) < 0.1 then other.solid := 1 - other.solid else if random(1) < 0.1 "
            "then change(-2, <B>)",
            "if random(1) < 0.1 then other.active := 1 - other.active else if random(1) < 0.1 "
            "then bb_r := bb_r + 12",
            "if random(1) < 0.1 then other.bb_l := -40 else if random(1) < 0.1 then "
            "other.y := other.y - 30",
            "if random(1) < 0.1 then move_random(-2)",
        };
        return Fill(Fill(kinds[k], "<C>", c_), "<B>", b_);
    }

    uint32_t seed_;
    int32_t a_, b_, c_, s_, wall_, pillar_;
    mutable int tags_ = 0;
};

TEST_F(StepPhasesTest, StepsMatchPlainScansOfBothCollisionPhases) {
    size_t logged = 0;
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        StartUndrawnRoom();
        StepWorld world(seed);
        std::vector<std::string> results[2];
        for (int run = 0; run < 2; ++run) {
            State.Room.TheInstances.Clear();
            State.Play.TheGlobals = std::make_unique<CVariableList>();
            State.Play.TheGlobals->SetValue("log", RValue{kindText, 0, ""});
            State.Play.TheGlobals->SetValue("made", RValue{});
            State.Play.Score = 0;
            State.Play.Random.seed(seed);
            world.Populate();
            for (int step = 0; step < 6; ++step) {
                if (run == 0)
                    DoStep();
                else
                    PlainStep();
                results[run].push_back(Log() + "\n" + CollisionWorld::Snapshot());
            }
        }
        for (size_t step = 0; step < results[0].size(); ++step)
            ASSERT_EQ(results[0][step], results[1][step]) << "step " << step + 1;
        logged += Log().size();
    }
    // The code events did run, without a script error.
    EXPECT_GT(logged, 5000u);
    EXPECT_EQ(Dialogs->Log, std::vector<std::string>{});
}

// The walls' grid is kept from step to step while they stand still: whatever changes them
// between two steps (moving, a box resized, turning solid or not, going, coming) must be met
// as the plain scan meets it.
TEST_F(StepPhasesTest, WallsChangedBetweenStepsAreMetWhereTheyNowStand) {
    struct Case {
        const char* Name;
        void (*Change)(CInstance& wall);
    };
    const Case cases[] = {
        {"moved nearer", [](CInstance& w) { w.X -= 10; }},
        {"moved away", [](CInstance& w) { w.X += 40; }},
        {"box widened", [](CInstance& w) { w.BBLeft -= 12; }},
        {"turned non-solid", [](CInstance& w) { w.Solid = false; }},
        {"destroyed", [](CInstance& w) { w.MarkDestroyed(); }},
        {"moved off to infinity", [](CInstance& w) { w.X = INFINITY; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        StartUndrawnRoom();
        const int32_t wall = AddBoxObject(16);
        const int32_t ball = AddBoxObject(16, false);
        SetActions(Object(ball).CollisionEvent(), {{102}});
        std::string results[2];
        for (int run = 0; run < 2; ++run) {
            State.Room.TheInstances.Clear();
            Put(wall, 0, 0, "left");
            Put(wall, 96, 0, "right");
            CInstance& b = Put(ball, 40, 0, "ball");
            b.HDir = 1;
            b.HSpeed = 6;
            // The ball meets the new wall, goes to the left one and back to the wall changed.
            for (int step = 0; step < 30; ++step) {
                // A new wall in the ball's way, then the change to it.
                if (step == 3) Put(wall, 72, 0, "new");
                if (step == 6) c.Change(State.Room.TheInstances.Get(4));
                if (run == 0)
                    DoStep();
                else
                    PlainStep();
                results[run] += CollisionWorld::Snapshot();
            }
        }
        EXPECT_EQ(results[0], results[1]);
    }
}

TEST_F(StepPhasesTest, WhatAPassChangesIsSeenByTheNextOne) {
    // A mover bounces off a wall, and its event brings a resting instance R (not touching
    // the wall so far, <R> its object, <G> a ghost wall) into a collision of its own, which
    // the next pass must find.
    struct Case {
        const char* Name;
        ActionSpec Wake;
        bool RestActive = true;
        double RestX = 40;
    };
    const Case cases[] = {
        {"made active", {811, -1, 0, "rest.active := 1"}, false, 50},
        {"moved by code", {811, -1, 0, "rest.x := 60"}},
        {"box grown", {811, -1, 0, "rest.bb_r := 30"}},
        {"moved by a jump", {104, 0, 0, "60", "20"}},
        {"created", {811, -1, 0, "create(60, 20, <R>)"}},
        {"changed into a larger object", {811, -1, 0, "change(<R>, <L>)"}},
        {"a wall made solid", {811, -1, 0, "ghost.solid := 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string logs[2];
        for (int run = 0; run < 2; ++run) {
            FreshGameState();
            State.Play.Running = true;
            State.Play.TheGlobals->SetValue("log", RValue{kindText, 0, ""});
            StartEmptyRoom();
            State.Room.RoomBitmap.reset();
            const int32_t wall = AddBoxObject(32, true);
            const int32_t mover = AddBoxObject(16, false);
            const int32_t rest = AddBoxObject(16, false);
            const int32_t large = AddBoxObject(40, false);
            const int32_t ghost = AddBoxObject(16, false);
            Object(rest).Name = "rest";
            Object(ghost).Name = "ghost";
            ActionSpec wake = c.Wake;
            if (wake.Kind == 104) wake.AppliesTo = rest;
            wake.Arg1 = Fill(Fill(wake.Arg1, "<R>", rest), "<L>", large);
            SetActions(Object(mover).CollisionEvent(), {{102}, wake});
            Code(Object(rest).CollisionEvent(), Append("'r'"));
            Code(Object(large).CollisionEvent(), Append("'l'"));
            Put(wall, 64, 0);
            CInstance& m = Put(mover, 42, 0);
            m.HDir = 1;
            CInstance& r = Put(rest, c.RestX, 20);
            r.Active = c.RestActive;
            if (std::string(c.Name) == "a wall made solid") Put(ghost, 50, 20);
            if (run == 0)
                DoStep();
            else
                PlainStep();
            logs[run] = Log() + "\n" + CollisionWorld::Snapshot();
        }
        EXPECT_EQ(logs[0], logs[1]);
        EXPECT_NE(logs[1].substr(0, logs[1].find('\n')).find_first_of("rl"), std::string::npos);
    }
}

TEST_F(StepPhasesTest, DestroyedInstancesLeaveAtTheEndOfTheStep) {
    StartEmptyRoom();
    int32_t thing = AddBoxObject(32, false);
    Code(Object(thing).StepEvent(), "if tag = 'b' then destroy(-1)");
    Code(Object(thing).DrawEvent(), Append("tag"));
    Put(thing, 0, 0, "a");
    Put(thing, 0, 0, "b");
    Put(thing, 0, 0, "c");
    DoStep();
    ASSERT_EQ(State.Room.TheInstances.Count, 2);
    EXPECT_EQ(Log(), "ac");
    EXPECT_EQ(State.Room.TheInstances.Get(1).StepCount, 1);
    EXPECT_EQ(State.Room.TheInstances.Get(2).StepCount, 1);
    RValue tag;
    State.Room.TheInstances.Get(2).Variables.GetValue("tag", tag);
    EXPECT_EQ(tag.Text, "c");
}

TEST_F(StepPhasesTest, MoreThanAThousandCollisionsInOnePass) {
    StartEmptyRoom();
    int32_t wall = AddBoxObject(32);
    int32_t ball = AddBoxObject(32, false);
    SetActions(Object(ball).CollisionEvent(), {{811, -1, 0, "global.n += 1"}, {102}});
    State.Play.TheGlobals->SetValue("n", RValue{});
    Put(wall, 64, 0);
    for (int i = 0; i < 1200; ++i) Put(ball, 30, 0).HDir = 1;
    DoStep();
    RValue n;
    State.Play.TheGlobals->GetValue("n", n);
    EXPECT_EQ(n.Number, 1200);
    EXPECT_EQ(State.Room.TheInstances.Get(1200).X, 22);
}

TEST_F(StepPhasesTest, RoomChangeRequestedInAStepLetsTheStepFinishInTheOldRoom) {
    int32_t thing = AddBoxObject();
    SetActions(Object(thing).AlarmEvent(), {{501, -1, 0, "2"}});
    Code(Object(thing).StepEvent(), Append("string(room)"));
    Place(AddRoom("One"), thing, 0, 0);
    AddRoom("Two");
    RoomStart(1);
    State.Room.TheInstances.Get(1).Alarm = 1;
    int presented = Host.Presented;
    DoStep();
    EXPECT_EQ(State.Room.NextRoom, 2);
    EXPECT_EQ(Log(), "1");
    EXPECT_EQ(Host.Presented, presented + 1);
}

}  // namespace

// The run thread: pacing, the hand-offs of start, steps, room changes and end.
#include "support/RunFixture.h"

namespace {

class RunThreadTest : public RunFixture {};

struct PacingCase {
    const char* Name;
    int32_t Speed;
    int Steps;
    // Before step s (1-based): how long it takes, and a new speed (0: unchanged).
    std::vector<std::pair<int, int>> Before;
    std::vector<int32_t> Sleeps;
};

TEST_F(RunThreadTest, PacingFollowsTheTickCountWithoutCatchingUp) {
    const PacingCase cases[] = {
        {"steady", 20, 3, {}, {50, 50, 50}},
        {"a slow step shortens the next pause", 20, 3, {{20, 0}}, {50, 30, 50}},
        // 70 ms is late: the next step comes at once and the schedule restarts from it.
        {"late step restarts the schedule", 20, 4, {{70, 0}}, {50, 50, 50}},
        {"speed change from the next pause on", 20, 3, {{0, 10}}, {50, 100, 100}},
        {"speed 1000: 1 ms", 1000, 3, {}, {1, 1, 1}},
        {"speed above 1000: back to back", 2000, 3, {}, {}},
    };
    for (const PacingCase& c : cases) {
        SCOPED_TRACE(c.Name);
        FreshGameState();
        UseFolder();
        Clock.Now = 0;
        Clock.Sleeps.clear();
        AddRoom("Room").Speed = c.Speed;
        int step = 0;
        Hooks.BeforeStep = [&] {
            if (step < static_cast<int>(c.Before.size())) {
                Clock.Now += c.Before[step].first;
                if (c.Before[step].second) State.Room.GameSpeed = c.Before[step].second;
            }
            ++step;
        };
        EXPECT_EQ(RunThread(c.Steps), c.Steps);
        EXPECT_EQ(Clock.Sleeps, c.Sleeps);
    }
}

TEST_F(RunThreadTest, NoPositiveGameSpeedMeansNoWaiting) {
    for (int32_t speed : {0, -5, INT32_MIN}) {
        SCOPED_TRACE(speed);
        FreshGameState();
        UseFolder();
        Clock.Sleeps.clear();
        AddRoom("Room");
        // The room's speed would be copied at room start; a script sets it afterwards.
        Hooks.BeforeStep = [speed] { State.Room.GameSpeed = speed; };
        EXPECT_EQ(RunThread(5), 5);
        // Only the first pause used the room's speed.
        EXPECT_EQ(Clock.Sleeps, std::vector<int32_t>{50});
    }
}

TEST_F(RunThreadTest, StepsThatFollowAtOnceAreHandedOffTogether) {
    struct Case {
        const char* Name;
        bool Instant, FastForward, BetweenSteps;
        int HandOffs;  // start, the steps' hand-offs, end
        std::vector<int32_t> Sleeps;
    };
    const std::vector<int32_t> paced{50, 50, 50, 50, 50};
    const Case cases[] = {
        {"a clock that sleeps: a hand-off a step", false, false, true, 7, paced},
        {"an instant clock: one hand-off, paced the same", true, false, true, 3, paced},
        {"fast-forward: one hand-off, no sleeps", false, true, true, 3, {}},
        {"nothing to run between steps: a hand-off a step", true, false, false, 7, paced},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        FreshGameState();
        UseFolder();
        State.Play.Running = true;
        Clock.Now = 0;
        Clock.Sleeps.clear();
        Clock.Instant = c.Instant;
        threadHost.HandOffs = 0;
        AddRoom("Room").Speed = 20;
        std::vector<int> between;
        int step = 0;
        Hooks.StepDone = [&] { ++step; };
        Hooks.BetweenSteps = nullptr;
        if (c.BetweenSteps) Hooks.BetweenSteps = [&] { between.push_back(step); };
        if (c.FastForward) {
            // Set before the first step: the thread starts in its constructor.
            Hooks.Start = [] {
                GameStart();
                TheRunThread->SetFastForward(true);
            };
        }
        EXPECT_EQ(RunThread(5), 5);
        EXPECT_EQ(threadHost.HandOffs, c.HandOffs);
        EXPECT_EQ(Clock.Sleeps, c.Sleeps);
        // Between two steps only, never after the one that stopped the game.
        const std::vector<int> together{1, 2, 3, 4};
        EXPECT_EQ(between, c.HandOffs == 3 ? together : std::vector<int>());
        Hooks = {};
    }
    Clock.Instant = false;
}

TEST_F(RunThreadTest, AStopOrPauseBetweenStepsEndsTheirHandOff) {
    for (const bool pause : {false, true}) {
        SCOPED_TRACE(pause ? "pause" : "stop");
        FreshGameState();
        UseFolder();
        State.Play.Running = true;
        Clock.Instant = true;
        AddRoom("Room").Speed = 20;
        Services.Host = &threadHost;
        std::atomic<int> steps{0};
        Hooks.StepDone = [&] { ++steps; };
        Hooks.BetweenSteps = [&] {
            if (steps != 2) return;
            if (pause)
                TheRunThread->Suspend();
            else
                threadHost.Stop();
        };
        {
            std::lock_guard<std::mutex> lock(threadHost.Gui);
            TheRunThread = std::make_unique<CRunThread>(Hooks);
        }
        if (pause) {
            for (int i = 0; i < 5000 && !TheRunThread->Parked(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_TRUE(TheRunThread->Parked());
            EXPECT_EQ(steps, 2);
            std::lock_guard<std::mutex> lock(threadHost.Gui);
            threadHost.Stop();
        }
        TheRunThread->Join();
        // Stopped while parked, the step that was due still runs.
        EXPECT_EQ(steps, pause ? 3 : 2);
        Hooks = {};
    }
    Clock.Instant = false;
}

// --- lifecycle through the thread -----------------------------------------------------------

TEST_F(RunThreadTest, EndOfGameStopsThenEndsAndArmsTheKillTimer) {
    int32_t ball = AddBoxObject();
    SetActions(Object(ball).CreateEvent(), {{811, -1, 0, "write(3, 7)"}});
    SetActions(Object(ball).StepEvent(), {{511}});
    Place(AddRoom("Room"), ball, 0, 0);
    Services.Host = &threadHost;
    {
        std::lock_guard<std::mutex> lock(threadHost.Gui);
        TheRunThread = std::make_unique<CRunThread>(Hooks);
    }
    TheRunThread->Join();
    EXPECT_TRUE(TheRunThread->Finished());
    EXPECT_EQ(threadHost.Stops, 1);
    EXPECT_EQ(threadHost.KillTimerArmed, 1);
    EXPECT_FALSE(State.Play.Running);
    // The game end wrote the stored values, freed the room and the globals.
    EXPECT_NE(Game.Read("iodata").find("3 0 "), std::string::npos);
    EXPECT_EQ(State.Room.TheInstances.Count, 0);
    EXPECT_EQ(State.Room.RoomBitmap, nullptr);
    EXPECT_EQ(State.Play.TheGlobals, nullptr);
}

TEST_F(RunThreadTest, RoomChangeRequestedInAStepHappensAfterIt) {
    int32_t ball = AddBoxObject();
    // The score records the rooms stepped in: the globals are new at game start.
    Code(Object(ball).StepEvent(),
         "begin score := score * 10 + room; if room = 1 then goto_room(2) end");
    Place(AddRoom("One"), ball, 0, 0);
    Place(AddRoom("Two", 5, 2), ball, 1, 1);
    EXPECT_EQ(RunThread(2), 2);
    EXPECT_EQ(State.Play.Score, 12);
    EXPECT_EQ(threadHost.Captions, (std::vector<std::string>{"One", "One   score: 1", "Two",
                                                             "Two   score: 1", "Two   score: 12"}));
    EXPECT_EQ(threadHost.ClientWidth, 160);
    EXPECT_EQ(threadHost.ClientHeight, 64);
}

// A room of zeros, as a rooms file that ends early gives, or one too large for a bitmap.
TEST_F(RunThreadTest, EnteringARoomThatCannotBeShownEndsTheGameCleanly) {
    struct Case {
        const char* Name;
        int32_t Width, Height, CellSize;
        const char* Problem;
    };
    const Case cases[] = {
        {"zeros", 0, 0, 0, "room 2 \"Two\" is 0 x 0 pixels (0 x 0 cells of 0)"},
        {"too wide", 16385, 1, 1, "room 2 \"Two\" is 16385 x 1 pixels (16385 x 1 cells of 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        FreshGameState();
        UseFolder();
        State.Play.Running = true;
        Dialogs->Log.clear();
        threadHost.Stops = 0;
        int32_t ball = AddBoxObject();
        Code(Object(ball).StepEvent(), "begin write(3, room); goto_room(2) end");
        Place(AddRoom("One"), ball, 0, 0);
        CRoom& two = AddRoom("Two", c.Width, c.Height);
        two.CellSize = c.CellSize;
        Place(two, ball, 0, 0);
        // The step asks for room 2 and the room change ends the game: no step runs in it.
        EXPECT_EQ(RunThread(100), 1);
        EXPECT_TRUE(TheRunThread->Finished());
        EXPECT_EQ(threadHost.Stops, 1);
        ASSERT_EQ(Dialogs->Log.size(), 1u);
        EXPECT_EQ(Dialogs->Log[0].rfind(std::string("fatal\tFATAL ERROR: ") + c.Problem, 0), 0u)
            << Dialogs->Log[0];
        EXPECT_NE(Dialogs->Log[0].find(". The game ends."), std::string::npos);
        // The game's end ran: stored values written, the room and the globals freed.
        EXPECT_NE(Game.Read("iodata").find("3 0  1.0"), std::string::npos) << Game.Read("iodata");
        EXPECT_EQ(State.Room.RoomBitmap, nullptr);
        EXPECT_EQ(State.Room.TheInstances.Count, 0);
        EXPECT_EQ(State.Play.TheGlobals, nullptr);
    }
}

TEST_F(RunThreadTest, SuspendedThreadMakesNoStepsUntilResumed) {
    AddRoom("Room");
    Services.Host = &threadHost;
    std::atomic<int> steps{0};
    Hooks.AfterStep = [&] {
        if (++steps == 2) Services.Host->Stop();
    };
    {
        std::lock_guard<std::mutex> lock(threadHost.Gui);
        TheRunThread = std::make_unique<CRunThread>(Hooks);
        TheRunThread->Suspend();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(steps, 0);
    EXPECT_TRUE(TheRunThread->Suspended());
    TheRunThread->Resume();
    TheRunThread->Join();
    EXPECT_EQ(steps, 2);
}

TEST_F(RunThreadTest, StopWhileSuspendedEndsTheGame) {
    AddRoom("Room");
    Services.Host = &threadHost;
    std::atomic<int> steps{0};
    Hooks.AfterStep = [&] { ++steps; };
    {
        std::lock_guard<std::mutex> lock(threadHost.Gui);
        TheRunThread = std::make_unique<CRunThread>(Hooks);
        TheRunThread->Suspend();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    {
        std::lock_guard<std::mutex> lock(threadHost.Gui);
        threadHost.Stop();
    }
    TheRunThread->Join();
    // The step that was due still runs, then the game ends.
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(threadHost.KillTimerArmed, 1);
    EXPECT_EQ(State.Play.TheGlobals, nullptr);
}

TEST_F(RunThreadTest, WaitUntilFinishedServesHandOffsWhileWaiting) {
    AddRoom("Room");
    // Hand-offs queue up for the waiting thread, as queued calls do for the GUI thread.
    struct QueueHost : FakeHost {
        std::mutex Lock;
        std::condition_variable Done;
        std::function<void()> Pending;
        bool Served = false;
        void Synchronize(const std::function<void()>& fn) override {
            std::unique_lock<std::mutex> lock(Lock);
            Pending = fn;
            Served = false;
            Done.wait(lock, [this] { return Served; });
        }
        void Pump() {
            std::function<void()> fn;
            {
                std::lock_guard<std::mutex> lock(Lock);
                fn = std::exchange(Pending, nullptr);
            }
            if (!fn) return;
            fn();
            {
                std::lock_guard<std::mutex> lock(Lock);
                Served = true;
            }
            Done.notify_all();
        }
    } host;
    Services.Host = &host;
    TheRunThread = std::make_unique<CRunThread>(Hooks);
    // A window close: Stop on the GUI thread, then wait without blocking the hand-offs.
    host.Stop();
    TheRunThread->WaitUntilFinished([&] { host.Pump(); });
    EXPECT_TRUE(TheRunThread->Finished());
    EXPECT_EQ(host.KillTimerArmed, 1);
    EXPECT_EQ(State.Play.TheGlobals, nullptr);
}

}  // namespace

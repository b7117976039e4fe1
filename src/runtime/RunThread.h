// The run thread: it paces the steps and hands every game operation to the GUI thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Optional shell hooks, run on the GUI thread inside the hand-off of every paced step, just
// before and just after DoStep: scripted input goes in before a step, a step limit stops the
// game after one. A room change runs in the step's own hand-off, after AfterStep and before
// StepDone, so that between two hand-offs the play is always between two steps.
struct StepHooks {
    std::function<void()> BeforeStep;
    std::function<void()> AfterStep;
    std::function<void()> StepDone;
    // In place of GameStart when set (a play taken up from a save state).
    std::function<void()> Start;
    // Just before GameEnd, in its hand-off.
    std::function<void()> BeforeGameEnd;
    // When set, steps that follow each other at once (fast-forward, a clock that takes no
    // time to sleep) are handed off together for a few milliseconds, and this runs between
    // two of them (after StepDone) to do what the GUI thread would do between two hand-offs:
    // the window's pending events.
    std::function<void()> BetweenSteps;
};

// The thread only paces. Everything that touches game data (GameStart, every step, room
// changes, GameEnd, Stop) is handed to the GUI thread through Services.Host->Synchronize
// and waited for.
//
// Shutting down: the thread body always ends with hand-offs (Stop, GameEnd), so the GUI
// thread must keep serving them until Finished(). Destroying the object joins; destroy it
// on the GUI thread only after Finished(), or call WaitUntilFinished with a pump that
// processes the GUI thread's pending events.
class CRunThread {
public:
    explicit CRunThread(StepHooks hooks = {});  // starts the thread at once
    ~CRunThread();                              // terminates, resumes and joins

    // The terminate request; also wakes a suspended thread so that it can end.
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Pause: the thread parks before its next step; a step in progress is never cut.
    void Suspend();
    void Resume();
    bool Suspended() const { return suspended_; }
    // True while the thread waits for Resume: no step of it is under way or handed off.
    bool Parked() const { return parked_; }
    // Fast-forward: steps follow each other without waiting.
    void SetFastForward(bool on) { fastForward_ = on; }
    // True once the thread body has returned (after GameEnd and ArmKillTimer).
    bool Finished() const { return finished_; }
    // Runs pump until the body has returned, then joins. For the GUI thread: pump must
    // serve pending hand-offs.
    void WaitUntilFinished(const std::function<void()>& pump);
    void Join();

private:
    void Execute();
    // How long to sleep before the next step; moves the schedule on.
    int32_t Pace();
    // One step and what goes with it in its hand-off; true when the game ends.
    bool Step();
    // On the GUI thread: Step, then more of them while they would follow at once.
    bool Steps();
    void WaitWhileSuspended();
    void SleepUntilTerminated();

    std::atomic<bool> terminated_{false};
    std::atomic<bool> suspended_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> fastForward_{false};
    std::atomic<bool> parked_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    StepHooks hooks_;
    uint32_t due_ = 0;  // when the next step is due, in the clock's ticks
    std::thread thread_;  // last: started once the members above exist
};

// The one run thread of the process, shared because the window's run controls start and stop
// it and the game's Stop (from any layer, through the host) ends it.
extern std::unique_ptr<CRunThread> TheRunThread;

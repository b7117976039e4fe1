// The run thread (pacing and the game's lifecycle), the step and room drawing.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/ImageList.h"

// The thread only paces. Everything that touches game data (GameStart, every step, room
// changes, GameEnd, Stop) is handed to the GUI thread through Services.Host->Synchronize
// and waited for, so the static operations below run on the GUI thread only.
//
// Shutting down: the thread body always ends with hand-offs (Stop, GameEnd), so the GUI
// thread must keep serving them until Finished(). Destroying the object joins; destroy it
// on the GUI thread only after Finished(), or call WaitUntilFinished with a pump that
// processes the GUI thread's pending events.
class CRunThread {
public:
    CRunThread();   // starts the thread at once
    ~CRunThread();  // terminates, resumes and joins

    // The terminate request; also wakes a suspended thread so that it can end.
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Pause: the thread parks before its next step; a step in progress is never cut.
    void Suspend();
    void Resume();
    bool Suspended() const { return suspended_; }
    // True once the thread body has returned (after GameEnd and ArmKillTimer).
    bool Finished() const { return finished_; }
    // Runs pump until the body has returned, then joins. For the GUI thread: pump must
    // serve pending hand-offs.
    void WaitUntilFinished(const std::function<void()>& pump);
    void Join();

    // GUI thread operations; also used directly by tests.
    static void GameStart();
    static void RoomStart(int32_t n);
    static void RoomEnd();
    static void RoomChange();
    static void GameEnd();
    static void DoStep();
    static void DrawRoom();

    // Optional shell hooks, run on the GUI thread inside the hand-off of every paced step,
    // just before and just after DoStep: scripted input goes in before a step, a step limit
    // stops the game after one.
    inline static std::function<void()> BeforeStep;
    inline static std::function<void()> AfterStep;

    // GameStart seeds Random from the clock while this is true. A shell that seeds Random
    // itself (a fixed seed for a reproducible run) sets it to false before Run.
    inline static bool SeedFromClock = true;

    static int32_t LastScoreShown;
    static std::unique_ptr<TImageList> BackTiles;
    // The joystick direction (keypad layout, 5 centred) seen at the previous poll.
    static int32_t LastJoyDirection;

private:
    void Execute();
    void WaitWhileSuspended();
    void SleepUntilTerminated();

    std::atomic<bool> terminated_{false};
    std::atomic<bool> suspended_{false};
    std::atomic<bool> finished_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;  // last: started once the members above exist
};

extern std::unique_ptr<CRunThread> TheRunThread;

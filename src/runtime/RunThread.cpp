// The run thread: pacing, and the hand-off of the game's operations to the GUI thread.
#include "runtime/RunThread.h"

#include <chrono>
#include <utility>

#include "platform/Host.h"
#include "runtime/GameLifecycle.h"
#include "runtime/StepPhases.h"
#include "state/GameState.h"
#include "state/Runaway.h"

std::unique_ptr<CRunThread> TheRunThread;

namespace {

// A runaway game is stopped on the GUI thread, inside the operation it ran away in.
void HandOff(const std::function<void()>& operation) {
    Services.Host->Synchronize([&operation] { RunGuarded(operation); });
}

}  // namespace

CRunThread::CRunThread(StepHooks hooks)
    : hooks_(std::move(hooks)), thread_([this] { Execute(); }) {}

CRunThread::~CRunThread() {
    Terminate();
    Resume();
    Join();
}

void CRunThread::Terminate() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        terminated_ = true;
    }
    wake_.notify_all();
}

void CRunThread::Suspend() {
    suspended_ = true;
}

void CRunThread::Resume() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        suspended_ = false;
    }
    wake_.notify_all();
}

void CRunThread::WaitUntilFinished(const std::function<void()>& pump) {
    while (!finished_) {
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Join();
}

void CRunThread::Join() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void CRunThread::WaitWhileSuspended() {
    std::unique_lock<std::mutex> lock(mutex_);
    parked_ = suspended_ && !terminated_;
    wake_.wait(lock, [this] { return !suspended_ || terminated_; });
    parked_ = false;
}

void CRunThread::SleepUntilTerminated() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!terminated_) wake_.wait_for(lock, std::chrono::milliseconds(100));
}

int32_t CRunThread::Pace() {
    const uint32_t now = Services.Clock->TickCount();
    // No steps per second means no pause at all (and no division by zero).
    const int32_t speed = State.Room.GameSpeed;
    const int64_t period = speed > 0 ? 1000 / speed : 0;
    const int64_t wait = period - static_cast<int32_t>(now - due_);
    if (wait > 0 && !fastForward_) {
        due_ += static_cast<uint32_t>(period);
        return static_cast<int32_t>(wait);
    }
    due_ = now;
    return 0;
}

bool CRunThread::Step() {
    if (hooks_.BeforeStep) hooks_.BeforeStep();
    DoStep();
    if (hooks_.AfterStep) hooks_.AfterStep();
    const bool ends = State.Room.NextRoom == -1;
    if (State.Room.NextRoom > 0) RoomChange();
    if (hooks_.StepDone) hooks_.StepDone();
    return ends;
}

bool CRunThread::Steps() {
    // A hand-off wakes both threads, which costs more than a small room's step; a burst
    // ends often enough for the event loop to run on its own.
    constexpr auto kBurst = std::chrono::milliseconds(10);
    const auto start = std::chrono::steady_clock::now();
    while (!Step()) {
        const bool atOnce = fastForward_ || !Services.Clock->SleepTakesTime();
        if (!hooks_.BetweenSteps || !atOnce || terminated_ || suspended_ ||
            std::chrono::steady_clock::now() - start >= kBurst)
            return false;
        hooks_.BetweenSteps();
        if (terminated_ || suspended_) return false;
        // As the thread would pace it; with such a clock the sleep is not a wait.
        if (const int32_t wait = Pace(); wait > 0) Services.Clock->Sleep(wait);
    }
    return true;
}

void CRunThread::Execute() {
    HandOff(hooks_.Start ? hooks_.Start : GameStart);
    due_ = Services.Clock->TickCount();
    do {
        if (const int32_t wait = Pace(); wait > 0) Services.Clock->Sleep(wait);
        WaitWhileSuspended();
        bool ends = false;
        HandOff([this, &ends] { ends = Steps(); });
        if (ends) {
            HandOff([] { Services.Host->Stop(); });
            SleepUntilTerminated();
            break;
        }
    } while (!terminated_);
    HandOff([this] {
        if (hooks_.BeforeGameEnd) hooks_.BeforeGameEnd();
        GameEnd();
    });
    Services.Host->ArmKillTimer();
    finished_ = true;
}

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

void CRunThread::Execute() {
    HandOff(hooks_.Start ? hooks_.Start : GameStart);
    uint32_t due = Services.Clock->TickCount();
    do {
        uint32_t now = Services.Clock->TickCount();
        // No steps per second means no pause at all (and no division by zero).
        int32_t speed = State.Room.GameSpeed;
        int64_t period = speed > 0 ? 1000 / speed : 0;
        int64_t wait = period - static_cast<int32_t>(now - due);
        if (wait > 0 && !fastForward_) {
            Services.Clock->Sleep(static_cast<int32_t>(wait));
            due += static_cast<uint32_t>(period);
        } else {
            due = now;
        }
        WaitWhileSuspended();
        bool ends = false;
        HandOff([this, &ends] {
            if (hooks_.BeforeStep) hooks_.BeforeStep();
            DoStep();
            if (hooks_.AfterStep) hooks_.AfterStep();
            ends = State.Room.NextRoom == -1;
            if (State.Room.NextRoom > 0) RoomChange();
            if (hooks_.StepDone) hooks_.StepDone();
        });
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

// The input of a play: the pending queue, the scripted timeline, the quick-click latch, held
// keys and the record of what the game took.
#include "input/GameInput.h"

#include <utility>

#include "input/PlayRecord.h"
#include "platform/Host.h"
#include "state/GameState.h"

namespace {

constexpr int32_t vkF1 = 112;

}  // namespace

GameInput::GameInput(std::function<void()> closeWindow) : closeWindow_(std::move(closeWindow)) {}

void GameInput::SetScript(const std::vector<InputEvent>& events) {
    script_.clear();
    for (const InputEvent& e : events) script_.emplace(e.Step, e);
}

StepHooks GameInput::Hooks() {
    paced_ = true;
    StepHooks hooks;
    hooks.BeforeStep = [this] { BeforeStep(); };
    hooks.AfterStep = [this] { AfterStep(); };
    hooks.StepDone = [this] { StepDone(); };
    return hooks;
}

bool GameInput::Pacing() const {
    return paced_ && State.Play.Running;
}

void GameInput::Feed(const InputEvent& e) {
    if (e.What == InputEvent::Kind::KeyDown) windowDown_.insert(e.Code);
    if (e.What == InputEvent::Kind::KeyUp) windowDown_.erase(e.Code);
    // A room change between two steps, say, clears the button and the key: input taken at
    // once would meet the game at a point no replay can find again.
    if (!Pacing()) {
        Apply(e);
        return;
    }
    if (replaying_) return;
    // Only the last position before a step matters.
    if (e.What == InputEvent::Kind::MouseMove && !pending_.empty() &&
        pending_.back().What == InputEvent::Kind::MouseMove)
        pending_.back() = e;
    else
        pending_.push_back(e);
}

void GameInput::Act(InputEvent e, bool halted) {
    if (replaying_ || !Pacing()) return;
    if ((State.Play.Paused || halted) && !stepping_) {
        e.Step = stepsDone_ + 1;
        Enter(e);
    } else {
        pending_.push_back(e);
    }
}

void GameInput::RestoreHeldKeys(const std::set<int32_t>& keys) {
    heldKeys_ = keys;
    if (!liveKeyboard_) return;
    for (int32_t key : keys)
        if (windowDown_.count(key) == 0)
            pending_.push_back({.What = InputEvent::Kind::KeyUp, .Code = key});
}

void GameInput::ReleaseHeldKeys() {
    std::set<int32_t> held = heldKeys_;
    for (const InputEvent& e : pending_) {
        if (e.What == InputEvent::Kind::KeyDown) held.insert(e.Code);
        if (e.What == InputEvent::Kind::KeyUp) held.erase(e.Code);
    }
    for (int32_t key : held) Feed({.What = InputEvent::Kind::KeyUp, .Code = key});
}

void GameInput::WindowClosing() {
    if (!scriptedClose_ && State.Play.Running) closedAfterSteps_ = stepsDone_;
}

void GameInput::FinishRecord() {
    if (!recorder_ || closedAfterSteps_ < 0) return;
    // The run thread may or may not have begun the next step when the window closed: a step
    // that ran after the close is replayed as a close before it, else the play stops here.
    if (stepsDone_ > closedAfterSteps_)
        recorder_->Event({.Step = closedAfterSteps_ + 1, .What = InputEvent::Kind::Close});
    else
        recorder_->Steps(stepsDone_);
}

void GameInput::FormKeyDown(int32_t key) {
    heldKeys_.insert(key);
    if (key == vkF1) {
        if (Services.Host) Services.Host->ShowGameInfo();
        return;
    }
    State.Input.LastKeyPressed = key;
    State.Input.KeyPressed = key;
}

void GameInput::FormKeyUp(int32_t key) {
    heldKeys_.erase(key);
    State.Input.KeyPressed = 0;
}

void GameInput::RoomMouseDown(int button, int x, int y) {
    State.Input.MouseX = x;
    State.Input.MouseY = y;
    State.Input.MouseButton = button;
    unseenPress_ = button;
}

void GameInput::RoomMouseMove(int x, int y) {
    State.Input.MouseX = x;
    State.Input.MouseY = y;
}

void GameInput::RoomMouseUp(int, int x, int y) {
    State.Input.MouseX = x;
    State.Input.MouseY = y;
    State.Input.MouseButton = 0;
}

void GameInput::BeforeStep() {
    stepping_ = true;
    const int step = stepsDone_ + 1;
    auto [first, last] = script_.equal_range(step);
    for (auto it = first; it != last; ++it) Enter(it->second);
    std::vector<InputEvent> live;
    live.swap(pending_);
    for (InputEvent& e : live) {
        e.Step = step;
        Enter(e);
    }
    // A click quicker than a step (a touchpad tap) would otherwise never reach the game.
    if (unseenPress_ != 0 && State.Input.MouseButton == 0) {
        State.Input.MouseButton = unseenPress_;
        releaseAfterStep_ = true;
    }
    unseenPress_ = 0;
}

void GameInput::AfterStep() {
    if (releaseAfterStep_) State.Input.MouseButton = 0;
    releaseAfterStep_ = false;
    ++stepsDone_;
}

void GameInput::StepDone() {
    stepping_ = false;
    // After the step's room change: the play stops where a state saved now would take it up.
    if (stepLimit_ > 0 && stepsDone_ == stepLimit_) {
        if (recorder_) recorder_->Steps(stepsDone_);
        ScriptedClose();
    }
}

void GameInput::ScriptedClose() {
    scriptedClose_ = true;
    closeWindow_();
    scriptedClose_ = false;
}

void GameInput::Enter(const InputEvent& e) {
    if (recorder_) recorder_->Event(e);
    Apply(e);
}

void GameInput::Apply(const InputEvent& e) {
    switch (e.What) {
        case InputEvent::Kind::KeyDown:
            FormKeyDown(e.Code);
            break;
        case InputEvent::Kind::KeyUp:
            FormKeyUp(e.Code);
            break;
        case InputEvent::Kind::MouseDown:
            RoomMouseDown(e.Code, e.X, e.Y);
            break;
        case InputEvent::Kind::MouseUp:
            RoomMouseUp(e.Code, e.X, e.Y);
            break;
        case InputEvent::Kind::MouseMove:
            RoomMouseMove(e.X, e.Y);
            break;
        case InputEvent::Kind::Close:
            ScriptedClose();
            break;
        case InputEvent::Kind::SaveState:
        case InputEvent::Kind::LoadState:
        case InputEvent::Kind::Rewind:
            if (act_) act_(e);
            break;
    }
}

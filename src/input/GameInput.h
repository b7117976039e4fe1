// The input of a play: what the window, an --input file or a record gives the game, and when
// the game takes it.
//
// Threads: GUI thread only. The run thread's hand-off calls the step hooks on the GUI thread,
// just before and just after each paced step.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "input/InputEvent.h"
#include "runtime/RunThread.h"

class PlayRecorder;

class GameInput {
public:
    // closeWindow closes the game's window as its close button does.
    explicit GameInput(std::function<void()> closeWindow);

    // --input and --replay: events applied just before their step.
    void SetScript(const std::vector<InputEvent>& events);
    // --steps: close the window after that many paced steps (0: no limit).
    void SetStepLimit(int steps) { stepLimit_ = steps; }
    // --record: every event is written as the game takes it.
    void SetRecorder(PlayRecorder* recorder) { recorder_ = recorder; }
    // --replay: the window's keys and mouse do not reach a running game; its close still does.
    void SetReplaying(bool replaying) { replaying_ = replaying; }
    // Where save-state, load-state and rewind events go when the game takes them.
    void SetPlayerActions(std::function<void(const InputEvent&)> act) { act_ = std::move(act); }
    // The keyboard is the window's own: keys a loaded state holds that are not down are
    // released (see RestoreHeldKeys).
    void SetLiveKeyboard(bool live) { liveKeyboard_ = live; }

    // The run thread's hooks. From when they are handed out, input fed while the game runs
    // unpaused waits for the next step, where --input and a record put it too, so a replay
    // meets every event at the same point of the game.
    StepHooks Hooks();

    // Input from the window.
    void Feed(const InputEvent& e);
    // A player's action from the window (save, load, rewind): taken at the next step, or at
    // once while the play is paused, or halted (no step under way or handed off), between two
    // steps; recorded either way. Not in a replay.
    void Act(InputEvent e, bool halted = false);
    // The keys the game sees held, for a save state, and the ones a loaded state holds. With a
    // live keyboard, those of them not down now are released at the next step.
    const std::set<int32_t>& HeldKeys() const { return heldKeys_; }
    void RestoreHeldKeys(const std::set<int32_t>& keys);
    // Steps this run has executed.
    int StepsDone() const { return stepsDone_; }
    // The window lost the focus: keys released meanwhile never come back, so every key held,
    // the ones on their way to the game included, counts as released now.
    void ReleaseHeldKeys();
    // The window is being closed, by its close button or by us.
    void WindowClosing();
    bool IsKeyHeld(int32_t key) const { return heldKeys_.count(key) != 0; }
    // Once the game has ended: writes to the record how a close of the window stopped the play.
    void FinishRecord();

    // The game's input handlers. Keys are virtual-key codes; F1 shows the information window
    // instead. A button pressed and released before any step saw it counts as held for the
    // next step.
    void FormKeyDown(int32_t key);
    void FormKeyUp(int32_t key);
    void RoomMouseDown(int button, int x, int y);
    void RoomMouseMove(int x, int y);
    void RoomMouseUp(int button, int x, int y);

private:
    bool Pacing() const;
    void BeforeStep();
    void AfterStep();
    void StepDone();
    void ScriptedClose();
    // An event as the game takes it (recorded), and its handler.
    void Enter(const InputEvent& e);
    void Apply(const InputEvent& e);

    std::function<void()> closeWindow_;
    std::multimap<int, InputEvent> script_;
    std::vector<InputEvent> pending_;  // from the window, for the next step
    std::set<int32_t> heldKeys_;
    std::set<int32_t> windowDown_;  // keys the window has pressed and not released
    std::function<void(const InputEvent&)> act_;
    bool liveKeyboard_ = false;
    bool stepping_ = false;          // from a step's first hook to its last
    bool paced_ = false;             // the hooks were handed to a run thread
    int32_t unseenPress_ = 0;        // a button pressed since the last step began
    bool releaseAfterStep_ = false;  // this step holds a button already released
    bool scriptedClose_ = false;     // a close of our own (--input, --steps)
    int stepLimit_ = 0;
    int stepsDone_ = 0;
    int closedAfterSteps_ = -1;  // steps done when the window was closed during play
    PlayRecorder* recorder_ = nullptr;
    bool replaying_ = false;
};

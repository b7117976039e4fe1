// A player's session around the play: save states in nine slots and in files of the command
// line, and the rewind ring. The window gives it the player's keys; --input and records give
// it the same actions as input events.
//
// GUI thread only; every action happens between two steps.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "input/GameInput.h"
#include "session/RewindRing.h"

struct Snapshot;

class PlaySession {
public:
    // The ring holds at least this many steps back, in at most this much memory.
    static constexpr size_t RewindSteps = 900;
    static constexpr size_t RewindBudget_bytes = 64u * 1024 * 1024;
    static constexpr int Slots = 9;

    // say shows a short message to the player (the window's overlay).
    PlaySession(GameInput& input, std::function<void(const std::string&)> say);
    ~PlaySession();

    // --load-state: the play starts from the state at path instead of the game's start;
    // false with why when the state is refused.
    bool StartFrom(const std::string& path, std::string& why);
    // --save-state: the state is written to path when the play ends, before the game's end.
    void SaveAtEnd(const std::string& path) { saveAtEnd_ = path; }
    // Whether each step is kept for rewinding (it costs a snapshot a step).
    void KeepRing(bool keep) { keepRing_ = keep; }

    // hooks with the session's own added: the start, a snapshot after each step, the end.
    StepHooks Wrap(StepHooks hooks);
    // A save-state, load-state or rewind event as the game takes it.
    void Act(const InputEvent& e);

    // The slot Alt+S and Alt+L use, 1 to 9.
    void ChooseSlot(int slot);
    int Slot() const { return slot_; }

    // Holding the rewind keys: each call shows the moment one step further back; false when
    // the ring holds none older. Done gives how many steps back the play now is and ends it.
    bool PreviewBack();
    int PreviewDone();
    int Previewing() const { return static_cast<int>(previewBack_); }

    const RewindRing& Ring() const { return ring_; }
    // The slot's file name in the save folder.
    static std::string SlotName(int slot) { return "state" + std::to_string(slot); }

private:
    void Start();
    void StepDone();
    void SaveSlot(int slot);
    void LoadSlot(int slot);
    void Rewind(int steps);
    // s becomes the play; the ring starts again from it.
    void Take(Snapshot& s);
    // The play as it is now: pushed onto the ring or starting it again, and kept for
    // --save-state (the play's end releases keys, which must not be in the state).
    void Keep(bool push);
    const std::string& Game();

    GameInput& input_;
    std::function<void(const std::string&)> say_;
    std::unique_ptr<Snapshot> start_;
    std::string saveAtEnd_;
    std::string last_;  // the play after its last step, for saveAtEnd_
    std::string game_;  // the game's fingerprint, once needed
    bool keepRing_ = false;
    RewindRing ring_{RewindSteps, RewindBudget_bytes};
    int slot_ = 1;
    std::string preview_;  // the moment shown while the rewind keys are held
    size_t previewBack_ = 0;
};

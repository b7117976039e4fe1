// The player's session: save-state slots, state files and the rewind ring.
#include "session/PlaySession.h"

#include <iostream>
#include <stdexcept>
#include <utility>

#include "runtime/GameLifecycle.h"
#include "session/Snapshot.h"
#include "session/StateFile.h"
#include "state/Saves.h"

PlaySession::PlaySession(GameInput& input, std::function<void(const std::string&)> say)
    : input_(input), say_(std::move(say)) {}

// Defined here because the header only declares Snapshot, and the unique_ptr in start_ needs the
// whole type to delete it.
PlaySession::~PlaySession() = default;

const std::string& PlaySession::Game() {
    if (game_.empty()) game_ = GameFingerprint();
    return game_;
}

bool PlaySession::StartFrom(const std::string& path, std::string& why) {
    auto s = std::make_unique<Snapshot>();
    if (!ReadStateFile(path, Game(), *s, why)) return false;
    start_ = std::move(s);
    return true;
}

// The lambdas capture this, so the session must outlive the hooks it gives back. The caller's
// StepDone is moved into the new one and still runs; a Start or BeforeGameEnd it had set is
// replaced.
StepHooks PlaySession::Wrap(StepHooks hooks) {
    hooks.Start = [this] { Start(); };
    // The play is kept before the input's own hook, which may end it (--steps): the end
    // releases the keys, and the state is the play's, not its end's.
    hooks.StepDone = [this, done = std::move(hooks.StepDone)] {
        StepDone();
        if (done) done();
    };
    hooks.BeforeGameEnd = [this] {
        if (saveAtEnd_.empty()) return;
        try {
            WriteStateFile(saveAtEnd_, PackState(last_, Game()));
        } catch (const std::runtime_error& e) {
            std::cerr << "kessary: cannot write the state: " << e.what() << "\n";
        }
    };
    return hooks;
}

void PlaySession::Start() {
    if (start_) {
        Take(*start_);
        // Applying the state moved parts out of it, so it serves one start; a later Start runs
        // GameStart.
        start_.reset();
        return;
    }
    GameStart();
    Keep(false);
}

void PlaySession::StepDone() {
    Keep(true);
}

void PlaySession::Keep(bool push) {
    if (!keepRing_ && saveAtEnd_.empty()) return;
    // The pieces below are views into this local. That is enough, since the ring copies the head
    // and tail and holds the pixels before the call returns.
    const SnapshotBytes snapshot = EncodeSnapshotParts(input_.HeldKeys());
    if (!saveAtEnd_.empty()) last_ = snapshot.Joined();
    if (!keepRing_) return;
    const RewindRing::Pieces pieces{snapshot.Head, snapshot.Pixels.Bytes, snapshot.Tail};
    if (push)
        ring_.Push(pieces, snapshot.Pixels);
    else
        ring_.Reset(pieces, snapshot.Pixels);
}

void PlaySession::Take(Snapshot& s) {
    ApplySnapshot(s);
    input_.RestoreHeldKeys(s.HeldKeys);
    // A snapshot does not carry Paused, and applying one may start another track, so a paused play
    // has its music paused again afterwards.
    if (State.Play.Paused) State.Loaded.TheSounds.PauseMusic();
    Keep(false);
}

void PlaySession::Act(const InputEvent& e) {
    switch (e.What) {
        case InputEvent::Kind::SaveState:
            SaveSlot(e.Code);
            break;
        case InputEvent::Kind::LoadState:
            LoadSlot(e.Code);
            break;
        case InputEvent::Kind::Rewind:
            Rewind(e.Code);
            break;
        default:
            break;
    }
}

void PlaySession::ChooseSlot(int slot) {
    if (slot < 1 || slot > Slots) return;
    slot_ = slot;
    say_("Slot " + std::to_string(slot));
}

void PlaySession::SaveSlot(int slot) {
    const std::string name = SlotName(slot);
    try {
        // The state is packed before WriteSave is called, so a failure in packing does not reach
        // the slot's file.
        const std::string bytes = PackState(EncodeSnapshot(input_.HeldKeys()), Game());
        WriteSave(name, [&bytes](const std::string& path) { WriteStateFile(path, bytes); });
        say_("State saved in slot " + std::to_string(slot));
    } catch (const std::runtime_error& e) {
        std::cerr << "kessary: cannot save the state of slot " << slot << ": " << e.what() << "\n";
        say_("Cannot save slot " + std::to_string(slot) + ": " + e.what());
    }
}

void PlaySession::LoadSlot(int slot) {
    const std::string path = SaveReadPath(SlotName(slot));
    // Read into a local first: the play is untouched until the whole file has been accepted.
    Snapshot s;
    std::string why;
    if (path.empty() || !ReadStateFile(path, Game(), s, why)) {
        if (why == "there is no such file") why = "it is empty";
        std::cerr << "kessary: cannot load slot " << slot << ": " << why << "\n";
        say_("Cannot load slot " + std::to_string(slot) + ": " + why);
        return;
    }
    Take(s);
    say_("State of slot " + std::to_string(slot) + " loaded");
}

void PlaySession::Rewind(int steps) {
    size_t back = static_cast<size_t>(steps);
    if (ring_.Empty()) return;
    Snapshot s;
    // The ring holds only what this player encoded for this game.
    if (!DecodeSnapshot(ring_.Rewind(back), s)) return;
    // Take is not used here, because its Keep(false) would empty the ring and lose the moments
    // still older. back is by now the number of steps really taken: asking for 50 with 20 kept
    // gives 20, and the message says so.
    ApplySnapshot(s);
    input_.RestoreHeldKeys(s.HeldKeys);
    say_("Rewound " + std::to_string(back) + (back == 1 ? " step" : " steps"));
}

// The first call copies the newest moment, and each call then undoes one more difference on that
// copy, not all of them from the newest again. previewBack_ counts from the newest moment, so
// nothing may be pushed between calls. Held keys are left alone.
bool PlaySession::PreviewBack() {
    if (ring_.Empty()) return false;
    if (previewBack_ == 0) preview_ = ring_.Peek(previewBack_);
    if (!ring_.Older(preview_, previewBack_)) return false;
    ++previewBack_;
    Snapshot s;
    if (DecodeSnapshot(preview_, s)) ApplySnapshot(s);
    return true;
}

// The ring still holds the moments after the one shown; Rewind with the returned count drops them.
int PlaySession::PreviewDone() {
    const int back = static_cast<int>(previewBack_);
    previewBack_ = 0;
    preview_.clear();
    return back;
}

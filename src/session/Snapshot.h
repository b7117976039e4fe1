// One moment of a play between two steps, as bytes: everything a step reads or writes, so that
// a play taken up again from it goes on exactly as it would have.
//
// GUI thread only, between steps (never inside one, nor between a step and its room change).
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "state/GameState.h"

// What a snapshot gives back: the parts of the game state a play changes, and the keys the
// input component holds down.
struct Snapshot {
    RoomState Room;  // without its background tile, which the room's picture gives again
    InputState Input;
    std::set<int32_t> HeldKeys;
    int32_t Score = 0;
    int32_t LastScoreShown = 0;
    std::string Caption;
    std::unique_ptr<CVariableList> Globals;
    std::mt19937 Random;
    DrawState Draw;
    StoredValueTable Stored;
    HighScoreTable HighScores;
    int32_t Music = 0;
};

// The bytes of a snapshot as the three stretches they are made of: the room's pixels are
// the room bitmap's own, held as they are while Pixels.Owner lives, so that a snapshot kept
// every step need not copy them.
struct SnapshotBytes {
    std::string Head;
    HeldBytes Pixels;
    std::string Tail;
    std::string Joined() const;
};

// The current play (State and heldKeys) as bytes.
std::string EncodeSnapshot(const std::set<int32_t>& heldKeys);
SnapshotBytes EncodeSnapshotParts(const std::set<int32_t>& heldKeys);
// Reads bytes as EncodeSnapshot wrote them for the loaded game; false when they are not such
// bytes (truncated, damaged, naming an object or room the game lacks).
bool DecodeSnapshot(const std::string& bytes, Snapshot& s);
// Makes s the current play: the room's background tile is made again, the window gets the
// room's size, the caption and the room as it was, and the music is started again when
// another one played. The held keys stay in s for the input component.
void ApplySnapshot(Snapshot& s);

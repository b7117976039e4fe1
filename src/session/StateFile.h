// Save-state files: a versioned header naming the player and the game, then a packed
// snapshot. Read as untrusted input: a file is refused with one reason, never half used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct Snapshot;

// The state format this player writes and reads.
constexpr uint32_t StateFormat = 1;
// Larger files, and snapshots that would unpack larger, are refused unread.
constexpr size_t MaxStateBytes = 256u * 1024 * 1024;

// A digest of the loaded game's definition: its objects, rooms and sounds files and the
// pictures and sounds they name (not its saves nor its help text).
std::string GameFingerprint();

// The file for snapshot (EncodeSnapshot's bytes) of the game of fingerprint game.
std::string PackState(const std::string& snapshot, const std::string& game);
// The snapshot of a state file's bytes for the game of fingerprint game, decoded for the
// loaded game; false with why ("it is damaged") when it cannot be.
bool UnpackState(const std::string& file, const std::string& game, Snapshot& s, std::string& why);

// Reads the state file at path as UnpackState does; why also says when it cannot be read.
bool ReadStateFile(const std::string& path, const std::string& game, Snapshot& s, std::string& why);
// Writes bytes to path through the platform's all-or-nothing writer (IOError on failure).
void WriteStateFile(const std::string& path, const std::string& bytes);

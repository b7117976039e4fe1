// A game that runs away with the player: too many instances, or memory that runs out in a
// step. It ends as an aborted game does, its end and its saves included, never by a signal.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>

// The most instances a room holds at once; making one more ends the game.
inline constexpr int32_t MaxInstances = 1000000;

// Thrown where the game cannot go on; caught by RunGuarded.
class GameHalt : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws GameHalt when the room already holds MaxInstances instances.
void CheckInstanceRoom();

// Runs operation (the game's start, a step, a room change, its end). A GameHalt or memory that
// runs out abandons it: the message goes to stderr and, while the game runs, into a fatal error
// box, and the game is stopped as its Abort would stop it.
void RunGuarded(const std::function<void()>& operation);

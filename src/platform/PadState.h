// A game controller's named buttons and directions at one moment, as the pad-to-keys mapping
// and the player's chord read them. No SDL here: the input component reads it too.
#pragma once

#include <cstdint>

enum class PadControl : uint8_t { Up, Down, Left, Right, A, B, X, Y, Back, Start };
constexpr int PadControlCount = 10;

struct PadState {
    bool Connected = false;  // false: no game controller (a plain joystick has no names)
    uint32_t Held = 0;       // bit 1 << control for each control held
    bool IsHeld(PadControl c) const { return (Held >> static_cast<int>(c)) & 1u; }
    void Hold(PadControl c) { Held |= 1u << static_cast<int>(c); }
};

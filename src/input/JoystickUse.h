// Whether the loaded game reads the joystick, which decides whether a game controller is
// joystick 1 or gives keys by default.
#pragma once

// True when an object has a keyboard event for a keypad key 1 to 9 (the joystick's
// directions reach the game as those), or code or an expression that asks keypressed,
// lastkeypressed or check_key about a keypad key (96 to 105, vk_numpad0 among them).
bool GameReadsJoystick();

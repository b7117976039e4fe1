// Qt keys as the Windows virtual-key codes the game knows.
#pragma once

#include <Qt>
#include <cstdint>

// The Windows virtual-key code of a Qt key, or 0 for a key the game cannot see. The keypad
// carries Qt::KeypadModifier; scanCode (the X11 key code) tells the digit of a shifted digit
// key, whose Qt key is its symbol.
int32_t VirtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers, uint32_t scanCode);

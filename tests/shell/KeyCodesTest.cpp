// Qt keys as the Windows virtual-key codes the game knows.
#include <gtest/gtest.h>

#include "shell/KeyCodes.h"

namespace {

// Checks the translation row by row: Qt key, modifiers and scan code in, Windows code out. The
// same Qt key can mean several keys, and the other two arguments settle which. Key_0 is 48 on the
// main row but 96 with the keypad modifier, and Key_Asterisk is 106 on the keypad but 56, the 8
// key, when shifted without a scan code.
TEST(VirtualKeyCode, MapsQtKeysToWindowsCodes) {
    const Qt::KeyboardModifiers none = Qt::NoModifier, pad = Qt::KeypadModifier;
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        // The scan code as X11 numbers keys: 10 is the key of the digit 1 and 19 that of 0,
        // whatever character the layout puts on them with Shift. 0 means that none is known.
        uint32_t scanCode;
        // 0 means the key has no code for the game, as with the volume key.
        int32_t vk;
    };
    // clang-format off
    const Case cases[] = {
        {Qt::Key_A, none, 0, 65},          {Qt::Key_Z, Qt::ShiftModifier, 0, 90},
        {Qt::Key_0, none, 0, 48},          {Qt::Key_9, none, 0, 57},
        {Qt::Key_Left, none, 0, 37},       {Qt::Key_Up, none, 0, 38},
        {Qt::Key_Right, none, 0, 39},      {Qt::Key_Down, none, 0, 40},
        {Qt::Key_F1, none, 0, 112},        {Qt::Key_F12, none, 0, 123},
        {Qt::Key_Return, none, 0, 13},     {Qt::Key_Enter, pad, 0, 13},
        {Qt::Key_Escape, none, 0, 27},     {Qt::Key_Space, none, 0, 32},
        {Qt::Key_Shift, none, 0, 16},      {Qt::Key_Control, none, 0, 17},
        {Qt::Key_Alt, none, 0, 18},        {Qt::Key_Tab, none, 0, 9},
        {Qt::Key_Backtab, none, 0, 9},     {Qt::Key_Backspace, none, 0, 8},
        {Qt::Key_Insert, none, 0, 45},     {Qt::Key_Delete, none, 0, 46},
        {Qt::Key_Home, none, 0, 36},       {Qt::Key_End, none, 0, 35},
        {Qt::Key_PageUp, none, 0, 33},     {Qt::Key_PageDown, none, 0, 34},
        // The keypad with NumLock on, then off.
        {Qt::Key_0, pad, 90, 96},          {Qt::Key_7, pad, 79, 103},
        {Qt::Key_9, pad, 0, 105},          {Qt::Key_Asterisk, pad, 0, 106},
        {Qt::Key_Plus, pad, 0, 107},       {Qt::Key_Minus, pad, 0, 109},
        {Qt::Key_Home, pad, 79, 36},       {Qt::Key_Clear, pad, 84, 12},
        {Qt::Key_Up, pad, 80, 38},         {Qt::Key_Insert, pad, 90, 45},
        // Shifted digits: the scan code tells the key; without one the US layout does.
        {Qt::Key_Exclam, Qt::ShiftModifier, 10, 49},
        {Qt::Key_ParenRight, Qt::ShiftModifier, 19, 48},
        {Qt::Key_Asterisk, Qt::ShiftModifier, 0, 56},
        {Qt::Key_Plus, Qt::ShiftModifier, 0, 187},
        {Qt::Key_VolumeUp, none, 0, 0},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyCode(c.qtKey, c.modifiers, c.scanCode), c.vk)
            << std::hex << "Qt key 0x" << c.qtKey << " scan " << std::dec << c.scanCode;
}

}  // namespace

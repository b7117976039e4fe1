// Whether a game reads the joystick: keypad key events, and code asking about keypad keys.
#include <gtest/gtest.h>

#include <filesystem>

#include "input/JoystickUse.h"
#include "state/GameLoader.h"
#include "support/GameFixture.h"

namespace {

class JoystickUse : public GameFixture {
protected:
    // A game of one object whose event slot holds one code action.
    bool ReadsJoystick(int slot, const std::string& code) {
        Game.Write("objects", "version 1.4\n1\nthing\n0 1\n" + std::to_string(slot) +
                                  "\n1\n811 -1 0\n" + code + "\n\n1\n-1\n\n");
        Game.Write("rooms", "1\nRoom\n0\n\n0\n0\n20\n\n4 3\n8\n1\n1 1 1\n\n");
        Game.Write("sounds", "0\n");
        FreshGameState();
        UseFolder();
        LoadGame();
        return GameReadsJoystick();
    }
};

TEST_F(JoystickUse, KeypadEventsAndCodeAboutKeypadKeysReadTheJoystick) {
    constexpr int step = 3, keys = 10;
    const struct {
        int slot;
        const char* code;
        bool reads;
    } cases[] = {
        {keys + 104, "y = y - 8", true},  // keypad 8, the joystick up
        {keys + 97, "x = x - 8", true},   // keypad 1
        {keys + 96, "x = 0", false},      // keypad 0: no direction
        {keys + 38, "y = y - 8", false},  // the up arrow
        {keys + 65, "fire = 1", false},   // A: a letter key as much as button 1
        {step, "if keypressed = vk_numpad0 + 6 then x = x + 8", true},
        {step, "if check_key(104) then y = y - 8", true},
        {step, "if LastKeyPressed = 98 then y = y + 8", true},
        {step, "if keypressed = vk_left then x = x - 8", false},
        {step, "x = x + 100", false},  // a keypad key's number alone reads no key
        {step, "if keypressed = 104.5 then x = 0", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadsJoystick(c.slot, c.code), c.reads) << c.code;
}

TEST_F(JoystickUse, TheDemoReadsTheJoystick) {
    std::filesystem::copy(std::filesystem::path(KESSARY_SOURCE_DIR) / "Games" / "LanternGarden",
                          Game.Folder(), std::filesystem::copy_options::recursive);
    UseFolder();
    LoadGame();
    EXPECT_TRUE(GameReadsJoystick());
}

}  // namespace

// Joystick 1 through SDL: axes scaled to 0..65535, buttons 1-4 as bits, none is no error.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/SdlJoystick.h"

namespace {

TEST(SdlJoystick, ReadsJoystickOneAndReportsNoneAsFalse) {
    SdlJoystick joystick;
    uint32_t x = 7, y = 7, buttons = 7;
    if (SDL_NumJoysticks() == 0) {
        EXPECT_FALSE(joystick.GetPos(x, y, buttons));
    }
    // A virtual joystick stands in for a real one (the first one found is joystick 1).
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 6, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    if (index != 0) GTEST_SKIP() << "a real joystick is joystick 1 here";
    SDL_Joystick* stick = SDL_JoystickOpen(index);
    ASSERT_NE(stick, nullptr);

    struct Case {
        Sint16 axisX, axisY;
        std::vector<int> pressed;
        uint32_t x, y, buttons;
    };
    const Case cases[] = {
        {-32768, 32767, {}, 0, 65535, 0},
        {0, 0, {0, 3}, 32768, 32768, 1 | 8},
        {1000, -1000, {1, 2, 4, 5}, 33768, 31768, 2 | 4},  // buttons past 4 are not seen
    };
    for (const Case& c : cases) {
        SDL_JoystickSetVirtualAxis(stick, 0, c.axisX);
        SDL_JoystickSetVirtualAxis(stick, 1, c.axisY);
        for (int b = 0; b < 6; ++b)
            SDL_JoystickSetVirtualButton(stick, b,
                                         std::count(c.pressed.begin(), c.pressed.end(), b) ? 1 : 0);
        ASSERT_TRUE(joystick.GetPos(x, y, buttons));
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(buttons, c.buttons);
    }
    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(index);
    EXPECT_FALSE(joystick.GetPos(x, y, buttons)) << "unplugged";
}

}  // namespace

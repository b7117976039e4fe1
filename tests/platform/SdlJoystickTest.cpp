// Joystick 1 through SDL: a game controller by its names (the D-pad at full deflection, A to
// Y as buttons 1 to 4), a plain joystick by its axes and buttons, plugged in and out while
// reading; and a joystick-reading game driven by the pad.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/SdlJoystick.h"
#include "runtime/GameLifecycle.h"
#include "runtime/StepPhases.h"
#include "state/GameLoader.h"
#include "state/GameState.h"
#include "support/GameFixture.h"
#include "support/VirtualPad.h"

namespace {

// Ok starts false, so a Reading that GetPos never filled counts as a failed read.
struct Reading {
    bool Ok = false;
    uint32_t X = 0, Y = 0, Buttons = 0;
};

// GetPos writes through its three reference arguments and tells by its return value whether
// joystick 1 could be read. Both land in one struct, so a test can check them in a single
// expression.
Reading Read(SdlJoystick& joystick) {
    Reading r;
    r.Ok = joystick.GetPos(r.X, r.Y, r.Buttons);
    return r;
}

// Holds these buttons and lets go of the others.
void PressOnly(VirtualPad& pad, const std::vector<VirtualPad::Button>& pressed) {
    // The loop relies on the enumerators from A to Start having consecutive values. Each button in
    // that range is set on every call, pressed or not, so nothing held in one table case leaks
    // into the next.
    for (int b = VirtualPad::A; b <= VirtualPad::Start; ++b)
        pad.Set(static_cast<VirtualPad::Button>(b),
                std::count(pressed.begin(), pressed.end(), b) != 0);
}

// ASSERT_TRUE returns from this helper alone: after a failed read the coordinates are not
// compared, but the calling test goes on with its next line.
void ExpectReading(SdlJoystick& joystick, uint32_t x, uint32_t y, uint32_t buttons) {
    const Reading r = Read(joystick);
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.X, x);
    EXPECT_EQ(r.Y, y);
    EXPECT_EQ(r.Buttons, buttons);
}

// The virtual device must be joystick 1: a real one plugged into this machine comes first.
#define REQUIRE_FIRST(pad)                               \
    ASSERT_GE((pad).Index(), 0) << (pad).Error();        \
    ASSERT_TRUE((pad).Error().empty()) << (pad).Error(); \
    if ((pad).Index() != 0) GTEST_SKIP() << "a real joystick is joystick 1 here"

// The SdlJoystick exists before the device is plugged in, so it has to pick the device up while
// reading. REQUIRE_FIRST must stand in the test body itself, because its assertions and its skip
// return from the function they are written in.
TEST(SdlJoystick, APlainJoystickIsReadByItsAxesAndFirstFourButtons) {
    SdlJoystick joystick;
    VirtualPad stick(false);
    REQUIRE_FIRST(stick);
    struct Case {
        Sint16 axisX, axisY;
        std::vector<VirtualPad::Button> pressed;
        uint32_t x, y, buttons;
    };
    // An axis is shifted by 32768 into the range 0 to 65535: -32768 becomes 0, 1000 becomes 33768
    // and -1000 becomes 31768. Buttons form a bit mask, with A as 1, B as 2, X as 4 and Y as 8, so
    // A and Y together read 9.
    const Case cases[] = {
        {-32768, 32767, {}, 0, 65535, 0},
        {0, 0, {VirtualPad::A, VirtualPad::Y}, 32768, 32768, 1 | 8},
        // Buttons past 4 are not seen.
        {1000, -1000, {VirtualPad::B, VirtualPad::X, VirtualPad::Start}, 33768, 31768, 2 | 4},
    };
    for (const Case& c : cases) {
        stick.Stick(c.axisX, c.axisY);
        PressOnly(stick, c.pressed);
        ExpectReading(joystick, c.x, c.y, c.buttons);
    }
    EXPECT_FALSE(joystick.ReadPad().Connected) << "a plain joystick has no named controls";
    // The switch takes joystick 1 away from game controllers only. The end of the next test shows
    // the opposite outcome for a pad.
    joystick.SetPadGivesKeys(true);
    EXPECT_TRUE(Read(joystick).Ok) << "a plain joystick stays joystick 1";
}

TEST(SdlJoystick, AGameControllerGivesItsDPadStickAndFaceButtons) {
    SdlJoystick joystick;
    VirtualPad pad;
    REQUIRE_FIRST(pad);
    struct Case {
        const char* what;
        Uint8 hat;
        Sint16 stickX, stickY;
        std::vector<VirtualPad::Button> pressed;
        uint32_t x, y, buttons;
        std::vector<PadControl> held;
    };
    using P = PadControl;
    // The columns x, y and buttons are what GetPos reports, held is what ReadPad reports. A D-pad
    // direction beats the stick: hat right with the stick at -32768 reads 65535, and Left is not
    // held. A deflection of 9000 shows in the position (41768) yet holds no direction. Back and
    // Start pressed together blank the button mask although ReadPad still lists A, while Back
    // alone with B and X leaves 2 | 4 intact.
    const Case cases[] = {
        {"centred", SDL_HAT_CENTERED, 0, 0, {}, 32768, 32768, 0, {}},
        {"D-pad left-up", SDL_HAT_LEFTUP, 0, 0, {}, 0, 0, 0, {P::Up, P::Left}},
        {"D-pad over the stick", SDL_HAT_RIGHT, -32768, 0, {}, 65535, 32768, 0, {P::Right}},
        {"stick down", SDL_HAT_CENTERED, 0, 32767, {}, 32768, 65535, 0, {P::Down}},
        {"stick a little off", SDL_HAT_CENTERED, 9000, -9000, {}, 41768, 23768, 0, {}},
        {"A and Y",
         SDL_HAT_CENTERED,
         0,
         0,
         {VirtualPad::A, VirtualPad::Y},
         32768,
         32768,
         1 | 8,
         {P::A, P::Y}},
        {"B, X and Back",
         SDL_HAT_CENTERED,
         0,
         0,
         {VirtualPad::B, VirtualPad::X, VirtualPad::Back},
         32768,
         32768,
         2 | 4,
         {P::B, P::X, P::Back}},
        {"the chord hides the buttons",
         SDL_HAT_CENTERED,
         0,
         0,
         {VirtualPad::A, VirtualPad::Back, VirtualPad::Start},
         32768,
         32768,
         0,
         {P::A, P::Back, P::Start}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pad.Hat(c.hat);
        pad.Stick(c.stickX, c.stickY);
        PressOnly(pad, c.pressed);
        ExpectReading(joystick, c.x, c.y, c.buttons);
        // The expected state is built with Hold, the same way a real state marks its controls.
        // Comparing the whole Held value also catches a control that is held but should not be.
        PadState expected;
        expected.Connected = true;
        for (PadControl h : c.held) expected.Hold(h);
        const PadState state = joystick.ReadPad();
        EXPECT_TRUE(state.Connected);
        EXPECT_EQ(state.Held, expected.Held);
    }
    // The setting changes what GetPos answers, not the connection: ReadPad goes on reporting the
    // pad, so its controls can still be turned into keys.
    joystick.SetPadGivesKeys(true);
    EXPECT_FALSE(Read(joystick).Ok) << "a pad that gives keys is no joystick 1";
    EXPECT_TRUE(joystick.ReadPad().Connected);
}

TEST(SdlJoystick, PluggingInAndOutIsNoticedAtTheNextRead) {
    SdlJoystick joystick;
    EXPECT_FALSE(joystick.ReadPad().Connected);
    VirtualPad stick(false);
    REQUIRE_FIRST(stick);
    EXPECT_TRUE(Read(joystick).Ok);
    EXPECT_FALSE(joystick.ReadPad().Connected);

    // A game controller plugged in beside the plain joystick takes joystick 1 over.
    VirtualPad pad;
    // REQUIRE_FIRST does not fit here. The plain stick already has index 0, and the macro would
    // skip the test for a pad at another index, so only the error text is checked.
    ASSERT_TRUE(pad.Error().empty()) << pad.Error();
    pad.Hat(SDL_HAT_LEFT);
    Reading r = Read(joystick);
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.X, 0u);
    EXPECT_TRUE(joystick.ReadPad().IsHeld(PadControl::Left));

    // Pulled out while held: one centred reading with no button releases what was held.
    pad.Set(VirtualPad::A, true);
    // Button 1 must be seen as pressed before the unplugging, otherwise there would be nothing for
    // the centred reading to release.
    EXPECT_EQ(Read(joystick).Buttons, 1u);
    // Both devices go, since a remaining plain stick would simply become joystick 1 again.
    pad.Unplug();
    stick.Unplug();
    // ReadPad is the first to meet the loss. It must not use up the one centred reading that
    // GetPos still owes its caller.
    EXPECT_FALSE(joystick.ReadPad().Connected);
    // This centre is 32767, whereas a connected device at rest reads 32768. The reading succeeds
    // once, and the next one fails.
    ExpectReading(joystick, 32767, 32767, 0);
    EXPECT_FALSE(Read(joystick).Ok) << "then there is no joystick";
}

// A joystick-reading game: keypad 6 (the joystick right) moves the thing 8 pixels right,
// the letter A (joystick button 1) 8 pixels down.
class PadDrivesAJoystickGame : public GameFixture {
protected:
    // The files have to be written before LoadGame reads them, and the joystick has to be in
    // Services before GameStart, so that the game's first step can already poll it.
    void SetUp() override {
        GameFixture::SetUp();
        // Each of the two events adds 8 to one coordinate, so the distance moved divided by 8
        // tells how many steps an event ran in.
        Game.Write("objects",
                   "version 1.4\n1\nthing\n0 1\n112\n1\n811 -1 0\nx = x + 8\n\n1\n"
                   "75\n1\n811 -1 0\ny = y + 8\n\n1\n-1\n\n");
        Game.Write("rooms", "1\nRoom\n0\n\n0\n0\n20\n\n8 8\n8\n1\n1 1 1\n\n");
        Game.Write("sounds", "0\n");
        UseFolder();
        LoadGame();
        Services.Joystick = &joystick;
        GameStart();
    }
    // The instance is looked up at each call, so a test sees the position after the latest step
    // and not a copy from before it.
    CInstance& Thing() { return State.Room.TheInstances.Get(1); }

    SdlJoystick joystick;
};

TEST_F(PadDrivesAJoystickGame, DPadMovesTheThingAButtonOneAndUnpluggingLetsGo) {
    VirtualPad pad;
    REQUIRE_FIRST(pad);
    // Positions are compared with the start, which keeps the numbers below independent of where
    // the room places the thing.
    const double x = Thing().X, y = Thing().Y;
    pad.Hat(SDL_HAT_RIGHT);
    DoStep();
    EXPECT_EQ(State.Input.KeyPressed, 102) << "keypad 6";
    DoStep();
    // Two steps with the direction held make 2 * 8 = 16 pixels, so the event runs in each step and
    // not just when the key goes down.
    EXPECT_EQ(Thing().X, x + 16) << "held right moves it every step";
    pad.Hat(SDL_HAT_CENTERED);
    pad.Set(VirtualPad::A, true);
    DoStep();
    EXPECT_EQ(State.Input.KeyPressed, 65);
    EXPECT_EQ(Thing().Y, y + 8);
    // X has not moved since the hat was centred, which shows that the right direction was released
    // when the button took over.
    EXPECT_EQ(Thing().X, x + 16);

    pad.Set(VirtualPad::A, false);
    pad.Hat(SDL_HAT_RIGHT);
    DoStep();
    EXPECT_EQ(State.Input.KeyPressed, 102);
    pad.Unplug();
    DoStep();
    EXPECT_EQ(State.Input.KeyPressed, 0) << "pulled out, the direction is let go";
    // One more step to the right was made before the pad was pulled out, 16 + 8 = 24. The step
    // after it must add nothing.
    EXPECT_EQ(Thing().X, x + 24);
}

}  // namespace

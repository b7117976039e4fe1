// Joystick 1 through SDL: the first game controller by its named buttons and sticks (SDL's
// mapping database knows the common pads), else the first plain joystick by its axes 0 and 1
// and buttons 1 to 4. Devices plugged in or out are noticed at the next read.
//
// Threads: GUI thread only (the game's joystick poll runs there too).
#pragma once

#include "platform/PadState.h"
#include "platform/Services.h"

struct _SDL_Joystick;
struct _SDL_GameController;

class SdlJoystick : public IJoystick {
public:
    SdlJoystick();  // starts SDL's game-controller subsystem only
    ~SdlJoystick() override;
    SdlJoystick(const SdlJoystick&) = delete;
    SdlJoystick& operator=(const SdlJoystick&) = delete;

    // A game controller: the left stick or the D-pad (at full deflection) as the position,
    // A, B, X, Y as buttons 1 to 4, none while Back and Start are both held (the player's
    // chord). Right after the device went away: once centred with no button, so that a held
    // direction is released, then false.
    bool GetPos(uint32_t& x, uint32_t& y, uint32_t& buttons) override;
    // The game controller's controls; not Connected for a plain joystick or none.
    PadState ReadPad();
    // While the pad gives keys the game sees no joystick 1 from a game controller; a plain
    // joystick stays joystick 1.
    void SetPadGivesKeys(bool on) { padGivesKeys_ = on; }

private:
    void Update();
    void Open(int index);
    void Close();
    // The position of a game controller, in the game's 0..65535.
    void PadPosition(uint32_t& x, uint32_t& y);

    bool started_ = false;
    bool padGivesKeys_ = false;
    bool released_ = false;  // a device went away since the last GetPos
    int seenDevices_ = -1;
    _SDL_GameController* pad_ = nullptr;
    _SDL_Joystick* stick_ = nullptr;  // the pad's own, or the plain joystick
};

// A game controller without hardware: SDL's virtual joystick with a mapping of the common
// layout (buttons 0-5 A, B, X, Y, Back, Start; the D-pad a hat; the left stick axes 0 and 1),
// so that SDL knows it as a game controller. SDL's joystick subsystem must be running (an
// SdlJoystick starts it).
#pragma once

#include <SDL2/SDL.h>

#include <string>

class VirtualPad {
public:
    // mapped false: SDL knows it only as a joystick.
    explicit VirtualPad(bool mapped = true);
    ~VirtualPad() { Unplug(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool Plugged() const { return stick_ != nullptr; }
    int Index() const { return index_; }
    std::string Error() const { return error_; }
    // SDL's button numbers of the layout above.
    enum Button { A, B, X, Y, Back, Start };
    void Set(Button b, bool down) { SDL_JoystickSetVirtualButton(stick_, b, down ? 1 : 0); }
    // SDL_HAT_* bits.
    void Hat(Uint8 value) { SDL_JoystickSetVirtualHat(stick_, 0, value); }
    void Stick(Sint16 x, Sint16 y) {
        SDL_JoystickSetVirtualAxis(stick_, 0, x);
        SDL_JoystickSetVirtualAxis(stick_, 1, y);
    }
    void Unplug();

private:
    int index_ = -1;
    SDL_Joystick* stick_ = nullptr;
    std::string error_;
};

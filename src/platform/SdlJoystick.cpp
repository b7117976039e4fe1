// Joystick 1 through SDL's joystick subsystem.
#include "platform/SdlJoystick.h"

#include <SDL2/SDL.h>

SdlJoystick::SdlJoystick() {
    // Qt owns the process: SDL must not take over SIGINT and SIGTERM. There is no SDL
    // window, so joystick state has to be read without one.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    started_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
}

SdlJoystick::~SdlJoystick() {
    if (stick_) SDL_JoystickClose(stick_);
    if (started_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

bool SdlJoystick::GetPos(uint32_t& x, uint32_t& y, uint32_t& buttons) {
    if (!started_) return false;
    SDL_JoystickUpdate();  // also notices joysticks plugged in or out
    if (stick_ && !SDL_JoystickGetAttached(stick_)) {
        SDL_JoystickClose(stick_);
        stick_ = nullptr;
    }
    if (!stick_ && SDL_NumJoysticks() > 0) stick_ = SDL_JoystickOpen(0);
    if (!stick_) return false;
    // SDL's axes run from -32768 to 32767; the game reads 0 to 65535.
    x = static_cast<uint32_t>(SDL_JoystickGetAxis(stick_, 0) + 32768);
    y = static_cast<uint32_t>(SDL_JoystickGetAxis(stick_, 1) + 32768);
    buttons = 0;
    for (int i = 0; i < 4; ++i)
        if (SDL_JoystickGetButton(stick_, i)) buttons |= 1u << i;
    return true;
}

// Joystick 1 through SDL's game-controller and joystick APIs, with hot-plug.
#include "platform/SdlJoystick.h"

#include <SDL2/SDL.h>

namespace {

// SDL's axes run from -32768 to 32767; the game reads 0 to 65535.
uint32_t GameAxis(Sint16 v) {
    return static_cast<uint32_t>(v + 32768);
}

// A stick counts as a direction from where the game's joystick poll leaves the centre.
constexpr uint32_t kLowEdge = 20000;
constexpr uint32_t kHighEdge = 44000;

struct NamedButton {
    SDL_GameControllerButton Button;
    PadControl Control;
};
constexpr NamedButton kNamedButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PadControl::Up},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadControl::Down},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadControl::Left},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadControl::Right},
    {SDL_CONTROLLER_BUTTON_A, PadControl::A},
    {SDL_CONTROLLER_BUTTON_B, PadControl::B},
    {SDL_CONTROLLER_BUTTON_X, PadControl::X},
    {SDL_CONTROLLER_BUTTON_Y, PadControl::Y},
    {SDL_CONTROLLER_BUTTON_BACK, PadControl::Back},
    {SDL_CONTROLLER_BUTTON_START, PadControl::Start},
};

// The device that is joystick 1: the first game controller, else the first joystick.
int PreferredDevice(int count) {
    for (int i = 0; i < count; ++i)
        if (SDL_IsGameController(i)) return i;
    return count > 0 ? 0 : -1;
}

}  // namespace

SdlJoystick::SdlJoystick() {
    // Qt owns the process: SDL must not take over SIGINT and SIGTERM. There is no SDL
    // window, so joystick state has to be read without one.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!started_) return;
    // Everything is read by polling: nobody drains SDL's event queue.
    SDL_JoystickEventState(SDL_IGNORE);
    SDL_GameControllerEventState(SDL_IGNORE);
}

SdlJoystick::~SdlJoystick() {
    Close();
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlJoystick::Open(int index) {
    if (SDL_IsGameController(index)) {
        pad_ = SDL_GameControllerOpen(index);
        stick_ = pad_ ? SDL_GameControllerGetJoystick(pad_) : nullptr;
    } else {
        stick_ = SDL_JoystickOpen(index);
    }
}

void SdlJoystick::Close() {
    if (pad_)
        SDL_GameControllerClose(pad_);
    else if (stick_)
        SDL_JoystickClose(stick_);
    if (stick_) released_ = true;
    pad_ = nullptr;
    stick_ = nullptr;
}

void SdlJoystick::Update() {
    SDL_JoystickUpdate();  // also notices devices plugged in or out
    if (stick_ && !SDL_JoystickGetAttached(stick_)) Close();
    const int count = SDL_NumJoysticks();
    if (count == seenDevices_ && stick_) return;
    seenDevices_ = count;
    // A game controller plugged in beside a plain joystick takes joystick 1 over.
    const int index = PreferredDevice(count);
    if (index < 0) return;
    if (stick_ && SDL_JoystickGetDeviceInstanceID(index) == SDL_JoystickInstanceID(stick_)) return;
    Close();
    Open(index);
}

void SdlJoystick::PadPosition(uint32_t& x, uint32_t& y) {
    x = GameAxis(SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_LEFTX));
    y = GameAxis(SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_LEFTY));
    // The D-pad is a full deflection, over whatever the stick says.
    if (SDL_GameControllerGetButton(pad_, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) x = 0;
    if (SDL_GameControllerGetButton(pad_, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) x = 65535;
    if (SDL_GameControllerGetButton(pad_, SDL_CONTROLLER_BUTTON_DPAD_UP)) y = 0;
    if (SDL_GameControllerGetButton(pad_, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) y = 65535;
}

bool SdlJoystick::GetPos(uint32_t& x, uint32_t& y, uint32_t& buttons) {
    if (!started_) return false;
    Update();
    buttons = 0;
    if (pad_ && !padGivesKeys_) {
        PadPosition(x, y);
        const bool chord = SDL_GameControllerGetButton(pad_, SDL_CONTROLLER_BUTTON_BACK) &&
                           SDL_GameControllerGetButton(pad_, SDL_CONTROLLER_BUTTON_START);
        const SDL_GameControllerButton face[] = {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B,
                                                 SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y};
        for (int i = 0; i < 4 && !chord; ++i)
            if (SDL_GameControllerGetButton(pad_, face[i])) buttons |= 1u << i;
    } else if (stick_ && !pad_) {
        x = GameAxis(SDL_JoystickGetAxis(stick_, 0));
        y = GameAxis(SDL_JoystickGetAxis(stick_, 1));
        for (int i = 0; i < 4; ++i)
            if (SDL_JoystickGetButton(stick_, i)) buttons |= 1u << i;
    } else if (released_ && !stick_) {
        x = y = 32767;
    } else {
        return false;
    }
    released_ = false;
    return true;
}

PadState SdlJoystick::ReadPad() {
    PadState state;
    if (!started_) return state;
    Update();
    if (!pad_) return state;
    state.Connected = true;
    for (const NamedButton& b : kNamedButtons)
        if (SDL_GameControllerGetButton(pad_, b.Button)) state.Hold(b.Control);
    uint32_t x = 0, y = 0;
    PadPosition(x, y);
    if (x < kLowEdge) state.Hold(PadControl::Left);
    if (x > kHighEdge) state.Hold(PadControl::Right);
    if (y < kLowEdge) state.Hold(PadControl::Up);
    if (y > kHighEdge) state.Hold(PadControl::Down);
    return state;
}

// Joystick 1 through SDL's joystick subsystem.
#pragma once

#include "platform/Services.h"

struct _SDL_Joystick;

class SdlJoystick : public IJoystick {
public:
    SdlJoystick();  // starts SDL's joystick subsystem only
    ~SdlJoystick() override;
    SdlJoystick(const SdlJoystick&) = delete;
    SdlJoystick& operator=(const SdlJoystick&) = delete;

    bool GetPos(uint32_t& x, uint32_t& y, uint32_t& buttons) override;

private:
    bool started_ = false;
    _SDL_Joystick* stick_ = nullptr;
};

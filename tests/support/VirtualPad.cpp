// A game controller without hardware, through SDL's virtual joystick and a mapping.
#include "support/VirtualPad.h"

VirtualPad::VirtualPad(bool mapped) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = mapped ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = 2;
    desc.nbuttons = 6;
    desc.nhats = mapped ? 1 : 0;
    desc.name = mapped ? "Kessary test pad" : "Kessary test stick";
    index_ = SDL_JoystickAttachVirtualEx(&desc);
    if (index_ < 0) {
        error_ = SDL_GetError();
        return;
    }
    if (mapped) {
        char guid[33];
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index_), guid, sizeof guid);
        // A virtual device's GUID carries its name's CRC, which a mapping must name too.
        const std::string mapping = std::string(guid) + "," + desc.name +
                                    ",a:b0,b:b1,x:b2,y:b3,back:b4,start:b5,dpup:h0.1,"
                                    "dpright:h0.2,dpdown:h0.4,dpleft:h0.8,leftx:a0,lefty:a1,crc:" +
                                    std::string(guid).substr(4, 4) + ",";
        if (SDL_GameControllerAddMapping(mapping.c_str()) < 0) error_ = SDL_GetError();
    }
    stick_ = SDL_JoystickOpen(index_);
    if (!stick_) error_ = SDL_GetError();
}

void VirtualPad::Unplug() {
    if (!stick_) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(stick_);
    SDL_JoystickClose(stick_);
    stick_ = nullptr;
    // The device index may have moved since it was attached.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
}

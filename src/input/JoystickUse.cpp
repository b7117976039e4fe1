// Whether the loaded game reads the joystick: its keypad key events and code.
#include "input/JoystickUse.h"

#include <cctype>
#include <string>

#include "state/GameState.h"

namespace {

constexpr int32_t kKeypad0 = 96;
constexpr int32_t kKeypad9 = 105;

bool IsKeyName(std::string name) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name == "keypressed" || name == "lastkeypressed" || name == "check_key";
}

// Scripts name keys by number (the key constants scan as numbers too): a keypad key beside
// a word that reads keys is a game reading the joystick's directions.
bool AsksAboutKeypad(const CTokenList& tokens) {
    bool keyWord = false;
    bool keypad = false;
    for (const CToken& t : tokens.Items) {
        if (t.Kind == tkName && IsKeyName(t.Name)) keyWord = true;
        if (t.Kind == tkValue && t.Value.Kind == kindNumber) {
            const double n = t.Value.Number;
            if (n >= kKeypad0 && n <= kKeypad9 && n == static_cast<int32_t>(n)) keypad = true;
        }
    }
    return keyWord && keypad;
}

bool ListReadsJoystick(const CActionList& list) {
    for (const auto& action : list.Items)
        if (AsksAboutKeypad(action->Arg1Tokens) || AsksAboutKeypad(action->Arg2Tokens)) return true;
    return false;
}

}  // namespace

bool GameReadsJoystick() {
    const CObjectList& objects = State.Loaded.TheObjects;
    for (int32_t n = 1; n <= objects.Count(); ++n) {
        const CObject& object = objects.Get(n);
        for (size_t slot = 0; slot < object.Events.size(); ++slot) {
            const CActionList& list = *object.Events[slot];
            const int64_t key = static_cast<int64_t>(slot) - evKeyBase;
            if (key > kKeypad0 && key <= kKeypad9 && list.Count() > 0) return true;
            if (ListReadsJoystick(list)) return true;
        }
    }
    return false;
}

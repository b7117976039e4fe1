// The pad-to-keys mapping: its settings and the key events of a controller's changes.
#include "input/PadKeys.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace {

using Kind = InputEvent::Kind;

// As a keyboard's own repeat: the first repetition after half a second, then 30 a second.
constexpr uint32_t kRepeatDelay_ms = 500;
constexpr uint32_t kRepeatPeriod_ms = 33;

// Indexed by the value of PadControl, so the order must follow that enum. The names stay in lower
// case because ApplyPadSetting lowers a setting's name before comparing it with them.
constexpr const char* kControlNames[PadControlCount] = {"up", "down", "left", "right", "a",
                                                        "b",  "x",    "y",    "back",  "start"};

constexpr uint32_t Bit(PadControl c) {
    return 1u << static_cast<int>(c);
}

constexpr uint32_t kChord = Bit(PadControl::Back) | Bit(PadControl::Start);

bool IsChordButton(PadControl c) {
    return c == PadControl::Back || c == PadControl::Start;
}

// For a text of blanks only, the forward search stops at the end and the backward one at the
// beginning, so first is past last; the comparison turns that into an empty string instead of an
// invalid range.
std::string Trim(const std::string& s) {
    const auto space = [](unsigned char ch) { return std::isspace(ch) != 0; };
    auto first = std::find_if_not(s.begin(), s.end(), space);
    auto last = std::find_if_not(s.rbegin(), s.rend(), space).base();
    return first < last ? std::string(first, last) : std::string();
}

std::string Lower(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// A key code 0 (none) to 255, written in decimal digits only.
bool ParseKeyCode(const std::string& text, int32_t& key) {
    // At most three digits reach stoi, so it can neither throw nor overflow: "007" gives 7, "256"
    // fails the range check below, and "-1" fails here. On failure key keeps its old value.
    if (text.empty() || text.size() > 3 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char ch) { return std::isdigit(ch); }))
        return false;
    const int32_t n = std::stoi(text);
    if (n > 255) return false;
    key = n;
    return true;
}

}  // namespace

const char* PadControlName(PadControl c) {
    return kControlNames[static_cast<int>(c)];
}

namespace {

// The name of a key a player binds most, else its code.
std::string KeyName(int32_t code) {
    switch (code) {
        case 0: return "nothing";
        case 8: return "Backspace";
        case 9: return "Tab";
        case 13: return "Enter";
        case 27: return "Escape";
        case 32: return "Space";
        case 37: return "Left";
        case 38: return "Up";
        case 39: return "Right";
        case 40: return "Down";
        default: break;
    }
    // The key codes of digits and capital letters equal their characters, so 65 reads as "A".
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z'))
        return std::string(1, static_cast<char>(code));
    // Appended, not added to a literal: GCC 12 warns falsely of overlapping copies there.
    std::string name = code >= 112 && code <= 123 ? "F" : "key ";
    // 112 gives "F1" (112 - 111) and 123 gives "F12"; a code without a name here, such as 200,
    // gives "key 200".
    name += std::to_string(code >= 112 && code <= 123 ? code - 111 : code);
    return name;
}

}  // namespace

std::string PadBindingsText(const PadBindings& bindings) {
    // Indexed by PadKeysMode, so the order must stay Auto, On, Off.
    static const char* const when[] = {"for games that do not read the joystick", "for every game",
                                       "never"};
    std::string text = "  A pad gives keys ";
    text.append(when[static_cast<int>(bindings.Mode)]).append(":\n");
    for (int c = 0; c < PadControlCount; ++c) {
        // The directions on one line, the buttons on the next.
        text.append(c == 0 ? "  " : (c == static_cast<int>(PadControl::A) ? "\n  " : ", "));
        text.append(PadControlName(static_cast<PadControl>(c))).append(": ");
        text.append(KeyName(bindings.Key[c]));
    }
    return text.append("\n");
}

bool ApplyPadSetting(PadBindings& bindings, const std::string& name, const std::string& value,
                     std::string& problem) {
    const std::string n = Lower(Trim(name));
    const std::string v = Lower(Trim(value));
    // rfind from position 0 can match only at the start, which makes this a prefix test. A setting
    // of another kind counts as handled, so one settings text can serve several readers.
    if (n.rfind("pad-", 0) != 0) return true;
    const std::string control = n.substr(4);
    if (control == "keys") {
        if (v == "auto" || v == "on" || v == "off") {
            bindings.Mode =
                v == "auto" ? PadKeysMode::Auto : (v == "on" ? PadKeysMode::On : PadKeysMode::Off);
            return true;
        }
        problem = n + ": \"" + v + "\" is none of auto, on, off";
        return false;
    }
    for (int c = 0; c < PadControlCount; ++c) {
        if (control != PadControlName(static_cast<PadControl>(c))) continue;
        // The key is written straight into the binding, and only when the value is good; a bad or
        // empty value leaves the earlier binding in force.
        if (ParseKeyCode(v, bindings.Key[c])) return true;
        problem = n + ": \"" + v + "\" is no key code (0 for none, up to 255)";
        return false;
    }
    problem = n + ": there is no such pad setting";
    return false;
}

std::vector<std::string> ParsePadBindings(const std::string& text, PadBindings& bindings) {
    std::vector<std::string> problems;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        line = Trim(line);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        const size_t equals = line.find('=');
        // This reason stands only when the line has no equals sign; ApplyPadSetting puts its own
        // in place when it refuses a setting.
        std::string problem = "no \"=\"";
        // The cut is at the first equals sign. A refused line does not stop the reading: later
        // lines still apply, and of two lines for one control the last good one wins.
        if (equals != std::string::npos &&
            ApplyPadSetting(bindings, line.substr(0, equals), line.substr(equals + 1), problem))
            continue;
        problems.push_back("line " + std::to_string(number) + ": " + problem);
    }
    return problems;
}

// For a control without an action the result is false and action is left unset, so callers must
// test the result before reading it.
bool ChordAction(PadControl c, SessionAction& action) {
    switch (c) {
        case PadControl::A:
            action = SessionAction::Pause;
            return true;
        case PadControl::B:
            action = SessionAction::Rewind;
            return true;
        case PadControl::X:
            action = SessionAction::SaveState;
            return true;
        case PadControl::Y:
            action = SessionAction::LoadState;
            return true;
        default:
            return false;
    }
}

// Compares the held controls with those of the last call and turns the differences into events. It
// must also be called while nothing changes, since key repetition is sent from here, at most one a
// call.
PadOutput PadKeys::Change(const PadState& now, uint32_t now_ms) {
    PadOutput out;
    const uint32_t held = now.Connected ? now.Held : 0;
    if (!now.Connected) {
        // Pulled out: what it held is let go, and Back or Start held then is no press.
        chordMade_ = true;
    }
    // Set before the releases are handled, and cleared only after them once both buttons are up.
    // If Back is let go first and Start later, neither counts as a tap.
    if ((held & kChord) == kChord) chordMade_ = true;
    // Releases go before presses, so when one control takes over a key from another in the same
    // call, the game sees the key go up and down again, a fresh press.
    for (int i = 0; i < PadControlCount; ++i) {
        const auto c = static_cast<PadControl>(i);
        const bool was = lastHeld_ & Bit(c);
        const bool is = held & Bit(c);
        if (was && !is) Release(c, out);
    }
    for (int i = 0; i < PadControlCount; ++i) {
        const auto c = static_cast<PadControl>(i);
        if (!(lastHeld_ & Bit(c)) && (held & Bit(c))) Press(c, held, out, now_ms);
    }
    if ((held & kChord) == 0) chordMade_ = false;
    // The unsigned difference keeps working when the millisecond clock wraps. Just after a press
    // at 1000, repeatAt_ is 1500 and the difference is a huge number, so nothing is due; from 1500
    // on it is small and the key repeats.
    if (repeatKey_ != 0 && keyHolds_[repeatKey_] > 0 && now_ms - repeatAt_ < 0x80000000u) {
        out.Keys.push_back({.What = Kind::KeyDown, .Code = repeatKey_});
        // Counted from now rather than from the time that was due, so a late call gives one
        // repetition and no burst to catch up.
        repeatAt_ = now_ms + kRepeatPeriod_ms;
    }
    lastHeld_ = held;
    return out;
}

// The chord is tested before keys_, so its actions work even when the pad gives no keys.
// Directions have no chord action and still give their keys while the chord is held.
void PadKeys::Press(PadControl c, uint32_t held, PadOutput& out, uint32_t now_ms) {
    SessionAction action;
    // Pressed with the chord held, a face button is the player's, never the game's.
    if ((held & kChord) == kChord && ChordAction(c, action)) {
        out.Actions.push_back(action);
        return;
    }
    if (!keys_ || IsChordButton(c)) return;
    const int32_t key = bindings_.KeyOf(c);
    // This range also guards keyHolds_, which KeyDown and KeyUp index by key without a check.
    if (key <= 0 || key > 255) return;
    // Remembers that this control put a key down. A button that gave a chord action never gets the
    // bit, so Release sends no key-up for it.
    down_ |= Bit(c);
    KeyDown(key, out);
    // The newest key takes over the repetition. When it goes up the repetition ends, and a key
    // held longer does not resume it.
    repeatKey_ = key;
    repeatAt_ = now_ms + kRepeatDelay_ms;
}

void PadKeys::Release(PadControl c, PadOutput& out) {
    const int32_t key = bindings_.KeyOf(c);
    if (IsChordButton(c)) {
        // Back and Start alone are taps: their keys go down and up as they are let go.
        if (keys_ && !chordMade_ && key > 0 && key <= 255) {
            // Both events go out in one call. If another control holds the same key, as B does
            // with Start by default, KeyUp only lowers the count and the key stays down.
            KeyDown(key, out);
            KeyUp(key, out);
        }
        return;
    }
    if (!(down_ & Bit(c))) return;
    down_ &= ~Bit(c);
    KeyUp(key, out);
}

// Sends an event for each control, even if another already holds the key; the count is what delays
// the key-up.
void PadKeys::KeyDown(int32_t key, PadOutput& out) {
    ++keyHolds_[key];
    out.Keys.push_back({.What = Kind::KeyDown, .Code = key});
}

void PadKeys::KeyUp(int32_t key, PadOutput& out) {
    // Two controls on one key: it is up when the last of them is let go.
    if (keyHolds_[key] > 0 && --keyHolds_[key] > 0) return;
    if (repeatKey_ == key) repeatKey_ = 0;
    out.Keys.push_back({.What = Kind::KeyUp, .Code = key});
}

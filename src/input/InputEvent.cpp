// Input events as text: one table of kinds both reads and writes them.
#include "input/InputEvent.h"

#include <climits>
#include <sstream>

namespace {

// One number of an event's line: the member it fills and the values it may take.
struct Field {
    int InputEvent::*Member;
    int Min;
    int Max;
};

constexpr Field KeyCode{&InputEvent::Code, INT_MIN, INT_MAX};
constexpr Field Button{&InputEvent::Code, 1, 3};
constexpr Field PosX{&InputEvent::X, INT_MIN, INT_MAX};
constexpr Field PosY{&InputEvent::Y, INT_MIN, INT_MAX};
constexpr Field Slot{&InputEvent::Code, 1, 9};
constexpr Field Steps{&InputEvent::Code, 1, INT_MAX};

struct KindText {
    InputEvent::Kind Kind;
    const char* Name;
    int Count;  // of Fields, in the order they are written
    Field Fields[3];
};

constexpr KindText Kinds[] = {
    {InputEvent::Kind::KeyDown, "key-down", 1, {KeyCode}},
    {InputEvent::Kind::KeyUp, "key-up", 1, {KeyCode}},
    {InputEvent::Kind::MouseDown, "mouse-down", 3, {Button, PosX, PosY}},
    {InputEvent::Kind::MouseUp, "mouse-up", 3, {Button, PosX, PosY}},
    {InputEvent::Kind::MouseMove, "mouse-move", 2, {PosX, PosY}},
    {InputEvent::Kind::SaveState, "save-state", 1, {Slot}},
    {InputEvent::Kind::LoadState, "load-state", 1, {Slot}},
    {InputEvent::Kind::Rewind, "rewind", 1, {Steps}},
    {InputEvent::Kind::Close, "close", 0, {}},
};

const KindText* FindKind(const std::string& name) {
    for (const KindText& k : Kinds)
        if (name == k.Name) return &k;
    return nullptr;
}

const KindText& TextOf(InputEvent::Kind kind) {
    for (const KindText& k : Kinds)
        if (k.Kind == kind) return k;
    return Kinds[std::size(Kinds) - 1];
}

}  // namespace

bool ParseInputLine(const std::string& line, InputEvent& e) {
    std::istringstream words(line);
    std::string name;
    if (!(words >> e.Step) || e.Step < 1 || !(words >> name)) return false;
    const KindText* kind = FindKind(name);
    if (!kind) return false;
    e = InputEvent{.Step = e.Step, .What = kind->Kind};
    for (int i = 0; i < kind->Count; ++i) {
        const Field& f = kind->Fields[i];
        int value = 0;
        if (!(words >> value) || value < f.Min || value > f.Max) return false;
        e.*f.Member = value;
    }
    std::string extra;
    return !(words >> extra);
}

bool ParseInputScript(const std::string& text, std::vector<InputEvent>& events, int& errorLine) {
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        std::string word;
        if (!(std::istringstream(line) >> word)) continue;  // a blank line
        InputEvent e;
        if (!ParseInputLine(line, e)) {
            errorLine = lineNumber;
            return false;
        }
        events.push_back(e);
    }
    return true;
}

std::string FormatInputEvent(const InputEvent& e) {
    const KindText& kind = TextOf(e.What);
    std::string line = std::to_string(e.Step);
    // Appended piece by piece: " " + std::to_string(x) makes GCC 12 warn (-Wrestrict) about
    // the insert it inlines, a false positive.
    line.append(" ").append(kind.Name);
    for (int i = 0; i < kind.Count; ++i)
        line.append(" ").append(std::to_string(e.*kind.Fields[i].Member));
    return line;
}

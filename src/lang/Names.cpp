// Names of the script language: how a written name is cut and what its variable part means.
#include "lang/Names.h"

namespace {

struct FieldEntry {
    const char* Name;
    InstanceField Field;
};

// The script's spellings, in lower case. ClassifyName compares them exactly, so "X" is not the
// field x.
const FieldEntry Fields[] = {
    {"x", InstanceField::X},           {"y", InstanceField::Y},
    {"w", InstanceField::W},           {"h", InstanceField::H},
    {"hdir", InstanceField::HDir},     {"vdir", InstanceField::VDir},
    {"hspeed", InstanceField::HSpeed}, {"vspeed", InstanceField::VSpeed},
    {"alarm", InstanceField::Alarm},   {"active", InstanceField::Active},
    {"solid", InstanceField::Solid},   {"visible", InstanceField::Visible},
    {"object", InstanceField::Object}, {"bb_l", InstanceField::BBLeft},
    {"bb_r", InstanceField::BBRight},  {"bb_t", InstanceField::BBTop},
    {"bb_b", InstanceField::BBBottom},
};

struct GameEntry {
    const char* Name;
    GameVariable Game;
};

// No name here is also in Fields, so a name means an instance field or a game variable, not both.
// A name added to both tables would get both meanings from ClassifyName.
const GameEntry GameVariables[] = {
    {"room", GameVariable::Room},
    {"lastroom", GameVariable::LastRoom},
    {"roomwidth", GameVariable::RoomWidth},
    {"roomheight", GameVariable::RoomHeight},
    {"cellsize", GameVariable::CellSize},
    {"score", GameVariable::Score},
    {"mousex", GameVariable::MouseX},
    {"mousey", GameVariable::MouseY},
    {"mousebutton", GameVariable::MouseButton},
    {"lastkeypressed", GameVariable::LastKeyPressed},
    {"keypressed", GameVariable::KeyPressed},
    {"gamespeed", GameVariable::GameSpeed},
    {"back_color", GameVariable::BackColor},
    {"back_x", GameVariable::BackX},
    {"back_y", GameVariable::BackY},
    {"back_hspeed", GameVariable::BackHSpeed},
    {"back_vspeed", GameVariable::BackVSpeed},
};

}  // namespace

// Looks through both tables on their own and leaves None where nothing matches; a name with None
// in both is an ordinary variable as far as these tables go. It expects the part after the prefix,
// as CutName gives it: "other.x" matches nothing, "x" does.
NameClass ClassifyName(const std::string& name) {
    NameClass c;
    for (const auto& f : Fields) {
        if (name == f.Name) {
            c.Field = f.Field;
            break;
        }
    }
    for (const auto& g : GameVariables) {
        if (name == g.Name) {
            c.Game = g.Game;
            break;
        }
    }
    return c;
}

// With "a.b.c" the prefix is "a.b" and the name "c". The result tells ".x", which has a point and
// an empty prefix, from "x", which has none. prefix must not be the same string as written,
// because it is changed before written is read for the last time.
bool CutName(const std::string& written, std::string& prefix, std::string& name) {
    const size_t point = written.rfind('.');
    if (point == std::string::npos) {
        prefix.clear();
        name = written;
        return false;
    }
    prefix = written.substr(0, point);
    name = written.substr(point + 1);
    return true;
}

// Name resolution for scripts: owners, game variables, instance fields, own variables.
#include "script/VariableUnit.h"

#include <string_view>

#include "platform/Numbers.h"
#include "shell/GlobalUnit.h"

namespace {

// Turns names written in scripts, such as ball.x or score, into reads and writes of the running
// game's state. A name is cut at its last point, the prefix becomes an owner code, and the rest is
// matched against two fixed tables that tell fields and game variables from variables made by
// scripts. GetVariable and SetVariable then pick the storage from the owner code and the name's
// class. Reading through an object's name uses one instance, while writing reaches every live one.
// The instances, objects, sounds and globals are shared state, looked up afresh at each call.
struct FieldEntry {
    const char* Name;
    InstanceField Field;
};

// Matching is exact and case-sensitive, so X is not the field x but an own variable. A name added
// here can no longer be an own variable, and needs cases in ReadInstanceField and
// WriteInstanceField.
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

// These names mean a game variable only when written without a prefix: score is the game's Score,
// but self.score is an own variable of the instance.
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

// "At least 1" on the 64-bit rounding, which is the same as greater than 0.5.
bool ToFlag(double x) {
    // Any negative number counts as false, so -1 written to solid clears it, unlike a truth test
    // in C.
    return RoundToInt64(x) >= 1;
}

}  // namespace

double ReadGameVariable(GameVariable game) {
    switch (game) {
        case GameVariable::Room:
            return CurrentRoom;
        case GameVariable::LastRoom:
            return TheRooms.Count();
        case GameVariable::RoomWidth:
            // The cast comes before the product, so it is formed in floating point and not as an
            // integer; cells of 32 in a room 20 wide give 640.
            return static_cast<double>(CellSize) * RoomWidth;
        case GameVariable::RoomHeight:
            return static_cast<double>(CellSize) * RoomHeight;
        case GameVariable::CellSize:
            return CellSize;
        case GameVariable::Score:
            return Score;
        case GameVariable::MouseX:
            return MouseX;
        case GameVariable::MouseY:
            return MouseY;
        case GameVariable::MouseButton:
            return MouseButton;
        case GameVariable::LastKeyPressed:
            return LastKeyPressed;
        case GameVariable::KeyPressed:
            return KeyPressed;
        case GameVariable::GameSpeed:
            return GameSpeed;
        case GameVariable::BackColor:
            return BackColor;
        case GameVariable::BackX:
            return BackX;
        case GameVariable::BackY:
            return BackY;
        case GameVariable::BackHSpeed:
            return BackHSpeed;
        case GameVariable::BackVSpeed:
            return BackVSpeed;
        case GameVariable::None:
            break;
    }
    return 0;
}

// Most values are rounded to whole numbers, but the background's position and speed keep their
// fractions: 2.7 written to score stores 3, written to back_x it stays 2.7. The default case
// catches None and the read-only variables and changes nothing.
bool WriteGameVariable(GameVariable game, double x) {
    switch (game) {
        case GameVariable::Score:
            Score = RoundToInt32(x);
            return true;
        case GameVariable::MouseX:
            MouseX = RoundToInt32(x);
            return true;
        case GameVariable::MouseY:
            MouseY = RoundToInt32(x);
            return true;
        case GameVariable::MouseButton:
            MouseButton = RoundToInt32(x);
            return true;
        case GameVariable::LastKeyPressed:
            LastKeyPressed = RoundToInt32(x);
            return true;
        case GameVariable::KeyPressed:
            KeyPressed = RoundToInt32(x);
            return true;
        case GameVariable::GameSpeed:
            GameSpeed = RoundToInt32(x);
            return true;
        case GameVariable::BackColor:
            BackColor = RoundToInt32(x);
            return true;
        case GameVariable::BackX:
            BackX = x;
            return true;
        case GameVariable::BackY:
            BackY = x;
            return true;
        case GameVariable::BackHSpeed:
            BackHSpeed = x;
            return true;
        case GameVariable::BackVSpeed:
            BackVSpeed = x;
            return true;
        default:
            return false;
    }
}

double ReadInstanceField(const CInstance& inst, InstanceField field) {
    switch (field) {
        case InstanceField::X:
            return inst.X;
        case InstanceField::Y:
            return inst.Y;
        case InstanceField::W:
            return inst.W;
        case InstanceField::H:
            return inst.H;
        case InstanceField::HDir:
            return inst.HDir;
        case InstanceField::VDir:
            return inst.VDir;
        case InstanceField::HSpeed:
            return inst.HSpeed;
        case InstanceField::VSpeed:
            return inst.VSpeed;
        case InstanceField::Alarm:
            return inst.Alarm;
        case InstanceField::Active:
            return inst.Active ? 1 : 0;
        case InstanceField::Solid:
            return inst.Solid ? 1 : 0;
        case InstanceField::Visible:
            return inst.Visible ? 1 : 0;
        case InstanceField::Object:
            return inst.ObjectNumber;
        case InstanceField::BBLeft:
            return inst.BBLeft;
        case InstanceField::BBRight:
            return inst.BBRight;
        case InstanceField::BBTop:
            return inst.BBTop;
        case InstanceField::BBBottom:
            return inst.BBBottom;
        case InstanceField::None:
            break;
    }
    return 0;
}

// Gives false without touching inst for None, w, h and object. The field alone decides the result,
// never x, so IsWritableField can answer without an instance.
bool WriteInstanceField(CInstance& inst, InstanceField field, double x) {
    switch (field) {
        case InstanceField::X:
            inst.X = x;
            return true;
        case InstanceField::Y:
            inst.Y = x;
            return true;
        case InstanceField::HDir:
            inst.HDir = x;
            return true;
        case InstanceField::VDir:
            inst.VDir = x;
            return true;
        case InstanceField::HSpeed:
            inst.HSpeed = x;
            return true;
        case InstanceField::VSpeed:
            inst.VSpeed = x;
            return true;
        case InstanceField::Alarm:
            inst.Alarm = RoundToInt32(x);
            return true;
        case InstanceField::Active:
            inst.Active = ToFlag(x);
            return true;
        case InstanceField::Solid:
            inst.Solid = ToFlag(x);
            return true;
        case InstanceField::Visible:
            inst.Visible = ToFlag(x);
            return true;
        case InstanceField::BBLeft:
            inst.BBLeft = x;
            return true;
        case InstanceField::BBRight:
            inst.BBRight = x;
            return true;
        case InstanceField::BBTop:
            inst.BBTop = x;
            return true;
        case InstanceField::BBBottom:
            inst.BBBottom = x;
            return true;
        default:
            return false;
    }
}

// Has to name the same exceptions as the default case of WriteInstanceField; a field made writable
// in one place must be changed in the other.
bool IsWritableField(InstanceField field) {
    return field != InstanceField::None && field != InstanceField::W && field != InstanceField::H &&
           field != InstanceField::Object;
}

// Takes the live match with the lowest index; destroyed instances can still be in the list and are
// passed over. Because of the fallback to self, the result alone does not tell whether object n
// had an instance.
CInstance& FirstInstanceOf(int32_t n, CInstance& self) {
    for (int32_t i = 1; i <= TheInstances.Count; ++i) {
        CInstance& inst = TheInstances.Get(i);
        if (!inst.Destroyed && inst.ObjectNumber == n) return inst;
    }
    return self;
}

namespace {

// A field name wins over an own variable, so a variable called x never gets into Variables through
// here. A field takes only value.Number, an own variable the whole RValue.
bool SetInstanceVariable(CInstance& instance, const std::string& name, InstanceField field,
                         const RValue& value) {
    if (field != InstanceField::None) return WriteInstanceField(instance, field, value.Number);
    instance.Variables.SetValue(name, value);
    return true;
}

}  // namespace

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

// The four reserved words are tried before the objects, so an object named self cannot be reached
// by its name. Objects count from 1, which keeps them apart from ownerNone at 0 and the negative
// codes. Of two objects with the same name, the lower number is found.
bool FindOwner(const std::string& prefix, int32_t& code) {
    using namespace std::literals;
    // string_view comparisons test the length first: most names fail at once.
    if (prefix == "self"sv) {
        code = ownerSelf;
        return true;
    }
    if (prefix == "other"sv) {
        code = ownerOther;
        return true;
    }
    if (prefix == "sound"sv) {
        code = ownerSound;
        return true;
    }
    if (prefix == "global"sv) {
        code = ownerGlobal;
        return true;
    }
    for (int32_t n = 1; n <= TheObjects.Count(); ++n) {
        if (TheObjects.Get(n).Name == prefix) {
            code = n;
            return true;
        }
    }
    // The -1 left on failure equals ownerSelf, so only the false result tells an unknown prefix
    // from self.
    code = -1;
    return false;
}

bool FindSoundNumber(const std::string& name, int32_t& n) {
    for (int32_t i = 1; i <= TheSounds.Count(); ++i) {
        if (TheSounds.Get(i).Name == name) {
            n = i;
            return true;
        }
    }
    n = 0;
    return false;
}

// For a.b.c the prefix is a.b and the name c; a point at the end gives an empty name and still
// true. prefix must not be the same string as written, because it is overwritten before name is
// taken.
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

bool SplitName(const std::string& written, int32_t& owner, std::string& name) {
    std::string prefix;
    if (!CutName(written, prefix, name)) {
        owner = ownerNone;
        return true;
    }
    return FindOwner(prefix, owner);
}

bool GetVariable(CInstance& self, CInstance& other, int32_t owner, const std::string& name,
                 RValue& value) {
    return GetVariable(self, other, owner, name, ClassifyName(name), value);
}

// A bare name is tried as owner word or object, then game variable, then field of self, then own
// variable of self. nameClass must come from ClassifyName for this same name, since nothing here
// compares the two.
bool GetVariable(CInstance& self, CInstance& other, int32_t owner, const std::string& name,
                 NameClass nameClass, RValue& value) {
    // Set before any branch, so that the early failures leave the number 0 and not what the
    // caller's value held before.
    value.Kind = kindNumber;
    value.Number = 0;
    if (owner == ownerNone) {
        int32_t code;
        if (FindOwner(name, code)) {
            // A bare self, other or object name is itself a value: self reads as -1, other as -2,
            // and object 3 as 3. The words global and sound have no such value and fail.
            if (code == ownerGlobal || code == ownerSound) return false;
            value.Number = code;
            return true;
        }
        if (nameClass.Game != GameVariable::None) {
            value.Number = ReadGameVariable(nameClass.Game);
            return true;
        }
    } else if (owner == ownerSound) {
        int32_t n;
        const bool found = FindSoundNumber(name, n);
        value.Number = n;
        return found;
    } else if (owner == ownerGlobal) {
        return TheGlobals && TheGlobals->GetValue(name, value);
    }

    CInstance* inst = &self;
    if (owner == ownerOther)
        inst = &other;
    else if (owner > 0)
        inst = &FirstInstanceOf(owner, self);
    if (nameClass.Field != InstanceField::None) {
        value.Number = ReadInstanceField(*inst, nameClass.Field);
        return true;
    }
    return inst->Variables.GetValue(name, value);
}

bool SetVariable(CInstance& self, CInstance& other, int32_t owner, const std::string& name,
                 const RValue& value) {
    return SetVariable(self, other, owner, name, ClassifyName(name), value);
}

bool SetVariable(CInstance& self, CInstance& other, int32_t owner, const std::string& name,
                 NameClass nameClass, const RValue& value) {
    switch (owner) {
        case ownerNone: {
            int32_t code;
            // Owner words and object names can be read but not assigned; otherwise a script could
            // make an own variable that a bare read would never reach.
            if (FindOwner(name, code)) return false;
            // Read-only game variables fail here too.
            if (nameClass.Game != GameVariable::None)
                return WriteGameVariable(nameClass.Game, value.Number);
            return SetInstanceVariable(self, name, nameClass.Field, value);
        }
        case ownerSound:
            return false;
        case ownerGlobal:
            if (!TheGlobals) return false;  // no game
            TheGlobals->SetValue(name, value);
            return true;
        case ownerOther:
            return SetInstanceVariable(other, name, nameClass.Field, value);
        default:
            break;
    }
    if (owner < 0) return SetInstanceVariable(self, name, nameClass.Field, value);

    // Starts as true, so an object without a live instance gives success with nothing written. The
    // count is taken once, before the loop.
    bool result = true;
    const int32_t count = TheInstances.Count;
    for (int32_t i = 1; i <= count; ++i) {
        CInstance& inst = TheInstances.Get(i);
        if (!inst.Destroyed && inst.ObjectNumber == owner)
            result = SetInstanceVariable(inst, name, nameClass.Field, value);
    }
    return result;
}

// Asks for no owner, so a name that is also an object's or a game variable's still lands in this
// instance.
bool SetInstanceVariable(CInstance& instance, const std::string& name, const RValue& value) {
    return SetInstanceVariable(instance, name, ClassifyName(name).Field, value);
}

// Script variables: owners, game variables, instance fields, own variables; by text and resolved.
#include "script/Variables.h"

#include <string_view>
#include <utility>
#include <vector>

#include "platform/Numbers.h"
#include "state/GameState.h"

namespace {

// "At least 1" on the 64-bit rounding, which is the same as greater than 0.5.
bool ToFlag(double x) {
    // The 64-bit rounding lets a large value such as 3000000000, which does not fit in 32 bits,
    // still count as true.
    return RoundToInt64(x) >= 1;
}

bool SetInstanceVariable(CInstance& instance, const std::string& name, InstanceField field,
                         const RValue& value) {
    if (field != InstanceField::None) return WriteInstanceField(instance, field, value.Number);
    instance.Variables.SetValue(name, value);
    return true;
}

// The object names as last seen, and their generation; Checked while a SteadyObjects holds
// and the names have been compared since it began.
struct ObjectNames {
    // Names[n - 1] belongs to object n, as objects count from 1.
    std::vector<std::string> Names;
    // Raised at each difference found and never lowered, so a number kept from earlier stays
    // different even if the old names return.
    uint64_t Generation = 1;
    // How many SteadyObjects are alive now; they may nest.
    int32_t Steady = 0;
    bool Checked = false;
};

// At file scope, not in a function: asked at every run of code, it needs no guard.
ObjectNames seenNames;

bool WriteInstance(CInstance& inst, const NameInfo& name, const RValue& value) {
    if (name.Class.Field != InstanceField::None)
        return WriteInstanceField(inst, name.Class.Field, value.Number);
    inst.Variables.SetValue(name.Key, value, name.Slot);
    return true;
}

}  // namespace

double ReadGameVariable(GameVariable game) {
    switch (game) {
        case GameVariable::Room:
            return State.Room.CurrentRoom;
        case GameVariable::LastRoom:
            return State.Loaded.TheRooms.Count();
        case GameVariable::RoomWidth:
            // Multiplied as double: 50000 by 50000 gives 2500000000, which is past the range of a
            // 32-bit integer.
            return static_cast<double>(State.Room.CellSize) * State.Room.RoomWidth;
        case GameVariable::RoomHeight:
            return static_cast<double>(State.Room.CellSize) * State.Room.RoomHeight;
        case GameVariable::CellSize:
            return State.Room.CellSize;
        case GameVariable::Score:
            return State.Play.Score;
        case GameVariable::MouseX:
            return State.Input.MouseX;
        case GameVariable::MouseY:
            return State.Input.MouseY;
        case GameVariable::MouseButton:
            return State.Input.MouseButton;
        case GameVariable::LastKeyPressed:
            return State.Input.LastKeyPressed;
        case GameVariable::KeyPressed:
            return State.Input.KeyPressed;
        case GameVariable::GameSpeed:
            return State.Room.GameSpeed;
        case GameVariable::BackColor:
            return State.Room.BackColor;
        case GameVariable::BackX:
            return State.Room.BackX;
        case GameVariable::BackY:
            return State.Room.BackY;
        case GameVariable::BackHSpeed:
            return State.Room.BackHSpeed;
        case GameVariable::BackVSpeed:
            return State.Room.BackVSpeed;
        case GameVariable::None:
            break;
    }
    return 0;
}

// Gives false for None and for the variables a script may only read, and then changes nothing.
// Score, input, speed and colour are stored as whole numbers, so a script that adds 0.4 to a score
// of 10 reads back 10 however often it does so.
bool WriteGameVariable(GameVariable game, double x) {
    switch (game) {
        case GameVariable::Score:
            State.Play.Score = RoundToInt32(x);
            return true;
        case GameVariable::MouseX:
            State.Input.MouseX = RoundToInt32(x);
            return true;
        case GameVariable::MouseY:
            State.Input.MouseY = RoundToInt32(x);
            return true;
        case GameVariable::MouseButton:
            State.Input.MouseButton = RoundToInt32(x);
            return true;
        case GameVariable::LastKeyPressed:
            State.Input.LastKeyPressed = RoundToInt32(x);
            return true;
        case GameVariable::KeyPressed:
            State.Input.KeyPressed = RoundToInt32(x);
            return true;
        case GameVariable::GameSpeed:
            State.Room.GameSpeed = RoundToInt32(x);
            return true;
        case GameVariable::BackColor:
            State.Room.BackColor = RoundToInt32(x);
            return true;
        case GameVariable::BackX:
            State.Room.BackX = x;
            return true;
        case GameVariable::BackY:
            State.Room.BackY = x;
            return true;
        case GameVariable::BackHSpeed:
            State.Room.BackHSpeed = x;
            return true;
        case GameVariable::BackVSpeed:
            State.Room.BackVSpeed = x;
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

bool WriteInstanceField(CInstance& inst, InstanceField field, double x) {
    // Counts writes to position, active, solid and the bounding box, even when the new value
    // equals the old one. A write to another field, such as visible or hspeed, leaves the counter
    // alone. Code that assigns these members directly goes past the count, so such writes belong
    // here.
    switch (field) {
        case InstanceField::X:
        case InstanceField::Y:
        case InstanceField::Active:
        case InstanceField::Solid:
        case InstanceField::BBLeft:
        case InstanceField::BBRight:
        case InstanceField::BBTop:
        case InstanceField::BBBottom:
            ++State.Room.InstanceChanges;
            break;
        default:
            break;
    }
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

bool IsWritableField(InstanceField field) {
    return field != InstanceField::None && field != InstanceField::W && field != InstanceField::H &&
           field != InstanceField::Object;
}

CInstance& FirstInstanceOf(int32_t n, CInstance& self) {
    for (int32_t i = 1; i <= State.Room.TheInstances.Count; ++i) {
        CInstance& inst = State.Room.TheInstances.Get(i);
        if (!inst.Destroyed && inst.ObjectNumber == n) return inst;
    }
    return self;
}

// A failed lookup costs a pass over all object names. NameInfo::Resolve keeps the answer, so that
// ReadName and WriteName need not ask again for the same name.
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
    for (int32_t n = 1; n <= State.Loaded.TheObjects.Count(); ++n) {
        if (State.Loaded.TheObjects.Get(n).Name == prefix) {
            code = n;
            return true;
        }
    }
    code = -1;
    return false;
}

// Runs at every read, for resolved names too: Resolve stores no sound number, and
// ObjectListGeneration watches object names only, so it would not show that a stored sound number
// had gone stale.
bool FindSoundNumber(const std::string& name, int32_t& n) {
    for (int32_t i = 1; i <= State.Loaded.TheSounds.Count(); ++i) {
        if (State.Loaded.TheSounds.Get(i).Name == name) {
            n = i;
            return true;
        }
    }
    n = 0;
    return false;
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

// This is the lookup by text. Its order for a bare name, owner word or object, then game variable,
// then self, is the one NameInfo::Resolve has to keep, or the same script name would mean two
// things.
bool GetVariable(CInstance& self, CInstance& other, int32_t owner, const std::string& name,
                 NameClass nameClass, RValue& value) {
    value.Kind = kindNumber;
    value.Number = 0;
    if (owner == ownerNone) {
        int32_t code;
        if (FindOwner(name, code)) {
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
        // Field and game variable names have no special meaning here: global.x and global.score
        // are ordinary globals. Without a globals store the read fails and leaves 0.
        return State.Play.TheGlobals && State.Play.TheGlobals->GetValue(name, value);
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
            // Checked first, so assigning to self or to an object's name fails even if the
            // instance already holds an own variable of that name.
            if (FindOwner(name, code)) return false;
            // Read-only game variables fail here too.
            if (nameClass.Game != GameVariable::None)
                return WriteGameVariable(nameClass.Game, value.Number);
            return SetInstanceVariable(self, name, nameClass.Field, value);
        }
        case ownerSound:
            return false;
        case ownerGlobal:
            if (!State.Play.TheGlobals) return false;  // no game
            State.Play.TheGlobals->SetValue(name, value);
            return true;
        case ownerOther:
            return SetInstanceVariable(other, name, nameClass.Field, value);
        default:
            break;
    }
    if (owner < 0) return SetInstanceVariable(self, name, nameClass.Field, value);

    // With no live instance of the object the loop writes nothing and the result stays true. A
    // read falls back to self instead, so after ball.hp = 5 with no ball alive, reading ball.hp
    // gives the hp of self.
    bool result = true;
    const int32_t count = State.Room.TheInstances.Count;
    for (int32_t i = 1; i <= count; ++i) {
        CInstance& inst = State.Room.TheInstances.Get(i);
        if (!inst.Destroyed && inst.ObjectNumber == owner)
            result = SetInstanceVariable(inst, name, nameClass.Field, value);
    }
    return result;
}

bool SetInstanceVariable(CInstance& instance, const std::string& name, const RValue& value) {
    return SetInstanceVariable(instance, name, ClassifyName(name).Field, value);
}

// Works out once what GetVariable and SetVariable decide at each call, and leaves it in Read,
// Write and Number for ReadName and WriteName to follow. Class must be set before, since it is
// read here. The answer holds only while the object names stay the same, so it has to be worked
// out again when ObjectListGeneration gives a new number. With object 3 named ball, ball.x gives
// Access::Object and Number 3, while a bare ball reads as the number 3 and cannot be written.
void NameInfo::Resolve() {
    int32_t owner = ownerNone;
    // Without a prefix FindOwner is not called and owner stays ownerNone. An unknown prefix leaves
    // owner at -1, which the switch below takes as self, so PrefixExists has to be looked at
    // before Read and Write are used.
    PrefixExists = !HasPrefix || FindOwner(Prefix, owner);
    Number = 0;
    switch (owner) {
        case ownerNone: {
            int32_t code;
            if (FindOwner(Variable, code)) {
                Read = code == ownerGlobal || code == ownerSound ? Access::Fail : Access::Number;
                Write = Access::Fail;
                Number = code;
            } else if (Class.Game != GameVariable::None) {
                Read = Write = Access::Game;
            } else {
                Read = Write = Access::Self;
            }
            break;
        }
        case ownerSound:
            Read = Access::Sound;
            Write = Access::Fail;
            break;
        case ownerGlobal:
            Read = Write = Access::Global;
            break;
        case ownerOther:
            Read = Write = Access::Other;
            break;
        default:
            if (owner > 0) {
                Read = Write = Access::Object;
                Number = owner;
            } else {
                Read = Write = Access::Self;
            }
            break;
    }
}

// The outermost holder drops any earlier answer, so the next question compares the names anew; an
// inner one keeps the answer already found. Object names must not change while one is alive, since
// the change would go unseen until the last is gone.
SteadyObjects::SteadyObjects() {
    if (seenNames.Steady++ == 0) seenNames.Checked = false;
}

// Only the last one to go clears Checked; from then on each call of ObjectListGeneration compares
// the names again.
SteadyObjects::~SteadyObjects() {
    if (--seenNames.Steady == 0) seenNames.Checked = false;
}

namespace {

// Compares the names with the objects': out of line, so that the answer already checked in
// a step needs no frame.
[[gnu::noinline]] uint64_t CheckObjectNames() {
    ObjectNames& seen = seenNames;
    // True only under a SteadyObjects; without one, nothing promises that the names stay as they
    // are until the next question.
    seen.Checked = seen.Steady > 0;
    const int32_t count = State.Loaded.TheObjects.Count();
    // The counts are compared first and the loop stops at the first difference, so Names is never
    // read past its end.
    bool same = static_cast<int32_t>(seen.Names.size()) == count;
    for (int32_t n = 1; same && n <= count; ++n)
        same = State.Loaded.TheObjects.Get(n).Name == seen.Names[n - 1];
    if (!same) {
        // The list is rebuilt whole, and the generation goes up by one however many names differ.
        // From the empty start at 1, two loaded objects give 2, and renaming one of them later
        // gives 3.
        seen.Names.clear();
        for (int32_t n = 1; n <= count; ++n)
            seen.Names.push_back(State.Loaded.TheObjects.Get(n).Name);
        ++seen.Generation;
    }
    return seen.Generation;
}

}  // namespace

// The same number as before means that the object names and their order have not changed, so what
// was resolved from them still holds.
uint64_t ObjectListGeneration() {
    if (seenNames.Checked) return seenNames.Generation;
    return CheckObjectNames();
}

// Follows name.Read, so Resolve must have run for the present object names. owners.Self must point
// to an instance for self and object access, owners.Other for other. A failed read still sets
// value to a number, 0 for all but sounds by its own line and 0 there through FindSoundNumber.
bool ReadName(const NameInfo& name, const Owners& owners, RValue& value) {
    CInstance* inst = owners.Self;
    switch (name.Read) {
        case Access::Fail:
            SetPlainNumber(value, 0);
            return false;
        case Access::Number:
            SetPlainNumber(value, name.Number);
            return true;
        case Access::Game:
            SetPlainNumber(value, ReadGameVariable(name.Class.Game));
            return true;
        case Access::Sound: {
            int32_t n;
            const bool found = FindSoundNumber(name.Variable, n);
            SetPlainNumber(value, n);
            return found;
        }
        case Access::Global: {
            // A missing globals store and a missing global end the same way, as a null slot. The
            // value is copied out, so the stored one stays as it was.
            const RValue* slot =
                State.Play.TheGlobals ? State.Play.TheGlobals->Find(name.Key, name.Slot) : nullptr;
            if (slot == nullptr) {
                SetPlainNumber(value, 0);
                return false;
            }
            CopyValue(value, *slot);
            return true;
        }
        case Access::Self:
            break;
        case Access::Other:
            inst = owners.Other;
            break;
        case Access::Object:
            // Only the object's number is resolved. The instance is searched for at each read,
            // since instances can be destroyed without any object name changing.
            inst = &FirstInstanceOf(name.Number, *owners.Self);
            break;
    }
    // Self, other and object access meet here and differ only in inst.
    if (name.Class.Field != InstanceField::None) {
        SetPlainNumber(value, ReadInstanceField(*inst, name.Class.Field));
        return true;
    }
    const RValue* slot = inst->Variables.Find(name.Key, name.Slot);
    if (slot == nullptr) {
        SetPlainNumber(value, 0);
        return false;
    }
    CopyValue(value, *slot);
    return true;
}

// May move from value, so the caller must not count on its content afterwards. For a name that
// cannot be written the result is false and no variable changes.
bool WriteName(const NameInfo& name, const Owners& owners, RValue&& value) {
    switch (name.Write) {
        case Access::Game:
            return WriteGameVariable(name.Class.Game, value.Number);
        case Access::Global:
            if (!State.Play.TheGlobals) return false;  // no game
            State.Play.TheGlobals->SetValue(name.Key, std::move(value), name.Slot);
            return true;
        case Access::Self:
        case Access::Other: {
            CInstance& inst = name.Write == Access::Self ? *owners.Self : *owners.Other;
            if (name.Class.Field != InstanceField::None)
                return WriteInstanceField(inst, name.Class.Field, value.Number);
            inst.Variables.SetValue(name.Key, std::move(value), name.Slot);
            return true;
        }
        case Access::Object: {
            // Every live instance of the object, counted once; the last write decides.
            bool result = true;
            const int32_t count = State.Room.TheInstances.Count;
            // Here value is handed on without a move, because the next instance needs it as whole
            // as the first did; the single-owner cases above can give it away.
            for (int32_t i = 1; i <= count; ++i) {
                CInstance& inst = State.Room.TheInstances.Get(i);
                if (!inst.Destroyed && inst.ObjectNumber == name.Number)
                    result = WriteInstance(inst, name, value);
            }
            return result;
        }
        // Catches Fail, which Resolve sets for sounds, owner words and object names. Number and
        // Sound would end here too, but Resolve sets them only for reading.
        default:
            return false;
    }
}

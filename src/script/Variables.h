// Script variables: what a name means (an owner, a game variable, an instance field, an own
// variable) and reading and writing it, by its text or resolved once for compiled code.
#pragma once

#include <cstdint>
#include <string>

#include "lang/Names.h"
#include "lang/Values.h"

class CInstance;

enum : int32_t {
    ownerNone = 0,
    ownerSelf = -1,
    ownerOther = -2,
    ownerGlobal = -3,
    ownerSound = -4
};

bool FindOwner(const std::string& prefix, int32_t& code);
bool FindSoundNumber(const std::string& name, int32_t& n);
bool SplitName(const std::string& written, int32_t& owner, std::string& name);
bool GetVariable(CInstance& self, CInstance& other, int32_t owner, const std::string& name,
                 RValue& value);
bool SetVariable(CInstance& self, CInstance& other, int32_t owner, const std::string& name,
                 const RValue& value);
bool SetInstanceVariable(CInstance& instance, const std::string& name, const RValue& value);

// The game variables and instance fields one by one. The writes give false for the
// read-only ones (room, lastroom, roomwidth, roomheight, cellsize; w, h, object).
double ReadGameVariable(GameVariable game);
bool WriteGameVariable(GameVariable game, double x);
double ReadInstanceField(const CInstance& inst, InstanceField field);
bool WriteInstanceField(CInstance& inst, InstanceField field, double x);
bool IsWritableField(InstanceField field);
// The first live instance of object n, or self when it has none: the instance that a name
// with object n's prefix reads.
CInstance& FirstInstanceOf(int32_t n, CInstance& self);

// GetVariable and SetVariable for a name already classified by ClassifyName.
bool GetVariable(CInstance& self, CInstance& other, int32_t owner, const std::string& name,
                 NameClass nameClass, RValue& value);
bool SetVariable(CInstance& self, CInstance& other, int32_t owner, const std::string& name,
                 NameClass nameClass, const RValue& value);

// Where a name's value comes from, or goes to.
enum class Access : uint8_t {
    Fail,    // cannot be read (or written)
    Number,  // reads as Number: self, other, an object's number
    Game,    // a game variable
    Sound,   // sound.name
    Global,  // global.name
    Self,    // a field or own variable of self,
    Other,   // of other,
    Object,  // of object Number's instances
};

// A name as written, and what it means by the object list it was last resolved against.
struct NameInfo {
    std::string Written;
    std::string Prefix;    // before the last point
    std::string Variable;  // after it, or the whole name
    bool HasPrefix = false;
    // The prefix is not one of self, other, sound, global: its meaning hangs on the objects.
    bool ObjectPrefix = false;
    NameClass Class;
    NameKey Key = nullptr;  // of Variable

    bool PrefixExists = true;
    Access Read = Access::Fail;
    Access Write = Access::Fail;
    int32_t Number = 0;
    // Where the variable was last found in its list; only a hint.
    mutable uint32_t Slot = 0;

    void Resolve();
};

// A number that changes whenever an object name changes, is added or goes. Names resolved
// against one generation stay right until it changes.
uint64_t ObjectListGeneration();

// While one lives (a step: nothing in it loads a game), the object list is known not to
// change, and ObjectListGeneration compares the names once instead of at every run of code.
class SteadyObjects {
public:
    SteadyObjects();
    ~SteadyObjects();
    SteadyObjects(const SteadyObjects&) = delete;
    SteadyObjects& operator=(const SteadyObjects&) = delete;
};

// The instances that self and other stand for where resolved names are read and written.
struct Owners {
    CInstance* Self = nullptr;
    CInstance* Other = nullptr;
};

// GetVariable for a resolved name; value is set whole, the number 0 when the read fails.
bool ReadName(const NameInfo& name, const Owners& owners, RValue& value);
// SetVariable for a resolved name.
bool WriteName(const NameInfo& name, const Owners& owners, RValue&& value);

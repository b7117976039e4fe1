// Name resolution for scripts: owners, game variables, instance fields, own variables.
#pragma once

#include <cstdint>
#include <string>

#include "script/VariableClass.h"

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
// Cuts written at its last point into prefix and name; false when there is no point (the
// prefix is then empty and name the whole text).
bool CutName(const std::string& written, std::string& prefix, std::string& name);
bool SplitName(const std::string& written, int32_t& owner, std::string& name);
bool GetVariable(CInstance& self, CInstance& other, int32_t owner, const std::string& name,
                 RValue& value);
bool SetVariable(CInstance& self, CInstance& other, int32_t owner, const std::string& name,
                 const RValue& value);
bool SetInstanceVariable(CInstance& instance, const std::string& name, const RValue& value);

// What a variable name (the part after the prefix) means apart from the owner lookup.
// It depends on the text alone, so callers may work it out once per name and reuse it.
enum class InstanceField : int8_t {
    None,
    X,
    Y,
    W,
    H,
    HDir,
    VDir,
    HSpeed,
    VSpeed,
    Alarm,
    Active,
    Solid,
    Visible,
    Object,
    BBLeft,
    BBRight,
    BBTop,
    BBBottom,
};
enum class GameVariable : int8_t {
    None,
    Room,
    LastRoom,
    RoomWidth,
    RoomHeight,
    CellSize,
    Score,
    MouseX,
    MouseY,
    MouseButton,
    LastKeyPressed,
    KeyPressed,
    GameSpeed,
    BackColor,
    BackX,
    BackY,
    BackHSpeed,
    BackVSpeed,
};
struct NameClass {
    InstanceField Field = InstanceField::None;
    GameVariable Game = GameVariable::None;
};
NameClass ClassifyName(const std::string& name);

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

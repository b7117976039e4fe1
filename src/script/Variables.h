// Name resolution for scripts: owners, game variables, instance fields, own variables.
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

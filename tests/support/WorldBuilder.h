// A tiny in-memory world for run-time tests: objects with a set box and no sprite file,
// and action lists built from records.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/Action.h"
#include "game/GameObject.h"
#include "state/GameState.h"

// Appends an object whose sprite is size x size pixels, all of them visible (box 0 to
// size - 1); gives its number.
inline int32_t AddBoxObject(int32_t size = 32, bool solid = true, bool active = true) {
    auto object = std::make_unique<CObject>();
    object->Image->Width = size;
    object->Image->Height = size;
    object->BoxLeft = object->BoxTop = 0;
    object->BoxRight = object->BoxBottom = size - 1;
    object->Solid = solid;
    object->Active = active;
    State.Loaded.TheObjects.Items.push_back(std::move(object));
    return State.Loaded.TheObjects.Count();
}

struct ActionSpec {
    ActionSpec(int32_t kind, int32_t appliesTo = -1, int32_t relative = 0, std::string arg1 = "",
               std::string arg2 = "", int32_t objectArg = 1)
        : Kind(kind),
          AppliesTo(appliesTo),
          Relative(relative),
          Arg1(std::move(arg1)),
          Arg2(std::move(arg2)),
          ObjectArg(objectArg) {}
    int32_t Kind;
    int32_t AppliesTo;
    int32_t Relative;
    std::string Arg1;
    std::string Arg2;
    int32_t ObjectArg;
};

// Replaces list with actions built from specs, their arguments scanned as at load.
inline void SetActions(CActionList& list, const std::vector<ActionSpec>& specs) {
    list.Clear();
    for (const ActionSpec& s : specs) {
        auto act = std::make_unique<CAction>();
        act->Kind = s.Kind;
        act->AppliesTo = s.AppliesTo;
        act->Relative = s.Relative;
        act->Arg1 = s.Arg1;
        act->Arg2 = s.Arg2;
        act->Arg1Tokens.Scan(s.Arg1);
        act->Arg2Tokens.Scan(s.Arg2);
        act->ObjectArg = s.ObjectArg;
        list.Items.push_back(std::move(act));
    }
}

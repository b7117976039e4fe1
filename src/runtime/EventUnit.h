// Action execution: runs an event's action list for self and other.
#pragma once

#include <cstdint>

class CAction;
class CActionList;
class CInstance;

void RunActionList(CInstance& self, CInstance& other, CActionList& list);
void RunAction(CInstance& self, CInstance& other, CAction& action);
bool TestAction(CInstance& self, CInstance& other, CAction& action);
int32_t SkipFrom(CActionList& list, int32_t i);
// True when running the list cannot change what a collision scan looks at (positions, boxes,
// solidity, objects, destruction, activity, the instance count): the actions that only turn,
// set speeds or alarms, keep score, play sounds, ask or end the room. Anything else, code
// above all, may. Whoever gives an action kind a new effect on instances must keep this
// list true: the collision phase trusts it.
bool LeavesInstancesAlone(const CActionList& list);

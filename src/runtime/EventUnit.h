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
// True when running the list cannot change what a collision scan looks at, by the
// descriptors' InstanceEffect of its actions: the actions that only turn, set speeds or
// alarms, keep score, play sounds, ask or end the room. Anything else, code above all, may.
bool LeavesInstancesAlone(const CActionList& list);

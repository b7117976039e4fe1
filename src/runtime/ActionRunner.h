// Action execution: runs an event's action list for self and other.
#pragma once

#include <cstdint>

class CAction;
class CActionList;
class CInstance;

void RunActionList(CInstance& self, CInstance& other, CActionList& list);
bool TestAction(CInstance& self, CInstance& other, CAction& action);
int32_t SkipFrom(CActionList& list, int32_t i);

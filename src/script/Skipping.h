// The skipping walk: code that must not take effect (the other branch, a finished loop's
// body) is gone through for the errors a walk of its tokens would still find there.
#pragma once

#include "script/CompiledCode.h"
#include "script/RunRecord.h"

// Walks n without effect: syntax errors, unknown object prefixes and too deep nesting stop
// the run as they would if n ran.
void Skip(const Node& n, RunRecord& r);

// The record of one run of code or an expression, and the errors a run raises: shared by
// the interpreter and the skipping walk.
#pragma once

#include <cstdint>
#include <string>

#include "lang/Tokens.h"
#include "script/CompiledCode.h"
#include "script/NumberEngine.h"
#include "script/Variables.h"

// The instances its names read (Self changes in forall), where its errors are found, and
// how deep it may go.
struct RunRecord : Owners {
    const CTokenList* Tokens = nullptr;
    const std::string* Source = nullptr;
    int32_t Base = 0;   // State.Script.NestingDepth when the run started
    int32_t Limit = 0;  // the deepest level of this run's nodes that may be entered
    bool Stopped = false;
    // This run raised an error itself (a nested run's error is that run's to report).
    bool Failed = false;
    NumberStack Numbers;
};

// Stops the run with message at token index, unless it has stopped already.
[[gnu::cold]] void RecordError(RunRecord& r, int32_t index, const std::string& message);
// The same for a fixed message, so that the text is made there and not in the caller's frame.
[[gnu::cold, gnu::noinline]] void RecordError(RunRecord& r, int32_t index, const char* message);
[[gnu::cold]] void FailTooDeep(const Node& n, RunRecord& r);
// The error of a name whose object prefix names no object.
void ObjectMissing(const Node& n, RunRecord& r);

// A level beyond the limit stops the run, so hostile code cannot exhaust the stack.
inline bool TooDeep(const Node& n, RunRecord& r) {
    if (n.Depth <= r.Limit) [[likely]]
        return false;
    FailTooDeep(n, r);
    return true;
}

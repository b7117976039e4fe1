// A fixture that runs script texts compiled and as the token walk on fresh worlds, and
// compares what each leaves.
#pragma once

#include <string>

#include "game/Instance.h"
#include "support/ScriptRunner.h"

class WalkComparison : public ScriptRunner {
protected:
    // Objects ball (1) and wall (2), a sound; self is the first ball, other the wall, and
    // two more balls, one destroyed. Self and other have own variables (a, t, k; b), there
    // is a global g.
    void BuildWorld();

    // Everything a run can change, as text, with the reports since the last call.
    std::string Snapshot();

    // Runs text both ways on fresh worlds: as code, then as an expression (with its number).
    void ExpectSameAsWalk(const std::string& text);

    CInstance* self_ = nullptr;
    CInstance* other_ = nullptr;
};

// A run's errors: where they are found, as the player reports them.
#include "script/RunRecord.h"

#include "state/GameState.h"

// Writes a run's first error to State.Script, its line and position found from a token index, and
// stops the run; later errors in that run change nothing.
void RecordError(RunRecord& r, int32_t index, const std::string& message) {
    if (r.Stopped) return;
    r.Stopped = true;
    r.Failed = true;
    State.Script.ErrorRaised = true;
    const TextPosition at = PositionOf(*r.Tokens, index, *r.Source);
    State.Script.ErrorLine = at.Line;
    State.Script.ErrorPos = at.Pos;
    State.Script.ErrorMessage = message;
}

void RecordError(RunRecord& r, int32_t index, const char* message) {
    RecordError(r, index, std::string(message));
}

void FailTooDeep(const Node& n, RunRecord& r) {
    RecordError(r, n.Start, "Code nested too deeply.");
}

void ObjectMissing(const Node& n, RunRecord& r) {
    // For variables and assignments n.Index is the token after the name.
    RecordError(r, n.Index, "Object " + n.Name->Prefix + " does not exist.");
}

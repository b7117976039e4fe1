// The skipping walk: only the errors a walk of the tokens would meet, nothing run.
#include "script/Skipping.h"

namespace {

void SkipChildren(const Node& n, RunRecord& r) {
    if (n.A != nullptr) Skip(*n.A, r);
    for (const Step& s : n.Steps) {
        if (r.Stopped) return;
        Skip(*s.Right, r);
    }
    for (const Node* child : n.List) {
        if (r.Stopped) return;
        Skip(*child, r);
    }
    if (n.B != nullptr && !r.Stopped) Skip(*n.B, r);
    if (n.C != nullptr && !r.Stopped) Skip(*n.C, r);
}

}  // namespace

void Skip(const Node& n, RunRecord& r) {
    if (!n.SkipCanFail && n.MaxDepth <= r.Limit) return;
    if (TooDeep(n, r)) return;
    switch (n.Kind) {
        case NodeKind::Variable:
            if (!n.Name->PrefixExists) ObjectMissing(n, r);
            return;
        case NodeKind::Assign:
            if (!n.Name->PrefixExists) {
                ObjectMissing(n, r);
                return;
            }
            break;
        case NodeKind::Error:
            RecordError(r, n.MessageIndex, n.Message);
            return;
        default:
            break;
    }
    // A node's own syntax error (after its arguments, a missing ")", an operator past the
    // end) comes after its children but for the assignment's, which comes first.
    if (n.Kind == NodeKind::Assign && n.Message != nullptr) {
        RecordError(r, n.MessageIndex, n.Message);
        return;
    }
    SkipChildren(n, r);
    if (!r.Stopped && n.Message != nullptr) RecordError(r, n.MessageIndex, n.Message);
}

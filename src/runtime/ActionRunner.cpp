// Action execution: runs an event's action list for self and other.
#include "runtime/ActionRunner.h"

#include "game/Action.h"
#include "game/Instance.h"
#include "platform/Host.h"
#include "runtime/ActionKinds.h"
#include "runtime/Targets.h"
#include "script/Interpreter.h"
#include "state/ErrorReport.h"
#include "state/GameState.h"

namespace {

// Events run each other (create, destroy and change run events at once), and a game can
// make that endless: an event creating its own object, a destroy event destroying itself.
// Past this depth the game is ended instead of the stack overflowing. Below the interpreter's
// own bound, so that a chain through code ends the same way.
constexpr int32_t kMaxEventDepth = 200;
static_assert(kMaxEventDepth < MaxNestingDepth);

// Cold and out of line: its message would give every list's run a frame to guard.
[[gnu::cold, gnu::noinline]] void StopRunawayEvents() {
    State.Play.Unwinding = true;
    ReportError(
        "Events nested too deeply (an event keeps creating, changing or destroying "
        "instances): the game ends.",
        true);
    State.Room.NextRoom = -1;
    if (State.Play.Running) Services.Host->Stop();
}

bool IsQuestion(int32_t kind) {
    ActionGroup g = DescribeAction(kind).Group;
    return g == ActionGroup::SelfQuestion || g == ActionGroup::TargetQuestion;
}

bool Unwinding() {
    return State.Play.Unwinding;
}

// Runs action a of the list, which is a question, an exit, or a command for others than
// self; gives the number of the action to run next (past the last: the list ends). Out of
// line: its walks over the targets would give every list's run their frame.
[[gnu::noinline]] int32_t RunOther(CInstance& self, CInstance& other, CActionList& list,
                                   int32_t a, const ActionDescriptor& d) {
    CAction& act = list.Get(a);
    switch (d.Group) {
        case ActionGroup::Exit:
            return list.Count() + 1;
        case ActionGroup::SelfQuestion:
            return TestAction(self, other, act) ? a + 1 : SkipFrom(list, a + 1);
        case ActionGroup::TargetQuestion: {
            bool r = true;
            ForEachTarget(
                self, other, act.AppliesTo,
                [&](CInstance& target, CInstance& partner) {
                    r = TestAction(target, partner, act) && r;
                },
                Unwinding);
            return r ? a + 1 : SkipFrom(list, a + 1);
        }
        default:
            if (d.Command) {
                ForEachTarget(
                    self, other, act.AppliesTo,
                    [&](CInstance& target, CInstance& partner) { d.Command(target, partner, act); },
                    Unwinding);
            }
            return a + 1;
    }
}

// The list's actions in order, questions skipping what they govern. Each action's
// descriptor is looked up once; commands for self, the most common, run straight away.
void RunActions(CInstance& self, CInstance& other, CActionList& list) {
    for (int32_t a = 1; a <= list.Count() && !State.Play.Unwinding;) {
        CAction& act = list.Get(a);
        const ActionDescriptor& d = DescribeAction(act.Kind);
        if (d.Group == ActionGroup::SelfCommand ||
            (d.Group == ActionGroup::TargetCommand && act.AppliesTo == -1)) {
            if (d.Command) d.Command(self, other, act);
            ++a;
        } else {
            a = RunOther(self, other, list, a, d);
        }
    }
}

}  // namespace

void RunActionList(CInstance& self, CInstance& other, CActionList& list) {
    if (list.Count() == 0 || !self.Active || State.Play.Unwinding) return;
    if (State.Play.EventDepth >= kMaxEventDepth) {
        StopRunawayEvents();
        return;
    }
    ++State.Play.EventDepth;
    RunActions(self, other, list);
    --State.Play.EventDepth;
    if (State.Play.EventDepth == 0) State.Play.Unwinding = false;
}

bool TestAction(CInstance& self, CInstance& other, CAction& act) {
    auto question = DescribeAction(act.Kind).Question;
    return question ? question(self, other, act) : true;
}

int32_t SkipFrom(CActionList& list, int32_t i) {
    // A run of questions is skipped together with what the last of them governs.
    while (i < list.Count() && IsQuestion(list.Get(i).Kind)) ++i;
    if (i >= list.Count()) return list.Count() + 1;
    if (list.Get(i).Kind == 901) {
        int32_t depth = 1;
        int32_t j = i + 1;
        while (depth > 0 && j <= list.Count()) {
            if (list.Get(j).Kind == 901) ++depth;
            if (list.Get(j).Kind == 902) --depth;
            ++j;
        }
        return j;
    }
    return i + 1;
}

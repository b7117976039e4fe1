// Action execution: runs an event's action list for self and other.
#include "runtime/EventUnit.h"

#include "game/ActionClass.h"
#include "game/InstanceClass.h"
#include "lang/TokenClass.h"
#include "platform/Host.h"
#include "platform/Numbers.h"
#include "runtime/GameCommands.h"
#include "script/CommandUnit.h"
#include "script/InterpretUnit.h"
#include "state/ErrorReport.h"
#include "state/GlobalUnit.h"
#include "state/ScoreUnit.h"

namespace {

// How RunActions treats an action. The Self groups run once with self and ignore AppliesTo, the
// Target groups run on whatever AppliesTo names, and the Question groups decide whether the
// actions after them are skipped.
enum class Group { Exit, SelfCommand, SelfQuestion, TargetQuestion, TargetCommand };

Group GroupOf(int32_t kind) {
    switch (kind) {
        case 601:
            return Group::Exit;
        case 401:
        case 411:
        case 421:
        case 501:
        case 511:
        case 521:
            return Group::SelfCommand;
        case 702:
        case 711:
        case 712:
        case 713:
        case 721:
            return Group::SelfQuestion;
        case 701:
        case 703:
        case 801:
            return Group::TargetQuestion;
        // Block marks 901 and 902 and unknown kinds land here too. RunAction does nothing for
        // them, so they pass through the list without effect.
        default:
            return Group::TargetCommand;
    }
}

bool IsQuestion(int32_t kind) {
    Group g = GroupOf(kind);
    return g == Group::SelfQuestion || g == Group::TargetQuestion;
}

// Events run each other (create, destroy and change run events at once), and a game can
// make that endless: an event creating its own object, a destroy event destroying itself.
// Past this depth the game is ended instead of the stack overflowing. Below the interpreter's
// own bound, so that a chain through code ends the same way.
constexpr int32_t kMaxEventDepth = 200;
// If this bound were not the lower one, a chain of events running through code would meet the
// interpreter's limit before StopRunawayEvents could end the game.
static_assert(kMaxEventDepth < MaxNestingDepth);

void StopRunawayEvents() {
    // This flag makes every RunActions loop still on the stack stop before its next action, and
    // makes RunActionList refuse new lists. RunActionList clears it once the outermost list has
    // returned.
    State.Play.Unwinding = true;
    ReportError(
        "Events nested too deeply (an event keeps creating, changing or destroying "
        "instances): the game ends.",
        true);
    State.Room.NextRoom = -1;
    if (State.Play.Running) Services.Host->Stop();
}

double E1(CInstance& self, CInstance& other, CAction& act) {
    return EvaluateExpression(self, other, act.Arg1Tokens, act.Arg1);
}

double E2(CInstance& self, CInstance& other, CAction& act) {
    return EvaluateExpression(self, other, act.Arg2Tokens, act.Arg2);
}

// The position of kinds that take x and y, E1 before E2, relative to self when asked.
void Position(CInstance& self, CInstance& other, CAction& act, double& x, double& y) {
    // Both expressions are evaluated before self's position is added, and the results go to the
    // caller's variables. The y expression therefore still sees the old self.X when the action is
    // a move.
    x = E1(self, other, act);
    y = E2(self, other, act);
    if (act.Relative == 1) {
        x += self.X;
        y += self.Y;
    }
}

// Directions by keypad digit: +1 is right and down.
constexpr int kDirH[9] = {-1, 0, 1, -1, 0, 1, -1, 0, 1};
constexpr int kDirV[9] = {1, 1, 1, 0, 0, 0, -1, -1, -1};

void RandomDirection(CInstance& self, const std::string& choices) {
    auto chosen = [&](int d) {
        // Character d of choices switches direction d on with '1'. A shorter string leaves the
        // remaining directions off, so "1" allows direction 1 alone, which is left and down.
        return d <= static_cast<int>(choices.size()) && choices[d - 1] == '1';
    };
    bool any = false;
    for (int d = 1; d <= 9; ++d) any = any || chosen(d);
    // With nothing chosen the loop below would never end, so the instance keeps its present
    // direction instead.
    if (!any) return;
    int d = 0;
    do {
        // Drawing again until a chosen digit comes up gives each chosen direction the same chance.
        // Digit 5 counts as well, and sets both directions to 0.
        d = 1 + RandomBelow(9);
    } while (!chosen(d));
    self.HDir = kDirH[d - 1];
    self.VDir = kDirV[d - 1];
}

void PlaySoundAction(const std::string& arg) {
    int32_t n = 0;
    if (TextToInteger(arg, n))
        PlayGameSound(n);
    else
        ReportError("Trying to play non-existing sound: " + arg, false);
}

int32_t AddWrapped(int32_t a, int32_t b) {
    // The sum is formed in 64 bits, where it cannot overflow, and then cut back to 32, so
    // 2147483647 plus 1 becomes -2147483648.
    return static_cast<int32_t>(static_cast<int64_t>(a) + b);
}

// The list's actions in order, questions skipping what they govern.
void RunActions(CInstance& self, CInstance& other, CActionList& list) {
    // Actions are numbered from 1. Unwinding is tested before each one, because the action just
    // run may have started events that nested too deeply.
    for (int32_t a = 1; a <= list.Count() && !State.Play.Unwinding; ++a) {
        CAction& act = list.Get(a);
        switch (GroupOf(act.Kind)) {
            case Group::Exit:
                return;
            case Group::SelfCommand:
                RunAction(self, other, act);
                break;
            case Group::SelfQuestion:
                // SkipFrom returns the next action to run, and the loop's own increment follows,
                // hence the - 1. If question 2 fails and governs action 3, SkipFrom gives 4, a
                // becomes 3 and the loop goes on at 4.
                if (!TestAction(self, other, act)) a = SkipFrom(list, a + 1) - 1;
                break;
            case Group::TargetQuestion: {
                bool r = true;
                if (act.AppliesTo == -1) {
                    r = TestAction(self, other, act);
                } else if (act.AppliesTo == -2) {
                    // For -2 the roles are swapped, so the question's expressions see other as
                    // their self.
                    r = TestAction(other, self, act);
                } else {
                    // The count is taken once, so instances added beyond it while the questions
                    // run are not asked.
                    const int32_t n = State.Room.TheInstances.Count;
                    for (int32_t k = 1; k <= n && !State.Play.Unwinding; ++k) {
                        CInstance& inst = State.Room.TheInstances.Get(k);
                        if (inst.Destroyed || inst.ObjectNumber != act.AppliesTo) continue;
                        // The test stands left of &&, so it runs for each matching instance even
                        // after one has failed. All must pass, and when no instance matches r
                        // stays true and the governed actions run.
                        r = TestAction(inst, inst, act) && r;
                    }
                }
                if (!r) a = SkipFrom(list, a + 1) - 1;
                break;
            }
            case Group::TargetCommand:
                if (act.AppliesTo == -1) {
                    RunAction(self, other, act);
                } else if (act.AppliesTo == -2) {
                    RunAction(other, self, act);
                } else {
                    // The count is fixed before the loop, so an action that creates instances of
                    // its own object does not go on to act on those added past the old end.
                    const int32_t n = State.Room.TheInstances.Count;
                    for (int32_t k = 1; k <= n && !State.Play.Unwinding; ++k) {
                        CInstance& inst = State.Room.TheInstances.Get(k);
                        // Destroyed is looked at afresh for each instance, since an earlier pass
                        // of this loop may have destroyed one further on.
                        if (inst.Destroyed || inst.ObjectNumber != act.AppliesTo) continue;
                        RunAction(inst, inst, act);
                    }
                }
                break;
        }
    }
}

// Expressions without calls only read: names, values and operators.
bool ReadsOnly(const CTokenList& tokens) {
    for (int32_t t = 1; t <= tokens.Count(); ++t) {
        int32_t kind = tokens.Get(t).Kind;
        // A name directly followed by an opening bracket is a call, which might do anything. So "x
        // + 1" passes, while "f(1)" fails at its first token.
        bool call = kind == tkName && t < tokens.Count() && tokens.Get(t + 1).Kind == tkOpen;
        bool reading = kind == tkValue || kind == tkName || kind == tkOpen || kind == tkClose ||
                       kind == tkEndOfText || (kind >= tkAnd && kind <= tkDivide);
        if (call || !reading) return false;
    }
    return true;
}

}  // namespace

void RunActionList(CInstance& self, CInstance& other, CActionList& list) {
    // An inactive self runs nothing, whatever the list's actions apply to.
    if (list.Count() == 0 || !self.Active || State.Play.Unwinding) return;
    // The depth counts lists now running, so 200 may be nested and the 201st ends the game instead
    // of starting.
    if (State.Play.EventDepth >= kMaxEventDepth) {
        StopRunawayEvents();
        return;
    }
    ++State.Play.EventDepth;
    RunActions(self, other, list);
    --State.Play.EventDepth;
    // Only the outermost list clears the flag. Clearing it at a deeper level would let the lists
    // further out carry on with their remaining actions.
    if (State.Play.EventDepth == 0) State.Play.Unwinding = false;
}

void RunAction(CInstance& self, CInstance& other, CAction& act) {
    const bool relative = act.Relative == 1;
    double x = 0;
    double y = 0;
    switch (act.Kind) {
        case 101:
            RandomDirection(self, act.Arg1);
            break;
        case 102:
            self.HDir = -self.HDir;
            break;
        case 103:
            self.VDir = -self.VDir;
            break;
        case 104:
            Position(self, other, act, x, y);
            self.X = x;
            self.Y = y;
            break;
        case 105:
            MoveRandom(self, other, -1);
            break;
        case 111: {
            double v = E1(self, other, act);
            self.HSpeed = relative ? self.HSpeed + v : v;
            break;
        }
        case 112: {
            double v = E1(self, other, act);
            self.VSpeed = relative ? self.VSpeed + v : v;
            break;
        }
        case 201: {
            int32_t v = RoundToInt32(E1(self, other, act));
            // A relative change adds to an alarm of 0 or more; a negative alarm is replaced.
            // Adding 5 to an alarm of 10 gives 15, but an alarm of -1 becomes 5.
            self.Alarm = act.Relative != 0 && self.Alarm >= 0 ? AddWrapped(self.Alarm, v) : v;
            break;
        }
        case 311:
            Position(self, other, act, x, y);
            CreateInstance(self, other, act.ObjectArg, x, y);
            break;
        case 312:
            DestroyInstances(self, other, -1);
            break;
        case 313:
            ChangeInstances(self, other, -1, act.ObjectArg);
            break;
        case 321:
            Position(self, other, act, x, y);
            DestroyAt(x, y);
            break;
        case 401:
            PlaySoundAction(act.Arg1);
            break;
        case 411:
            ShowGameMessage(act.Arg1);
            break;
        case 421: {
            double v = E1(self, other, act);
            // The sum is made in floating point and rounded once, so a fractional change is not
            // rounded before the score is added.
            SetScore(RoundToInt32(relative ? v + State.Play.Score : v));
            break;
        }
        case 431:
            ShowHighScores(State.Play.Score);
            break;
        case 501: {
            double v = E1(self, other, act);
            GotoRoom(RoundToInt32(relative ? v + State.Room.CurrentRoom : v));
            break;
        }
        case 511:
            EndGame();
            break;
        case 521:
            SleepFor(RoundToInt32(E1(self, other, act)));
            break;
        case 811:
            RunCode(self, other, act.Arg1Tokens, act.Arg1);
            break;
        default:
            break;
    }
}

bool TestAction(CInstance& self, CInstance& other, CAction& act) {
    double x = 0;
    double y = 0;
    switch (act.Kind) {
        case 701:
            Position(self, other, act, x, y);
            return IsFree(self, x, y);
        case 702: {
            int32_t count = CountInstances(self, other, act.ObjectArg);
            // The count is compared with the unrounded value, so an expression giving 2.5 matches
            // no count.
            return count == E1(self, other, act);
        }
        case 703:
            Position(self, other, act, x, y);
            return IsMeeting(self, other, act.ObjectArg, x, y);
        case 711:
            return State.Input.MouseButton == 1;
        case 712:
            return State.Input.MouseButton == 2;
        case 713:
            return State.Input.MouseButton == 0;
        case 721:
            return ShowQuestion(act.Arg1);
        case 801:
            return IsTrue(RoundToInt32(E1(self, other, act)));
        default:
            return true;
    }
}

// Finds where to go on after a failed question, given i, the action just after it. The result is
// Count() + 1 when nothing is left, which ends the loop in RunActions.
int32_t SkipFrom(CActionList& list, int32_t i) {
    // A run of questions is skipped together with what the last of them governs.
    while (i < list.Count() && IsQuestion(list.Get(i).Kind)) ++i;
    if (i >= list.Count()) return list.Count() + 1;
    if (list.Get(i).Kind == 901) {
        // A block is skipped up to its matching 902, counting inner blocks. For 901, 102, 901,
        // 103, 902, 902 at positions 3 to 8, depth returns to 0 at 8 and the result is 9. An
        // unclosed block skips the rest of the list.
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

bool LeavesInstancesAlone(const CActionList& list) {
    for (int32_t i = 1; i <= list.Count(); ++i) {
        const CAction& act = list.Get(i);
        switch (act.Kind) {
            case 101:
            case 102:
            case 103:
            case 401:
            case 411:
            case 511:
            case 601:
            case 711:
            case 712:
            case 713:
            case 721:
            case 901:
            case 902:
                break;
            case 111:
            case 112:
            case 201:
            case 421:
            case 501:
            case 521:
            case 801:
                // These kinds store or test a value without touching positions themselves, so only
                // a call inside their expression could alter instances.
                if (!ReadsOnly(act.Arg1Tokens)) return false;
                break;
            // Unlisted kinds count as changing instances, so a new kind is treated with caution
            // until it is added above.
            default:
                return false;
        }
    }
    return true;
}

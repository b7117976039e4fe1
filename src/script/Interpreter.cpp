// The interpreter: runs code and expressions in their compiled form (CompiledCode.h),
// statement by statement and operator by operator, with the errors the walk would raise.
//
// Each token list is compiled on its first run and the nodes kept with it. Plain numbers
// take the number engine's fast paths first (NumberEngine.h). A run goes down
// the nodes as a walk of the tokens would go along them: code that must not take effect
// (the other branch, a finished loop's body) is skipped (Skipping.h).
#include "script/Interpreter.h"

#include <array>
#include <utility>

#include "game/Instance.h"
#include "lang/Tokens.h"
#include "platform/Numbers.h"
#include "platform/StopFlag.h"
#include "script/Builtins.h"
#include "script/CompiledCode.h"
#include "script/NumberEngine.h"
#include "script/RunRecord.h"
#include "script/Skipping.h"
#include "script/Variables.h"
#include "state/ErrorReport.h"
#include "state/GameState.h"

namespace {

// A run that a built-in starts counts its levels from the call's, for as long as the call
// lasts.
struct CallLevel {
    explicit CallLevel(int32_t depth) { State.Script.NestingDepth = depth; }
    ~CallLevel() { State.Script.NestingDepth = Saved; }
    CallLevel(const CallLevel&) = delete;
    const int32_t Saved = State.Script.NestingDepth;
};

void Eval(const Node& n, RunRecord& r, RValue& v);
void Exec(const Node& n, RunRecord& r);

bool CanEvalNumber(const Node& n, const RunRecord& r) {
    return !n.HasCall && n.MaxDepth <= r.Limit;
}

[[gnu::noinline]] double EvalWholeCondition(const Node& n, RunRecord& r) {
    RValue v;
    Eval(n, r, v);
    return v.Number;
}

// The number of a condition or count: the whole value is not needed. Inline, as loops
// evaluate one each pass.
[[gnu::always_inline]] inline double EvalCondition(const Node& n, RunRecord& r) {
    if (CanEvalNumber(n, r) && Operand(n, r, r.Numbers)) return r.Numbers.Result();
    return EvalWholeCondition(n, r);
}

// The arguments are evaluated left to right before the call; v is the call's result.
template <size_t Count>
void CallBuiltin(const Node& n, RunRecord& r, RValue& v) {
    std::array<RValue, Count> args;
    for (size_t i = 0; i < Count; ++i) {
        Eval(*n.List[i], r, args[i]);
        if (r.Stopped) {
            SetPlainNumber(v, 0);
            return;
        }
    }
    SetPlainNumber(v, 0);
    const CallLevel level(r.Base + n.Depth);
    n.Function(*r.Self, *r.Other, args.data(), v);
}

void CallBody(const Node& n, RunRecord& r, RValue& v) {
    static_assert(MaxBuiltinArguments == 6);
    if (n.Function != nullptr) {
        switch (n.List.size()) {
            case 0:
                return CallBuiltin<0>(n, r, v);
            case 1:
                return CallBuiltin<1>(n, r, v);
            case 2:
                return CallBuiltin<2>(n, r, v);
            case 3:
                return CallBuiltin<3>(n, r, v);
            case 4:
                return CallBuiltin<4>(n, r, v);
            case 5:
                return CallBuiltin<5>(n, r, v);
            default:
                return CallBuiltin<6>(n, r, v);
        }
    }
    RValue dropped;
    for (const Node* arg : n.List) {
        Eval(*arg, r, dropped);
        if (r.Stopped) break;
    }
    SetPlainNumber(v, 0);
    if (r.Stopped) return;
    if (n.Message != nullptr)
        RecordError(r, n.MessageIndex, n.Message);
    else
        RecordError(r, n.Index, "Function " + n.Name->Written + " unknown.");
}

// Folds the operator steps of n into v from the left: apply(step, right) takes each right
// operand and gives false when it has stopped the run.
template <typename Apply>
void EvalSteps(const Node& n, RunRecord& r, RValue& v, Apply apply) {
    Eval(*n.A, r, v);
    for (const Step& s : n.Steps) {
        if (r.Stopped) return;
        RValue right;
        Eval(*s.Right, r, right);
        if (!apply(s, right)) return;
    }
}

void EvalProduct(const Node& n, RunRecord& r, RValue& v) {
    EvalSteps(n, r, v, [&](const Step& s, const RValue& right) {
        if (v.Kind != kindNumber || right.Kind != kindNumber) {
            RecordError(r, s.Index, "Wrong type of arguments.");
            return false;
        }
        if (s.Op == tkTimes) {
            v.Number *= right.Number;
        } else if (right.Number == 0) {
            RecordError(r, s.Index, "Division by 0.");
            return false;
        } else {
            v.Number /= right.Number;
        }
        return true;
    });
}

void EvalSum(const Node& n, RunRecord& r, RValue& v) {
    EvalSteps(n, r, v, [&](const Step& s, const RValue& right) {
        const bool leftNumber = v.Kind == kindNumber;
        const bool rightNumber = right.Kind == kindNumber;
        if (leftNumber && rightNumber) {
            v.Number = s.Op == tkPlus ? v.Number + right.Number : v.Number - right.Number;
        } else if (s.Op == tkPlus && !leftNumber && !rightNumber) {
            if (v.Text.size() + right.Text.size() > MaxTextLength) {
                RecordError(r, s.Index, "Text too long.");
                return false;
            }
            v.Text += right.Text;
        } else {
            RecordError(r, s.Index, "Wrong type of arguments.");
            return false;
        }
        return true;
    });
}

void EvalComparison(const Node& n, RunRecord& r, RValue& v) {
    Eval(*n.A, r, v);
    if (r.Stopped) return;
    const Step& s = n.Steps.front();
    RValue right;
    Eval(*s.Right, r, right);
    if (v.Kind != right.Kind) {
        RecordError(r, s.Index, "Cannot compare arguments.");
        return;
    }
    double d;
    if (v.Kind == kindNumber) {
        d = v.Number - right.Number;
    } else {
        // char_traits<char> compares as unsigned char: by 8-bit codes.
        const int c = v.Text.compare(right.Text);
        d = c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    SetPlainNumber(v, Compare(s.Op, d) ? 1 : 0);
}

void EvalLogic(const Node& n, RunRecord& r, RValue& v) {
    EvalSteps(n, r, v, [&](const Step& s, const RValue& right) {
        if (v.Kind != kindNumber || right.Kind != kindNumber) {
            RecordError(r, s.Index, "Wrong type of arguments for logical operator.");
            return false;
        }
        const bool a = IsTrue(v.Number);
        const bool b = IsTrue(right.Number);
        v.Number = (s.Op == tkAnd ? a && b : a || b) ? 1 : 0;
        return true;
    });
}

// v is set whole, whatever it held: to what the walk's fresh value would end as.
void Eval(const Node& n, RunRecord& r, RValue& v) {
    if (TooDeep(n, r)) {
        SetPlainNumber(v, 0);
        return;
    }
    switch (n.Kind) {
        case NodeKind::Literal:
            CopyValue(v, n.Value);
            return;
        case NodeKind::Variable:
            // Skipped or not readable, a name with an unknown prefix gives 1.
            if (!n.Name->PrefixExists) {
                SetPlainNumber(v, 1);
                ObjectMissing(n, r);
            } else if (!ReadName(*n.Name, r, v)) {
                RecordError(r, n.Index, "Cannot get value from variable " + n.Name->Written + ".");
            }
            return;
        case NodeKind::Call:
            CallBody(n, r, v);
            return;
        default:
            break;
    }
    if (CanEvalNumber(n, r)) {
        if (Operand(n, r, r.Numbers)) {
            SetPlainNumber(v, r.Numbers.Result());
            return;
        }
    }
    switch (n.Kind) {
        case NodeKind::Group:
            Eval(*n.A, r, v);
            if (!r.Stopped && n.Message != nullptr) RecordError(r, n.MessageIndex, n.Message);
            return;
        // The unary operators change Number only, even after an error.
        case NodeKind::Not:
            // Rounded to an integer, a number is above 0.5 exactly when it is true.
            Eval(*n.A, r, v);
            v.Number = IsTrue(v.Number) ? 0 : 1;
            return;
        case NodeKind::Negate:
            Eval(*n.A, r, v);
            v.Number = -v.Number;
            return;
        case NodeKind::Plus:
            Eval(*n.A, r, v);
            return;
        // After an error in a right operand the operator still works on what it got; only
        // the error goes unrecorded. The number an expression gives after an error is that.
        case NodeKind::Product:
            EvalProduct(n, r, v);
            return;
        case NodeKind::Sum:
            EvalSum(n, r, v);
            return;
        case NodeKind::Comparison:
            EvalComparison(n, r, v);
            return;
        case NodeKind::Logic:
            EvalLogic(n, r, v);
            return;
        default:  // an error node; statements are not evaluated
            SetPlainNumber(v, 0);
            RecordError(r, n.MessageIndex, n.Message);
            return;
    }
}

void AssignWhole(const Node& n, RunRecord& r);

[[gnu::always_inline]] inline void ExecAssign(const Node& n, RunRecord& r) {
    const NameInfo& name = *n.Name;
    if (!name.PrefixExists) {
        ObjectMissing(n, r);
        return;
    }
    if (n.Message != nullptr) {
        RecordError(r, n.MessageIndex, n.Message);
        return;
    }
    // A plain number, or texts appended, needs no value made nor the old one copied.
    if (CanEvalNumber(*n.A, r) && AssignInPlace(n, r, r.Numbers)) return;
    AssignWhole(n, r);
}

// An assignment of any value, with its errors. Out of line: its values would give every
// statement's run a frame to guard.
[[gnu::noinline]] void AssignWhole(const Node& n, RunRecord& r) {
    const NameInfo& name = *n.Name;
    if (n.Op == tkAssign) {
        RValue value;
        Eval(*n.A, r, value);
        if (r.Stopped) return;
        if (!WriteName(name, r, std::move(value)))
            RecordError(r, n.EndIndex, "Cannot assign a value to variable " + name.Written + ".");
        return;
    }
    RValue old;
    if (!ReadName(name, r, old)) {
        RecordError(r, n.ReadIndex, "Cannot get value from variable " + name.Written + ".");
        return;
    }
    RValue value;
    Eval(*n.A, r, value);
    if (r.Stopped) return;
    // The compound forms work on Number alone and keep the old kind and text.
    switch (n.Op) {
        case tkAddAssign:
            old.Number += value.Number;
            break;
        case tkSubAssign:
            old.Number -= value.Number;
            break;
        case tkMulAssign:
            old.Number *= value.Number;
            break;
        case tkDivAssign:
            if (value.Number == 0) {
                RecordError(r, n.EndIndex, "Division by 0.");
                return;
            }
            old.Number /= value.Number;
            break;
        default:
            RecordError(r, n.EndIndex, "Unexpected symbol.");
            return;
    }
    if (!WriteName(name, r, std::move(old)))
        RecordError(r, n.EndIndex, "Cannot assign a value to variable " + name.Written + ".");
}

// A call run as a statement, its result dropped; out of line for the same reason.
[[gnu::noinline]] void ExecCall(const Node& n, RunRecord& r) {
    RValue dropped;
    CallBody(n, r, dropped);
}

void ExecForall(const Node& n, RunRecord& r) {
    const double object = EvalCondition(*n.A, r);
    if (r.Stopped) return;
    const int32_t k = RoundToInt32(object);
    CInstance* saved = r.Self;
    const int32_t count = State.Room.TheInstances.Count;
    for (int32_t i = 1; i <= count && i <= State.Room.TheInstances.Count; ++i) {
        CInstance& inst = State.Room.TheInstances.Get(i);
        if (inst.Destroyed || inst.ObjectNumber != k) continue;
        r.Self = &inst;
        Exec(*n.B, r);
        if (StopRequested()) r.Stopped = true;
        if (r.Stopped) return;
    }
    Skip(*n.B, r);
    r.Self = saved;
}

void ExecAny(const Node& n, RunRecord& r);

// Runs a statement. An assignment of a plain number, the most common, runs its program
// straight away and needs no frame here; all else, and an assignment whose program gives up
// (it has changed nothing then, as where its name's prefix names no object), is ExecAny's.
void Exec(const Node& n, RunRecord& r) {
    if (n.Kind == NodeKind::Assign && !n.Program.empty() && n.MaxDepth <= r.Limit &&
        RunProgram(n.Program.data(), r, r.Numbers))
        return;
    ExecAny(n, r);
}

// The statements of a block from the first'th on.
void ExecFrom(const Node& block, size_t first, RunRecord& r) {
    for (size_t i = first; i < block.List.size(); ++i) {
        Exec(*block.List[i], r);
        if (r.Stopped) return;
    }
}

// A loop of number programs runs its passes in the number engine. Where one gives up, the
// pass goes on from there here (that statement has changed nothing), and so do the passes
// after it: what made it give up most likely lasts.
void ExecWhile(const Node& n, RunRecord& r) {
    bool resumed = false;
    if (n.NumberLoop && n.MaxDepth <= r.Limit) {
        const LoopEnd end = RunNumberLoop(n, r, r.Numbers);
        switch (end.How) {
            case LoopEnd::Finished:
                Skip(*n.B, r);
                return;
            case LoopEnd::Stopped:
                r.Stopped = true;
                return;
            case LoopEnd::Condition:
                break;
            case LoopEnd::Statement:
                if (n.B->Kind == NodeKind::Block)
                    ExecFrom(*n.B, end.At, r);
                else
                    Exec(*n.B, r);
                resumed = true;
                break;
        }
    }
    // No limit on the passes: only the condition, exit or an error ends the loop.
    for (;; resumed = false) {
        if (!resumed) {
            const double cond = EvalCondition(*n.A, r);
            if (r.Stopped) return;
            if (RoundToInt32(cond) <= 0) {
                Skip(*n.B, r);
                return;
            }
            Exec(*n.B, r);
        }
        if (StopRequested()) r.Stopped = true;
        if (r.Stopped) return;
    }
}

void ExecAny(const Node& n, RunRecord& r) {
    if (TooDeep(n, r)) return;
    switch (n.Kind) {
        case NodeKind::Block:
            for (const Node* statement : n.List) {
                Exec(*statement, r);
                if (r.Stopped) return;
            }
            return;
        case NodeKind::Call:
            ExecCall(n, r);
            return;
        case NodeKind::Assign:
            ExecAssign(n, r);
            return;
        case NodeKind::If: {
            const double cond = EvalCondition(*n.A, r);
            if (r.Stopped) return;
            // Rounded to an integer, the condition is above 0 exactly when it is true.
            const bool taken = IsTrue(cond);
            if (taken)
                Exec(*n.B, r);
            else
                Skip(*n.B, r);
            if (r.Stopped || n.C == nullptr) return;
            if (taken)
                Skip(*n.C, r);
            else
                Exec(*n.C, r);
            return;
        }
        case NodeKind::While:
            ExecWhile(n, r);
            return;
        case NodeKind::Repeat: {
            const double count = EvalCondition(*n.A, r);
            if (r.Stopped) return;
            const int32_t times = RoundToInt32(count);
            if (times <= 0) {
                Skip(*n.B, r);
                return;
            }
            for (int32_t i = 0; i < times; ++i) {
                Exec(*n.B, r);
                if (StopRequested()) r.Stopped = true;
                if (r.Stopped) return;
            }
            return;
        }
        case NodeKind::Forall:
            ExecForall(n, r);
            return;
        case NodeKind::Exit:
            // Ends the whole run, silently.
            r.Stopped = true;
            return;
        case NodeKind::Error:
            RecordError(r, n.MessageIndex, n.Message);
            return;
        default:  // the empty statement
            return;
    }
}

[[gnu::always_inline]] inline RunRecord StartRun(CInstance& self, CInstance& other,
                                                 const CTokenList& tokens,
                                                 const std::string& source) {
    RunRecord r;
    r.Tokens = &tokens;
    r.Source = &source;
    r.Self = &self;
    r.Other = &other;
    r.Base = State.Script.NestingDepth;
    r.Limit = MaxNestingDepth - State.Script.NestingDepth;
    State.Script.ErrorRaised = false;
    return r;
}

// The text of the run's error as the player is shown it (after "ERROR: ").
std::string ErrorText(bool code) {
    const ScriptState& s = State.Script;
    if (!code) return "in expression at pos " + std::to_string(s.ErrorPos) + ": " + s.ErrorMessage;
    return "in code at line " + std::to_string(s.ErrorLine) + " pos " + std::to_string(s.ErrorPos) +
           ": " + s.ErrorMessage;
}

// The general runs, out of line: their frames would be every run's.
[[gnu::noinline]] double EvaluateAny(CInstance& self, CInstance& other, const CTokenList& tokens,
                                     const std::string& source) {
    const Node& root = CompiledRoot(tokens, false);
    RunRecord r = StartRun(self, other, tokens, source);
    // Most others are plain numbers too: no whole value is made and dropped for them.
    if (CanEvalNumber(root, r) && Operand(root, r, r.Numbers)) return r.Numbers.Result();
    RValue value;
    Eval(root, r, value);
    if (r.Failed) ReportError(ErrorText(false), false);
    return value.Number;
}

[[gnu::noinline]] void RunAny(CInstance& self, CInstance& other, const CTokenList& tokens,
                              const std::string& source, const Node& root) {
    RunRecord r = StartRun(self, other, tokens, source);
    Exec(root, r);
    if (r.Failed) ReportError(ErrorText(true), false);
}

}  // namespace

double EvaluateExpression(CInstance& self, CInstance& other, const CTokenList& tokens,
                          const std::string& source) {
    // An argument that is a plain number (most are) was worked out when it was compiled.
    const CompiledCode* code = tokens.Compiled.get();
    if (code != nullptr && code->HasConstant && WithinDepth(*code->Expression)) {
        State.Script.ErrorRaised = false;
        return code->Constant;
    }
    return EvaluateAny(self, other, tokens, source);
}

void RunCode(CInstance& self, CInstance& other, const CTokenList& tokens,
             const std::string& source) {
    const Node& root = CompiledRoot(tokens, true);
    // Code that is one assignment of a plain number (a counter, a flag) is its program
    // alone: a run's record is made only when the program gives up, having changed nothing.
    if (root.Kind == NodeKind::Assign && !root.Program.empty() && WithinDepth(root)) {
        NumberStack numbers;
        if (RunProgram(root.Program.data(), Owners{&self, &other}, numbers)) {
            State.Script.ErrorRaised = false;
            return;
        }
    }
    RunAny(self, other, tokens, source, root);
}

std::string FindScriptError(const CTokenList& tokens, const std::string& source, bool code) {
    const Node& root = CompiledRoot(tokens, code);
    // Skipping looks only for the errors a walk would meet: no instance is touched.
    CInstance nobody;
    RunRecord r = StartRun(nobody, nobody, tokens, source);
    Skip(root, r);
    return r.Failed ? ErrorText(code) : "";
}

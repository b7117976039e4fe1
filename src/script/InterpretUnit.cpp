// The interpreter: runs code and expressions in their compiled form (CompiledCode.h).
//
// Each token list is compiled on its first run and the nodes kept with it. A run goes down
// the nodes as a walk of the tokens would go along them: code that must not take effect
// (the other branch, a finished loop's body) is skipped, which only looks for the errors
// the walk would find there: syntax errors, unknown object prefixes, too deep nesting.
#include "script/InterpretUnit.h"

#include <array>
#include <utility>

#include "platform/Numbers.h"
#include "runtime/InstanceClass.h"
#include "script/CommandUnit.h"
#include "script/CompiledCode.h"
#include "script/TokenClass.h"
#include "script/VariableUnit.h"
#include "shell/GlobalUnit.h"

bool ErrorRaised = false;
int32_t ErrorLine = 0;
int32_t ErrorPos = 0;
std::string ErrorMessage;

namespace {

// Levels of factors and statements entered, across nested runs: a run starts at the level
// of the built-in call that started it.
int32_t NestingDepth = 0;

// A run that a built-in starts counts its levels from the call's, for as long as the call
// lasts.
class CallLevel {
public:
    explicit CallLevel(int32_t depth) : saved_(NestingDepth) { NestingDepth = depth; }
    ~CallLevel() { NestingDepth = saved_; }
    CallLevel(const CallLevel&) = delete;
    CallLevel& operator=(const CallLevel&) = delete;

private:
    int32_t saved_;
};

// The record of one run.
struct Run {
    const CTokenList* Tokens = nullptr;
    const std::string* Source = nullptr;
    CInstance* Self = nullptr;
    CInstance* Other = nullptr;
    int32_t Base = 0;   // NestingDepth when the run started
    int32_t Limit = 0;  // the deepest level of this run's nodes that may be entered
    bool Stopped = false;
    // This run raised an error itself (a nested run's error is that run's to report).
    bool Failed = false;
};

void RecordError(Run& r, int32_t index, const std::string& message) {
    if (r.Stopped) return;
    r.Stopped = true;
    r.Failed = true;
    ErrorRaised = true;
    ErrorLine = 1;
    ErrorPos = 0;
    int64_t p = index <= r.Tokens->Count() ? r.Tokens->Get(index).Pos : 0;
    const int64_t length = static_cast<int64_t>(r.Source->size());
    if (p > length) p = length;
    for (int64_t i = 0; i < p; ++i) {
        if ((*r.Source)[i] == '#') {
            ++ErrorLine;
            ErrorPos = 0;
        } else {
            ++ErrorPos;
        }
    }
    ErrorMessage = message;
}

// A level beyond the limit stops the run, so hostile code cannot exhaust the stack.
bool TooDeep(const Node& n, Run& r) {
    if (n.Depth <= r.Limit) return false;
    RecordError(r, n.Start, "Code nested too deeply.");
    return true;
}

void SetNumber(RValue& v, double x) {
    v.Kind = kindNumber;
    v.Number = x;
    v.Text.clear();
}

// RoundToInt32 without its general work for the whole numbers that counts mostly are.
int32_t ToInt32(double x) {
    if (x >= -2147483648.0 && x <= 2147483647.0) {
        const auto i = static_cast<int32_t>(x);
        if (static_cast<double>(i) == x) return i;
    }
    return RoundToInt32(x);
}

void Eval(const Node& n, Run& r, RValue& v);
void Exec(const Node& n, Run& r);
void Skip(const Node& n, Run& r);

void ObjectMissing(const Node& n, Run& r) {
    RecordError(r, n.Index, "Object " + n.Name->Prefix + " does not exist.");
}

// GetVariable for a resolved name; v is set whole, the number 0 when the read fails.
bool ReadName(const NameInfo& name, Run& r, RValue& v) {
    CInstance* inst = r.Self;
    switch (name.Read) {
        case Access::Fail:
            SetNumber(v, 0);
            return false;
        case Access::Number:
            SetNumber(v, name.Number);
            return true;
        case Access::Game:
            SetNumber(v, ReadGameVariable(name.Class.Game));
            return true;
        case Access::Sound: {
            int32_t n;
            const bool found = FindSoundNumber(name.Variable, n);
            SetNumber(v, n);
            return found;
        }
        case Access::Global: {
            const RValue* slot = TheGlobals ? TheGlobals->Find(name.Key, name.Slot) : nullptr;
            if (slot == nullptr) {
                SetNumber(v, 0);
                return false;
            }
            CopyValue(v, *slot);
            return true;
        }
        case Access::Self:
            break;
        case Access::Other:
            inst = r.Other;
            break;
        case Access::Object:
            inst = &FirstInstanceOf(name.Number, *r.Self);
            break;
    }
    if (name.Class.Field != InstanceField::None) {
        SetNumber(v, ReadInstanceField(*inst, name.Class.Field));
        return true;
    }
    const RValue* slot = inst->Variables.Find(name.Key, name.Slot);
    if (slot == nullptr) {
        SetNumber(v, 0);
        return false;
    }
    CopyValue(v, *slot);
    return true;
}

bool WriteInstance(CInstance& inst, const NameInfo& name, const RValue& value) {
    if (name.Class.Field != InstanceField::None)
        return WriteInstanceField(inst, name.Class.Field, value.Number);
    inst.Variables.SetValue(name.Key, value, name.Slot);
    return true;
}

// SetVariable for a resolved name.
bool WriteName(const NameInfo& name, Run& r, RValue&& value) {
    switch (name.Write) {
        case Access::Game:
            return WriteGameVariable(name.Class.Game, value.Number);
        case Access::Global:
            if (!TheGlobals) return false;  // no game
            TheGlobals->SetValue(name.Key, std::move(value), name.Slot);
            return true;
        case Access::Self:
        case Access::Other: {
            CInstance& inst = name.Write == Access::Self ? *r.Self : *r.Other;
            if (name.Class.Field != InstanceField::None)
                return WriteInstanceField(inst, name.Class.Field, value.Number);
            inst.Variables.SetValue(name.Key, std::move(value), name.Slot);
            return true;
        }
        case Access::Object: {
            // Every live instance of the object, counted once; the last write decides.
            bool result = true;
            const int32_t count = TheInstances.Count;
            for (int32_t i = 1; i <= count; ++i) {
                CInstance& inst = TheInstances.Get(i);
                if (!inst.Destroyed && inst.ObjectNumber == name.Number)
                    result = WriteInstance(inst, name, value);
            }
            return result;
        }
        default:
            return false;
    }
}

// The arguments are evaluated left to right before the call; v is the call's result.
void CallBody(const Node& n, Run& r, RValue& v) {
    if (n.Function != nullptr) {
        std::array<RValue, MaxBuiltinArguments> args;
        for (size_t i = 0; i < n.List.size(); ++i) {
            Eval(*n.List[i], r, args[i]);
            if (r.Stopped) {
                SetNumber(v, 0);
                return;
            }
        }
        SetNumber(v, 0);
        const CallLevel level(r.Base + n.Depth);
        n.Function(*r.Self, *r.Other, args.data(), v);
        return;
    }
    RValue dropped;
    for (const Node* arg : n.List) {
        Eval(*arg, r, dropped);
        if (r.Stopped) break;
    }
    SetNumber(v, 0);
    if (r.Stopped) return;
    if (n.Message != nullptr)
        RecordError(r, n.MessageIndex, n.Message);
    else
        RecordError(r, n.Index, "Function " + n.Name->Written + " unknown.");
}

void EvalProduct(const Node& n, Run& r, RValue& v) {
    Eval(*n.A, r, v);
    for (const Step& s : n.Steps) {
        if (r.Stopped) return;
        RValue right;
        Eval(*s.Right, r, right);
        if (v.Kind != kindNumber || right.Kind != kindNumber) {
            RecordError(r, s.Index, "Wrong type of arguments.");
            return;
        }
        if (s.Op == tkTimes) {
            v.Number *= right.Number;
        } else if (right.Number == 0) {
            RecordError(r, s.Index, "Division by 0.");
            return;
        } else {
            v.Number /= right.Number;
        }
    }
}

void EvalSum(const Node& n, Run& r, RValue& v) {
    Eval(*n.A, r, v);
    for (const Step& s : n.Steps) {
        if (r.Stopped) return;
        RValue right;
        Eval(*s.Right, r, right);
        const bool leftNumber = v.Kind == kindNumber;
        const bool rightNumber = right.Kind == kindNumber;
        if (leftNumber && rightNumber) {
            v.Number = s.Op == tkPlus ? v.Number + right.Number : v.Number - right.Number;
        } else if (s.Op == tkPlus && !leftNumber && !rightNumber) {
            if (v.Text.size() + right.Text.size() > MaxTextLength) {
                RecordError(r, s.Index, "Text too long.");
                return;
            }
            v.Text += right.Text;
        } else {
            RecordError(r, s.Index, "Wrong type of arguments.");
            return;
        }
    }
}

void EvalComparison(const Node& n, Run& r, RValue& v) {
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
    bool holds = false;
    switch (s.Op) {
        case tkLess:
            holds = d < 0;
            break;
        case tkLessEqual:
            holds = d <= 0;
            break;
        case tkAssign:
        case tkEqual:
            holds = d == 0;
            break;
        case tkNotEqual:
            holds = d != 0;
            break;
        case tkGreaterEqual:
            holds = d >= 0;
            break;
        case tkGreater:
            holds = d > 0;
            break;
    }
    SetNumber(v, holds ? 1 : 0);
}

void EvalLogic(const Node& n, Run& r, RValue& v) {
    Eval(*n.A, r, v);
    for (const Step& s : n.Steps) {
        if (r.Stopped) return;
        RValue right;
        Eval(*s.Right, r, right);
        if (v.Kind != kindNumber || right.Kind != kindNumber) {
            RecordError(r, s.Index, "Wrong type of arguments for logical operator.");
            return;
        }
        const bool a = IsTrue(v.Number);
        const bool b = IsTrue(right.Number);
        v.Number = (s.Op == tkAnd ? a && b : a || b) ? 1 : 0;
    }
}

// v is set whole, whatever it held: to what the walk's fresh value would end as.
void Eval(const Node& n, Run& r, RValue& v) {
    if (TooDeep(n, r)) {
        SetNumber(v, 0);
        return;
    }
    switch (n.Kind) {
        case NodeKind::Literal:
            CopyValue(v, n.Value);
            return;
        case NodeKind::Variable:
            // Skipped or not readable, a name with an unknown prefix gives 1.
            if (!n.Name->PrefixExists) {
                SetNumber(v, 1);
                ObjectMissing(n, r);
            } else if (!ReadName(*n.Name, r, v)) {
                RecordError(r, n.Index, "Cannot get value from variable " + n.Name->Written + ".");
            }
            return;
        case NodeKind::Call:
            CallBody(n, r, v);
            return;
        case NodeKind::Group:
            Eval(*n.A, r, v);
            if (!r.Stopped && n.Message != nullptr) RecordError(r, n.MessageIndex, n.Message);
            return;
        // The unary operators change Number only, even after an error.
        case NodeKind::Not:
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
            SetNumber(v, 0);
            RecordError(r, n.MessageIndex, n.Message);
            return;
    }
}

void ExecAssign(const Node& n, Run& r) {
    const NameInfo& name = *n.Name;
    if (!name.PrefixExists) {
        ObjectMissing(n, r);
        return;
    }
    if (n.Message != nullptr) {
        RecordError(r, n.MessageIndex, n.Message);
        return;
    }
    RValue old;
    if (n.Op != tkAssign && !ReadName(name, r, old)) {
        RecordError(r, n.ReadIndex, "Cannot get value from variable " + name.Written + ".");
        return;
    }
    RValue value;
    Eval(*n.A, r, value);
    if (r.Stopped) return;
    // The compound forms work on Number alone and keep the old kind and text.
    switch (n.Op) {
        case tkAssign:
            old = std::move(value);
            break;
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
                RecordError(r, n.Index2, "Division by 0.");
                return;
            }
            old.Number /= value.Number;
            break;
        default:
            RecordError(r, n.Index2, "Unexpected symbol.");
            return;
    }
    if (!WriteName(name, r, std::move(old)))
        RecordError(r, n.Index2, "Cannot assign a value to variable " + name.Written + ".");
}

void ExecForall(const Node& n, Run& r) {
    RValue obj;
    Eval(*n.A, r, obj);
    if (r.Stopped) return;
    const int32_t k = ToInt32(obj.Number);
    CInstance* saved = r.Self;
    const int32_t count = TheInstances.Count;
    for (int32_t i = 1; i <= count && i <= TheInstances.Count; ++i) {
        CInstance& inst = TheInstances.Get(i);
        if (inst.Destroyed || inst.ObjectNumber != k) continue;
        r.Self = &inst;
        Exec(*n.B, r);
        if (r.Stopped) return;
    }
    Skip(*n.B, r);
    r.Self = saved;
}

void Exec(const Node& n, Run& r) {
    if (TooDeep(n, r)) return;
    switch (n.Kind) {
        case NodeKind::Block:
            for (const Node* statement : n.List) {
                Exec(*statement, r);
                if (r.Stopped) return;
            }
            return;
        case NodeKind::Call: {
            RValue dropped;
            CallBody(n, r, dropped);
            return;
        }
        case NodeKind::Assign:
            ExecAssign(n, r);
            return;
        case NodeKind::If: {
            RValue cond;
            Eval(*n.A, r, cond);
            if (r.Stopped) return;
            // Rounded to an integer, the condition is above 0 exactly when it is true.
            const bool taken = IsTrue(cond.Number);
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
        case NodeKind::While: {
            // No limit on the passes: only the condition, exit or an error ends the loop.
            RValue cond;
            for (;;) {
                Eval(*n.A, r, cond);
                if (r.Stopped) return;
                if (ToInt32(cond.Number) <= 0) {
                    Skip(*n.B, r);
                    return;
                }
                Exec(*n.B, r);
                if (r.Stopped) return;
            }
        }
        case NodeKind::Repeat: {
            RValue count;
            Eval(*n.A, r, count);
            if (r.Stopped) return;
            const int32_t times = ToInt32(count.Number);
            if (times <= 0) {
                Skip(*n.B, r);
                return;
            }
            for (int32_t i = 0; i < times; ++i) {
                Exec(*n.B, r);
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

void SkipChildren(const Node& n, Run& r) {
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

// Walks n without effect, for the errors that skipped code still raises.
void Skip(const Node& n, Run& r) {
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

Run StartRun(CInstance& self, CInstance& other, const CTokenList& tokens, const std::string& source,
             CompiledCode& code) {
    // Names hang on the object list: resolved again when it has changed since.
    if (!code.Names.empty()) {
        const uint64_t generation = ObjectListGeneration();
        if (code.ResolvedFor != generation) {
            for (NameInfo& name : code.Names) name.Resolve();
            code.ResolvedFor = generation;
        }
    }
    Run r;
    r.Tokens = &tokens;
    r.Source = &source;
    r.Self = &self;
    r.Other = &other;
    r.Base = NestingDepth;
    r.Limit = MaxNestingDepth - NestingDepth;
    ErrorRaised = false;
    return r;
}

}  // namespace

double EvaluateExpression(CInstance& self, CInstance& other, const CTokenList& tokens,
                          const std::string& source) {
    CompiledCode& code = CompiledFor(tokens);
    const Node& root = CompiledExpressionRoot(code, tokens);
    Run r = StartRun(self, other, tokens, source, code);
    RValue value;
    Eval(root, r, value);
    if (r.Failed)
        ReportError("in expression at pos " + std::to_string(ErrorPos) + ": " + ErrorMessage,
                    false);
    return value.Number;
}

void RunCode(CInstance& self, CInstance& other, const CTokenList& tokens,
             const std::string& source) {
    CompiledCode& code = CompiledFor(tokens);
    const Node& root = CompiledCodeRoot(code, tokens);
    Run r = StartRun(self, other, tokens, source, code);
    Exec(root, r);
    if (r.Failed)
        ReportError("in code at line " + std::to_string(ErrorLine) + " pos " +
                        std::to_string(ErrorPos) + ": " + ErrorMessage,
                    false);
}

// The token walker the interpreter once was: evaluates as it parses, token by token, with
// no tree. Kept as the reference that the compiled interpreter must agree with.
//
// Code that must not take effect (the other branch, a finished loop's body) is walked in
// skip mode, which parses the same way with every effect turned off.
#include "script/TokenWalker.h"

#include <array>

#include "game/Instance.h"
#include "lang/Tokens.h"
#include "platform/Numbers.h"
#include "script/Builtins.h"
#include "script/Interpreter.h"
#include "script/Variables.h"
#include "state/ErrorReport.h"
#include "state/GameState.h"

namespace {

// Executes a token list directly with one recursive function per grammar level, all sharing an
// Acode whose Index marks the current token. WalkExpression and WalkCode each create that record
// with StartRun, walk it once and report if this run failed. Loops repeat by setting Index back to
// a saved start. Errors are not thrown: RecordError sets Stopped, and the functions return when
// they see it, so new code must check Stopped after a step that can fail and before it causes an
// effect. Details of the error live in State.Script, which other runs share.
constexpr int32_t MaxArguments = 20;

// Skip still moves Index and checks syntax, because parsing a statement is the only way here to
// find where it ends.
enum class Mode { Run, Skip };

// The record of one run.
struct Acode {
    // Borrowed, like Source and the instances: the caller's objects must outlive the run.
    const CTokenList* Tokens = nullptr;
    // Needed only to turn a token's position into a line and column.
    const std::string* Source = nullptr;
    // Tokens are numbered from 1 to Count().
    int32_t Index = 1;
    // Set by an error and by exit alike; Failed tells the two apart.
    bool Stopped = false;
    // Changes during a forall, which makes each matching instance self in turn.
    CInstance* SelfInstance = nullptr;
    CInstance* OtherInstance = nullptr;
    // This run raised an error itself (a nested run's error is that run's to report).
    bool Failed = false;
};

// Nesting of the parse functions; see Nest. Runs nested through built-ins go through the
// compiled interpreter, so this counts the walk's own levels only.
int32_t NestingDepth = 0;

void RecordError(Acode& a, const std::string& message) {
    // The first error wins. Callers may therefore go on to a follow-up check after a failure
    // without replacing the message.
    if (a.Stopped) return;
    a.Stopped = true;
    a.Failed = true;
    State.Script.ErrorRaised = true;
    State.Script.ErrorLine = 1;
    State.Script.ErrorPos = 0;
    int64_t p = a.Index <= a.Tokens->Count() ? a.Tokens->Get(a.Index).Pos : 0;
    const int64_t length = static_cast<int64_t>(a.Source->size());
    // Keeps the scan below inside the source text.
    if (p > length) p = length;
    for (int64_t i = 0; i < p; ++i) {
        if ((*a.Source)[i] == '#') {
            ++State.Script.ErrorLine;
            State.Script.ErrorPos = 0;
        } else {
            ++State.Script.ErrorPos;
        }
    }
    State.Script.ErrorMessage = message;
}

// Counts one level of nesting for as long as it lives; beyond the limit the run stops
// with an error, so hostile code cannot exhaust the stack.
class Nest {
public:
    // Counts before it checks, so the destructor's decrement matches even when the limit is hit.
    // The constructor cannot end its caller, which must test Stopped right afterwards.
    explicit Nest(Acode& a) {
        if (++NestingDepth > MaxNestingDepth) RecordError(a, "Code nested too deeply.");
    }
    ~Nest() { --NestingDepth; }
    // A copy would lower the depth a second time when destroyed.
    Nest(const Nest&) = delete;
    Nest& operator=(const Nest&) = delete;
};

// Gives -1 past the last token, so callers can compare kinds without a bounds check.
int32_t Current(const Acode& a) {
    return a.Index <= a.Tokens->Count() ? a.Tokens->Get(a.Index).Kind : -1;
}

// Index may come to rest one past the last token; moving on from there is an error.
void Advance(Acode& a) {
    if (a.Index > a.Tokens->Count())
        RecordError(a, "Internal Error: No symbol to skip");
    else
        ++a.Index;
}

// Splits and classifies the name on first use and keeps the result on the token, so passes of a
// loop do not repeat the text work. The token is written although it is const here.
const CToken::NameParts& PartsOf(const CToken& token) {
    if (!token.Parts) {
        auto parts = std::make_shared<CToken::NameParts>();
        parts->HasPrefix = CutName(token.Name, parts->Prefix, parts->Variable);
        parts->Class = ClassifyName(parts->Variable);
        token.Parts = std::move(parts);
    }
    return *token.Parts;
}

// SplitName on a name token, with the text work done once per token.
bool SplitToken(const CToken& token, int32_t& owner) {
    const CToken::NameParts& parts = PartsOf(token);
    if (!parts.HasPrefix) {
        owner = ownerNone;
        return true;
    }
    // The owner is looked up at each use and not cached, so the same tokens follow an object that
    // is renamed between runs.
    return FindOwner(parts.Prefix, owner);
}

bool IsNumber(const RValue& v) {
    return v.Kind == kindNumber;
}

void EvalExpression(Acode& a, Mode mode, RValue& value);
void ExecStatement(Acode& a, Mode mode);

// variable: name
void EvalVariable(Acode& a, const CToken& token, Mode mode, RValue& value) {
    value.Kind = kindNumber;
    // The value left when the owner is unknown or the code is skipped.
    value.Number = 1;
    value.Text.clear();
    int32_t owner;
    // Done before the skip test, so an unknown object is an error in skipped code too.
    if (!SplitToken(token, owner))
        RecordError(a, "Object " + PartsOf(token).Prefix + " does not exist.");
    // After a failed split owner has no value, so the lookup below must not be reached.
    if (a.Stopped || mode == Mode::Skip) return;
    const CToken::NameParts& parts = PartsOf(token);
    if (!GetVariable(*a.SelfInstance, *a.OtherInstance, owner, parts.Variable, parts.Class, value))
        RecordError(a, "Cannot get value from variable " + token.Name + ".");
}

// call: name "(" [expression {"," expression}] ")"
void EvalCall(Acode& a, const CToken& token, Mode mode, RValue& value) {
    // The caller has passed the name and stands on the opening parenthesis, which this consumes.
    Advance(a);
    int32_t count = 0;
    std::array<RValue, MaxArguments> args;
    if (Current(a) != tkClose) {
        while (!a.Stopped) {
            RValue v;
            EvalExpression(a, mode, v);
            // Stays within the array because the loop returns below once 20 arguments are followed
            // by anything but a closing parenthesis.
            args[count] = std::move(v);
            ++count;
            if (Current(a) == tkClose) break;
            // Tested after the closing parenthesis, so exactly 20 arguments are accepted and a
            // comma after the twentieth is refused.
            if (count == MaxArguments) {
                RecordError(a, "Too many arguments");
                value.Kind = kindNumber;
                return;
            }
            if (Current(a) != tkComma) {
                RecordError(a, ") or , expected");
                value.Kind = kindNumber;
                return;
            }
            Advance(a);
        }
    }
    Advance(a);
    // Arguments have been parsed by now, but a skipped call must not reach the function, which may
    // have effects.
    if (a.Stopped || mode == Mode::Skip) {
        value.Kind = kindNumber;
        return;
    }
    if (!CallFunction(*a.SelfInstance, *a.OtherInstance, token.Name, count, args.data(), value))
        RecordError(a, "Function " + token.Name + " unknown.");
}

// factor: value | name | call | "(" expression ")" | ("not" | "!" | "-" | "+") factor
void EvalFactor(Acode& a, Mode mode, RValue& value) {
    // Parentheses, prefix operators and call arguments all recurse through this function, so
    // counting here covers every kind of expression nesting.
    Nest nest(a);
    if (a.Stopped) return;
    switch (Current(a)) {
        case tkValue:
            // Copied, not moved: a loop may come back to this token.
            value = a.Tokens->Get(a.Index).Value;
            Advance(a);
            return;
        case tkName: {
            const CToken& token = a.Tokens->Get(a.Index);
            Advance(a);
            if (Current(a) == tkOpen)
                EvalCall(a, token, mode, value);
            else
                EvalVariable(a, token, mode, value);
            return;
        }
        case tkOpen:
            Advance(a);
            EvalExpression(a, mode, value);
            if (a.Stopped) return;
            if (Current(a) == tkClose)
                Advance(a);
            else
                RecordError(a, ") expected.");
            return;
        case tkNot:
            Advance(a);
            // The operand is a factor, not a comparison, so not 1 = 0 means (not 1) = 0.
            EvalFactor(a, mode, value);
            // Only Number changes. 2.5 rounds to 2 and gives 0; 0.5 rounds to 0 and gives 1, as do
            // negative values.
            value.Number = RoundToInt64(value.Number) > 0.5 ? 0 : 1;
            return;
        case tkPlus:
            Advance(a);
            EvalFactor(a, mode, value);
            return;
        case tkMinus:
            Advance(a);
            EvalFactor(a, mode, value);
            // Runs after an inner error too, so -(1 + 2 reports the missing parenthesis and still
            // yields -3.
            value.Number = -value.Number;
            return;
        // The token is not consumed, so the error position is its own.
        default:
            value.Kind = kindNumber;
            RecordError(a, "Unexpected symbol");
            return;
    }
}

// term: factor {("*" | "/") factor}
void EvalTerm(Acode& a, Mode mode, RValue& value) {
    // The left operand is accumulated in value, which makes the operators group from the left: 8 /
    // 2 / 2 is 4 / 2 = 2.
    EvalFactor(a, mode, value);
    while (!a.Stopped && (Current(a) == tkTimes || Current(a) == tkDivide)) {
        const int32_t op = Current(a);
        Advance(a);
        RValue right;
        EvalFactor(a, mode, right);
        // Operands of skipped code are placeholders, so checking their types or dividing by them
        // could raise false errors.
        if (mode == Mode::Skip) continue;
        if (!IsNumber(value) || !IsNumber(right)) {
            RecordError(a, "Wrong type of arguments.");
            return;
        }
        if (op == tkTimes) {
            value.Number *= right.Number;
        } else if (right.Number == 0) {
            RecordError(a, "Division by 0.");
            return;
        } else {
            value.Number /= right.Number;
        }
    }
}

// sum: term {("+" | "-") term}
void EvalSum(Acode& a, Mode mode, RValue& value) {
    EvalTerm(a, mode, value);
    while (!a.Stopped && (Current(a) == tkPlus || Current(a) == tkMinus)) {
        const int32_t op = Current(a);
        Advance(a);
        RValue right;
        EvalTerm(a, mode, right);
        if (mode == Mode::Skip) continue;
        if (IsNumber(value) && IsNumber(right)) {
            value.Number = op == tkPlus ? value.Number + right.Number : value.Number - right.Number;
        } else if (op == tkPlus && !IsNumber(value) && !IsNumber(right)) {
            // The sum is checked before appending, so a text never grows beyond the limit here;
            // reaching it exactly is allowed.
            if (value.Text.size() + right.Text.size() > MaxTextLength) {
                RecordError(a, "Text too long.");
                return;
            }
            value.Text += right.Text;
        } else {
            RecordError(a, "Wrong type of arguments.");
            return;
        }
    }
}

bool IsComparison(int32_t kind) {
    switch (kind) {
        case tkLess:
        case tkLessEqual:
        // The assignment operator counts as a comparison inside an expression. ExecAssignment has
        // already consumed its own, so x = y = 3 stores whether y equals 3.
        case tkAssign:
        case tkEqual:
        case tkNotEqual:
        case tkGreaterEqual:
        case tkGreater:
            return true;
        default:
            return false;
    }
}

// comparison: sum [("<" | "<=" | "=" | ":=" | "==" | "!=" | "<>" | ">=" | ">") sum]
void EvalComparison(Acode& a, Mode mode, RValue& value) {
    EvalSum(a, mode, value);
    if (a.Stopped) return;
    const int32_t op = Current(a);
    // At most one comparison is taken per call. In 1 < 2 < 3 the second < stays unread and the
    // result is that of 1 < 2.
    if (!IsComparison(op)) return;
    Advance(a);
    RValue right;
    EvalSum(a, mode, right);
    if (mode == Mode::Skip) return;
    if (value.Kind != right.Kind) {
        RecordError(a, "Cannot compare arguments.");
        return;
    }
    double d;
    if (IsNumber(value)) {
        // Two infinities of the same sign give NaN here, so = does not hold for them and <> does.
        d = value.Number - right.Number;
    } else {
        // char_traits<char> compares as unsigned char: by 8-bit codes.
        const int c = value.Text.compare(right.Text);
        // Brings the text order to the same scale as the difference of numbers, so one switch
        // serves both.
        d = c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    bool holds = false;
    switch (op) {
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
    value.Kind = kindNumber;
    value.Number = holds ? 1 : 0;
    // Needed after comparing texts, since value would otherwise be a number that still carries the
    // left text.
    value.Text.clear();
}

// expression: comparison {("and" | "&&" | "or" | "||") comparison}
void EvalExpression(Acode& a, Mode mode, RValue& value) {
    EvalComparison(a, mode, value);
    while (!a.Stopped && (Current(a) == tkAnd || Current(a) == tkOr)) {
        const int32_t op = Current(a);
        Advance(a);
        RValue right;
        // The right side is evaluated whatever the left one gave, so a call in it takes place even
        // after 0 and.
        EvalComparison(a, mode, right);
        if (mode == Mode::Skip) continue;
        if (!IsNumber(value) || !IsNumber(right)) {
            RecordError(a, "Wrong type of arguments for logical operator.");
            return;
        }
        const bool l = IsTrue(value.Number);
        const bool r = IsTrue(right.Number);
        value.Number = (op == tkAnd ? l && r : l || r) ? 1 : 0;
    }
}

// block: ("begin" | "{") {statement} ("end" | "}") | statement
void ExecBlock(Acode& a, Mode mode) {
    // Without begin just one statement is run, so of x := 1; y := 2 only the first part takes
    // effect.
    if (Current(a) != tkBegin) {
        ExecStatement(a, mode);
        return;
    }
    Advance(a);
    // Cannot run past the end of the code: there ExecStatement raises an error and the loop
    // returns.
    while (Current(a) != tkEnd) {
        ExecStatement(a, mode);
        if (a.Stopped) return;
    }
    Advance(a);
}

// assignment: name (":=" | "=" | "+=" | "-=" | "*=" | "/=") expression
void ExecAssignment(Acode& a, const CToken& token, Mode mode) {
    int32_t owner;
    if (!SplitToken(token, owner))
        RecordError(a, "Object " + PartsOf(token).Prefix + " does not exist.");
    if (a.Stopped) return;
    const CToken::NameParts& parts = PartsOf(token);
    const int32_t op = Current(a);
    // The operator is consumed unchecked; an unknown one is noticed in the switch below, after the
    // expression. So x 5 6 fails at its end, not at the 5.
    Advance(a);
    RValue old;
    old.Number = 1;
    // A compound form reads the old value before its right side is evaluated, so a missing
    // variable is reported ahead of errors in the expression.
    if (mode == Mode::Run && op != tkAssign &&
        !GetVariable(*a.SelfInstance, *a.OtherInstance, owner, parts.Variable, parts.Class, old))
        RecordError(a, "Cannot get value from variable " + token.Name + ".");
    if (a.Stopped) return;
    RValue value;
    EvalExpression(a, mode, value);
    if (a.Stopped || mode == Mode::Skip) return;
    // The compound forms work on Number alone and keep the old kind and text.
    switch (op) {
        case tkAssign:
            // A plain assignment replaces kind and text as well as the number.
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
            if (value.Number == 0)
                RecordError(a, "Division by 0.");
            else
                old.Number /= value.Number;
            break;
        default:
            RecordError(a, "Unexpected symbol.");
            break;
    }
    // Keeps the target unchanged after a division by zero or an unknown operator.
    if (a.Stopped) return;
    if (!SetVariable(*a.SelfInstance, *a.OtherInstance, owner, parts.Variable, parts.Class, old))
        RecordError(a, "Cannot assign a value to variable " + token.Name + ".");
}

// if: "if" expression ["then"] statement [";"] ["else" statement]
void ExecIf(Acode& a, Mode mode) {
    RValue cond;
    EvalExpression(a, mode, cond);
    // Rounded to 64 bits with halves to even: 0.5 selects the else branch, 0.51 the first one.
    const int64_t c = RoundToInt64(cond.Number);
    if (a.Stopped) return;
    if (Current(a) == tkThen) Advance(a);
    // Passing mode on, rather than Run, keeps both branches skipped when the if itself lies in
    // skipped code.
    ExecStatement(a, c > 0 ? mode : Mode::Skip);
    if (a.Stopped) return;
    // Lets a semicolon stand before else. If no else follows, nothing is lost, as it would have
    // been an empty statement.
    if (Current(a) == tkSemicolon) Advance(a);
    if (Current(a) == tkElse) {
        Advance(a);
        ExecStatement(a, c > 0 ? Mode::Skip : mode);
    }
}

// while: "while" expression ["do"] statement
void ExecWhile(Acode& a, Mode mode) {
    // Points at the condition, so it is parsed and evaluated again for each pass.
    const int32_t start = a.Index;
    for (;;) {
        RValue cond;
        EvalExpression(a, mode, cond);
        // Narrower than the rounding in ExecIf: 2147483648 wraps to a negative number here and
        // ends the loop.
        const int32_t n = RoundToInt32(cond.Number);
        if (a.Stopped) return;
        if (Current(a) == tkDo) Advance(a);
        // One skipped walk moves Index past the body. In skip mode it is also the only one, since
        // a placeholder condition of 1 would otherwise loop forever.
        if (n <= 0 || mode == Mode::Skip) {
            ExecStatement(a, Mode::Skip);
            return;
        }
        ExecStatement(a, Mode::Run);
        if (a.Stopped) return;
        a.Index = start;
    }
}

// repeat: "repeat" expression statement
void ExecRepeat(Acode& a, Mode mode) {
    RValue count;
    EvalExpression(a, mode, count);
    // Evaluated once, so changes made by the body do not alter the number of passes.
    int32_t n = RoundToInt32(count.Number);
    if (a.Stopped) return;
    // A single pass in skip mode is enough to get past the body.
    if (mode == Mode::Skip) n = 1;
    const int32_t start = a.Index;
    if (n <= 0) {
        ExecStatement(a, Mode::Skip);
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        // Rewinding at the start of a pass leaves Index behind the body after the last one.
        a.Index = start;
        ExecStatement(a, mode);
        if (a.Stopped) return;
    }
}

// forall: "forall" expression ["do"] statement
void ExecForall(Acode& a, Mode mode) {
    RValue obj;
    EvalExpression(a, mode, obj);
    const int32_t k = RoundToInt32(obj.Number);
    if (a.Stopped) return;
    if (Current(a) == tkDo) Advance(a);
    if (mode == Mode::Skip) {
        ExecStatement(a, Mode::Skip);
        return;
    }
    const int32_t start = a.Index;
    CInstance* saved = a.SelfInstance;
    // Instances added by the body get no turn because the count is taken beforehand; the second
    // test in the loop covers a list that has become shorter.
    const int32_t count = State.Room.TheInstances.Count;
    for (int32_t i = 1; i <= count && i <= State.Room.TheInstances.Count; ++i) {
        CInstance& inst = State.Room.TheInstances.Get(i);
        // Checked when the turn comes, so an instance destroyed in an earlier pass is left out.
        if (inst.Destroyed || inst.ObjectNumber != k) continue;
        a.SelfInstance = &inst;
        ExecStatement(a, Mode::Run);
        // SelfInstance need not be restored here, because a stopped run executes nothing more.
        if (a.Stopped) return;
        a.Index = start;
    }
    // Each pass ended by rewinding, and there may have been no match at all, so this walk is what
    // moves Index past the body.
    ExecStatement(a, Mode::Skip);
    a.SelfInstance = saved;
}

// statement: call | assignment | block | if | while | repeat | forall | "exit" | ";"
void ExecStatement(Acode& a, Mode mode) {
    Nest nest(a);
    if (a.Stopped) return;
    switch (Current(a)) {
        // A block without its end arrives here too.
        case tkEndOfText:
            RecordError(a, "Unexpected end of code.");
            return;
        case tkName: {
            const CToken& token = a.Tokens->Get(a.Index);
            Advance(a);
            if (Current(a) == tkOpen) {
                RValue dropped;
                EvalCall(a, token, mode, dropped);
            } else {
                ExecAssignment(a, token, mode);
            }
            return;
        }
        case tkBegin:
            ExecBlock(a, mode);
            return;
        case tkIf:
            Advance(a);
            ExecIf(a, mode);
            return;
        case tkWhile:
            Advance(a);
            ExecWhile(a, mode);
            return;
        case tkRepeat:
            Advance(a);
            ExecRepeat(a, mode);
            return;
        case tkForall:
            Advance(a);
            ExecForall(a, mode);
            return;
        case tkExit:
            Advance(a);
            // Ends the whole run, silently.
            if (mode == Mode::Run) a.Stopped = true;
            return;
        case tkSemicolon:
            Advance(a);
            return;
        default:
            RecordError(a, "Unexpected symbol: ");
            return;
    }
}

Acode StartRun(CInstance& self, CInstance& other, const CTokenList& tokens,
               const std::string& source) {
    Acode a;
    a.Tokens = &tokens;
    a.Source = &source;
    a.SelfInstance = &self;
    a.OtherInstance = &other;
    // The other error fields keep old contents; they are read only after this run has filled them
    // itself.
    State.Script.ErrorRaised = false;
    return a;
}

}  // namespace

// Stops after one expression and ignores any tokens behind it. A failed run still returns the
// number reached so far.
double WalkExpression(CInstance& self, CInstance& other, const CTokenList& tokens,
                      const std::string& source) {
    Acode a = StartRun(self, other, tokens, source);
    RValue value;
    EvalExpression(a, Mode::Run, value);
    // Tests the run's own flag because ErrorRaised may come from a nested run. The fields in
    // State.Script are still this run's, since nothing more is executed after RecordError.
    if (a.Failed)
        ReportError("in expression at pos " + std::to_string(State.Script.ErrorPos) + ": " +
                        State.Script.ErrorMessage,
                    false);
    return value.Number;
}

void WalkCode(CInstance& self, CInstance& other, const CTokenList& tokens,
              const std::string& source) {
    Acode a = StartRun(self, other, tokens, source);
    // ExecBlock rather than ExecStatement, so the outermost block does not count as a level of
    // nesting itself.
    ExecBlock(a, Mode::Run);
    if (a.Failed)
        ReportError("in code at line " + std::to_string(State.Script.ErrorLine) + " pos " +
                        std::to_string(State.Script.ErrorPos) + ": " + State.Script.ErrorMessage,
                    false);
}

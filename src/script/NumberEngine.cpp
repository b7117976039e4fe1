// The number engine: the writer that flattens call-free subtrees into postfix programs, and
// the plain-number evaluation of trees and programs.
#include "script/NumberEngine.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/Numbers.h"
#include "platform/StopFlag.h"

namespace {

// Appends n's number program to out; false when n is not a call-free expression over
// plain numbers and names (a text, an error, a call), which has no program.
//
// A failed try is made again for each operand. Whether a subtree can be written depends on
// it and on the stack's depth where it starts alone: failures are remembered by both, so a
// long chain costs its length, not its square.
class ProgramWriter {
public:
    using Failures = std::unordered_map<const Node*, uint32_t>;  // a bit per starting depth
    static_assert(MaxNumberStack < 32);

    ProgramWriter(std::vector<NumberOp>& out, Failures& failed) : out_(out), failed_(failed) {}

    bool Emit(const Node& n) {
        if (depth_ > MaxNumberStack) return false;
        const uint32_t at = 1u << depth_;
        const auto known = failed_.find(&n);
        if (known != failed_.end() && (known->second & at) != 0) return false;
        if (EmitNode(n)) return true;
        failed_[&n] |= at;
        return false;
    }

    int32_t Operators() const { return operators_; }
    int32_t MaxDepth() const { return maxDepth_; }

private:
    bool EmitNode(const Node& n) {
        switch (n.Kind) {
            case NodeKind::Literal:
                if (n.Value.Kind != kindNumber || !n.Value.Text.empty()) return false;
                Push({NumberCode::Constant, 0, n.Value.Number});
                return true;
            case NodeKind::Variable:
                Push({NumberCode::Read, 0, 0, n.Name});
                return true;
            case NodeKind::Group:
                return n.Message == nullptr && Emit(*n.A);
            case NodeKind::Plus:
                return Emit(*n.A);
            case NodeKind::Negate:
                return Unary(n, NumberCode::Negate);
            case NodeKind::Not:
                return Unary(n, NumberCode::Not);
            case NodeKind::Call:
                return CallNumber(n);
            case NodeKind::Product:
            case NodeKind::Sum:
            case NodeKind::Comparison:
            case NodeKind::Logic:
                if (!Emit(*n.A)) return false;
                for (const Step& s : n.Steps)
                    if (!Binary(s)) return false;
                return true;
            default:
                return false;
        }
    }

    void Push(const NumberOp& op) {
        out_.push_back(op);
        maxDepth_ = std::max(maxDepth_, ++depth_);
    }

    bool Unary(const Node& n, NumberCode code) {
        if (!Emit(*n.A)) return false;
        out_.push_back({code});
        ++operators_;
        return true;
    }

    // A pure number built-in over its arguments' values.
    bool CallNumber(const Node& n) {
        const NumberFunction function = NumberForm(n.Function);
        if (function == nullptr || n.HasCall || n.Message != nullptr || n.List.empty())
            return false;
        for (const Node* arg : n.List)
            if (!Emit(*arg)) return false;
        const auto count = static_cast<int32_t>(n.List.size());
        out_.push_back({NumberCode::Call, count, 0, nullptr, function});
        depth_ -= count - 1;
        ++operators_;
        return true;
    }

    bool Binary(const Step& s) {
        NumberCode code;
        switch (s.Op) {
            case tkTimes:
                code = NumberCode::Multiply;
                break;
            case tkDivide:
                code = NumberCode::Divide;
                break;
            case tkPlus:
                code = NumberCode::Add;
                break;
            case tkMinus:
                code = NumberCode::Subtract;
                break;
            case tkAnd:
                code = NumberCode::And;
                break;
            case tkOr:
                code = NumberCode::Or;
                break;
            default:
                code = NumberCode::Compare;
                break;
        }
        if (code == NumberCode::Compare && s.Op == tkLess) code = NumberCode::Less;
        ++operators_;
        const Node& right = *s.Right;
        const bool constant = right.Kind == NodeKind::Literal && right.Value.Kind == kindNumber &&
                              right.Value.Text.empty();
        if (constant && code == NumberCode::Less && out_.back().Code == NumberCode::Read) {
            out_.back() = {NumberCode::ReadLess, 0, right.Value.Number, out_.back().Name};
            return true;
        }
        if (constant && code >= NumberCode::Add && code <= NumberCode::Compare) {
            const auto offset = static_cast<int>(code) - static_cast<int>(NumberCode::Add);
            out_.push_back(
                {static_cast<NumberCode>(static_cast<int>(NumberCode::AddConstant) + offset), s.Op,
                 right.Value.Number});
            return true;
        }
        if (!Emit(right)) return false;
        out_.push_back({code, s.Op});
        --depth_;
        return true;
    }

    std::vector<NumberOp>& out_;
    Failures& failed_;
    int32_t depth_ = 0;
    int32_t maxDepth_ = 0;
    int32_t operators_ = 0;
};

bool IsOperator(NodeKind kind) {
    switch (kind) {
        case NodeKind::Group:
        case NodeKind::Not:
        case NodeKind::Negate:
        case NodeKind::Plus:
        case NodeKind::Product:
        case NodeKind::Sum:
        case NodeKind::Comparison:
        case NodeKind::Logic:
            return true;
        default:
            return false;
    }
}

// Calls f with the operands n's program is made of: the operand of a sign or a group, the
// terms of a chain.
template <class F>
void ForEachOperand(const Node& n, F f) {
    if (!IsOperator(n.Kind)) return;
    if (n.A) f(*n.A);
    for (const Step& s : n.Steps) f(*s.Right);
}

// Gives n a number program or, where it can have none, its operands theirs.
void WriteProgram(const Node& n, ProgramWriter::Failures& failed) {
    if (!IsOperator(n.Kind) || n.HasCall) return;
    std::vector<NumberOp> program;
    ProgramWriter writer(program, failed);
    if (writer.Emit(n) && writer.Operators() > 0 && writer.MaxDepth() <= MaxNumberStack) {
        program.push_back({NumberCode::Return});
        n.Program = std::move(program);
        return;
    }
    ForEachOperand(n, [&](const Node& o) { WriteProgram(o, failed); });
}

bool IsNumberAssignment(int32_t op) {
    return op == tkAssign || op == tkAddAssign || op == tkSubAssign || op == tkMulAssign ||
           op == tkDivAssign;
}

// Makes the program of assignment n, its expression's so far, the one store that adds a
// constant to the name (a counter's step) when n is one: true then. Subtracting c is adding
// -c, exactly.
bool AddsConstant(const Node& n, std::vector<NumberOp>& program) {
    double step;
    if (n.Op == tkAssign) {
        if (program.size() != 2 || program[0].Code != NumberCode::Read || program[0].Name != n.Name)
            return false;
        if (program[1].Code == NumberCode::AddConstant)
            step = program[1].Number;
        else if (program[1].Code == NumberCode::SubtractConstant)
            step = -program[1].Number;
        else
            return false;
    } else {
        if ((n.Op != tkAddAssign && n.Op != tkSubAssign) || program.size() != 1 ||
            program[0].Code != NumberCode::Constant)
            return false;
        step = n.Op == tkAddAssign ? program[0].Number : -program[0].Number;
    }
    program = {{NumberCode::AddTo, 0, step, n.Name}};
    return true;
}

// Gives an assignment of a call-free expression its whole statement as a program: the
// expression's, then the store.
void WriteStatement(const Node& n, ProgramWriter::Failures& failed) {
    if (n.Appends || n.Message != nullptr || n.A == nullptr || n.A->HasCall ||
        !IsNumberAssignment(n.Op))
        return;
    std::vector<NumberOp> program;
    ProgramWriter writer(program, failed);
    if (!writer.Emit(*n.A) || writer.MaxDepth() > MaxNumberStack) return;
    if (!AddsConstant(n, program))
        program.push_back(
            {n.Op == tkAssign ? NumberCode::Assign : NumberCode::Update, n.Op, 0, n.Name});
    n.Program = std::move(program);
}

// A statement that runs as its number program alone.
bool IsNumberStatement(const Node& n) {
    return (n.Kind == NodeKind::Assign || n.Kind == NodeKind::Empty) && !n.Program.empty();
}

// A while loop whose condition is a program or a plain leaf, and whose body one number
// statement or a block of them: its passes can run in the number engine.
bool IsNumberLoop(const Node& n) {
    if (n.Kind != NodeKind::While || n.A->HasCall) return false;
    const Node& condition = *n.A;
    if (condition.Program.empty()) {
        const NodeKind leaf = PlainLeaf(&condition)->Kind;
        if (leaf != NodeKind::Literal && leaf != NodeKind::Variable) return false;
    }
    const Node& body = *n.B;
    if (body.Kind != NodeKind::Block) return IsNumberStatement(body);
    return !body.List.empty() &&
           std::all_of(body.List.begin(), body.List.end(),
                       [](const Node* statement) { return IsNumberStatement(*statement); });
}

// The member of a family of codes (the general one, then the forms for a global, an own
// variable of self and a field of self) for what the name read means now.
NumberCode ForReading(const NameInfo& name, const std::array<NumberCode, 4>& family) {
    if (!name.PrefixExists) return family[0];
    if (name.Read == Access::Global) return family[1];
    if (name.Read == Access::Self)
        return name.Class.Field == InstanceField::None ? family[2] : family[3];
    return family[0];
}

// The form of a read or store for what its name means now; the general one otherwise.
NumberCode Specialized(const NumberOp& op) {
    using enum NumberCode;
    const NameInfo& name = *op.Name;
    const bool variable = name.Class.Field == InstanceField::None;
    switch (op.Code) {
        case Read:
        case ReadSelf:
        case ReadOther:
        case ReadGlobal:
        case ReadField:
            if (name.PrefixExists && name.Read == Access::Other && variable) return ReadOther;
            return ForReading(name, {Read, ReadGlobal, ReadSelf, ReadField});
        case ReadLess:
        case ReadSelfLess:
        case ReadGlobalLess:
        case ReadFieldLess:
            return ForReading(name, {ReadLess, ReadGlobalLess, ReadSelfLess, ReadFieldLess});
        case Assign:
        case AssignSelf:
        case AssignGlobal:
            if (!name.PrefixExists) return Assign;
            if (name.Write == Access::Global) return AssignGlobal;
            if (name.Write == Access::Self && variable) return AssignSelf;
            return Assign;
        // What is read and written must be the same for the steps and the updates.
        case AddTo:
        case AddToSelf:
        case AddToGlobal:
        case AddToField:
            if (name.Read != name.Write) return AddTo;
            return ForReading(name, {AddTo, AddToGlobal, AddToSelf, AddToField});
        default:  // the updates
            if (name.Read != name.Write) return Update;
            return ForReading(name, {Update, UpdateGlobal, UpdateSelf, UpdateField});
    }
}

// The general reads and stores, out of line: their loops and calls would make every
// program's run save what they use.
[[gnu::noinline]] bool ReadAny(const NameInfo& name, const Owners& owners, double& x) {
    return ReadNumber(name, owners, x);
}

// A name whose prefix names no object would resolve to self's variable: its stores give up,
// and the full path reports it.
[[gnu::noinline]] bool AssignAny(const NameInfo& name, const Owners& owners, double x) {
    return name.PrefixExists && detail::AssignNumber(name, owners, x);
}

[[gnu::noinline]] bool UpdateAny(const NameInfo& name, const Owners& owners, int32_t op, double x) {
    return name.PrefixExists && detail::Updatable(op, x) &&
           detail::UpdateNumber(name, owners, op, x);
}

// The reads and stores of a variable list that may be missing (no game: no globals).
[[gnu::always_inline]] inline bool ReadIn(const CVariableList* list, const NameInfo& name,
                                          double& x) {
    return list != nullptr && ReadVariable(*list, name, x);
}

[[gnu::always_inline]] inline bool AssignIn(CVariableList* list, const NumberOp& op, double x) {
    if (list == nullptr) return false;
    detail::StoreNumber(*list, *op.Name, x);
    return true;
}

[[gnu::always_inline]] inline bool UpdateIn(CVariableList* list, const NumberOp& op, double x) {
    return list != nullptr && detail::Updatable(op.Op, x) &&
           detail::UpdateVariable(*list, *op.Name, op.Op, x);
}

[[gnu::noinline]] bool AddToAny(const NameInfo& name, const Owners& owners, double step) {
    double x;
    return ReadNumber(name, owners, x) && AssignAny(name, owners, x + step);
}

// An own or global variable that holds a plain number, plus the step, in its one slot.
[[gnu::always_inline]] inline bool AddToIn(const CVariableList* list, const NumberOp& op) {
    RValue* slot = list != nullptr ? list->Find(op.Name->Key, op.Name->Slot) : nullptr;
    if (slot == nullptr || slot->Kind != kindNumber || !slot->Text.empty()) return false;
    slot->Number += op.Number;
    return true;
}

[[gnu::always_inline]] inline bool AddToField(CInstance& inst, const NumberOp& op) {
    const InstanceField field = op.Name->Class.Field;
    return WriteInstanceField(inst, field, ReadInstanceField(inst, field) + op.Number);
}

[[gnu::always_inline]] inline bool UpdateField(CInstance& inst, const NumberOp& op, double x) {
    const InstanceField field = op.Name->Class.Field;
    return detail::Updatable(op.Op, x) &&
           WriteInstanceField(inst, field, detail::Apply(op.Op, ReadInstanceField(inst, field), x));
}

}  // namespace

void detail::AppendNumber(CVariableList& list, const NameInfo& name, double x) {
    list.SetValue(name.Key, RValue{kindNumber, x, ""}, name.Slot);
}

void SpecializePrograms(CompiledCode& code) {
    for (const Node& n : code.Nodes)
        for (NumberOp& op : n.Program)
            if (op.Name != nullptr) op.Code = Specialized(op);
}

// Gives the nodes made since first their number programs. A program covers its operands,
// which run inside it: only expressions that are no call-free operator's operand are
// started from, or a chain of signs would hold its length squared in programs.
void WritePrograms(CompiledCode& code, size_t first) {
    std::unordered_set<const Node*> operands;
    for (size_t i = first; i < code.Nodes.size(); ++i) {
        const Node& n = code.Nodes[i];
        if (!n.HasCall) ForEachOperand(n, [&](const Node& o) { operands.insert(&o); });
    }
    ProgramWriter::Failures failed;
    for (size_t i = first; i < code.Nodes.size(); ++i) {
        const Node& n = code.Nodes[i];
        if (n.Kind == NodeKind::Assign)
            WriteStatement(n, failed);
        else if (n.Kind == NodeKind::Empty)
            n.Program = {{NumberCode::Return}};  // so that a loop runs it as any statement
        else if (!operands.contains(&n))
            WriteProgram(n, failed);
    }
    for (size_t i = first; i < code.Nodes.size(); ++i)
        code.Nodes[i].NumberLoop = IsNumberLoop(code.Nodes[i]);
}

bool ConstantNumber(const Node& root, double& x) {
    if (root.HasCall) return false;
    NumberStack numbers;
    if (!root.Program.empty()) {
        // Without names a program reads nothing of the instances and the calls in it are
        // the pure number ones.
        for (const NumberOp& op : root.Program)
            if (op.Name != nullptr) return false;
        if (!RunProgram(root.Program.data(), Owners{}, numbers)) return false;
        x = numbers.Result();
        return true;
    }
    const Node* leaf = PlainLeaf(&root);
    return leaf->Kind == NodeKind::Literal && PlainNumber(&leaf->Value, x);
}

// An operator of the two values on top (a, b), and of the value on top and the operation's
// constant, and a store, which ends the program: one line each.
#define ON_TWO(code, expr)                  \
    case NumberCode::code: {                \
        const double a = top[-1], b = *top; \
        *--top = (expr);                    \
        break;                              \
    }
#define ON_CONSTANT(code, expr)                \
    case NumberCode::code: {                   \
        const double a = *top, b = op->Number; \
        *top = (expr);                         \
        break;                                 \
    }
#define ON_READ_LESS(code, read)              \
    case NumberCode::code:                    \
        if (!(read)) return false;            \
        *top = *top - op->Number < 0 ? 1 : 0; \
        break;
#define ON_STORE(code, expr) \
    case NumberCode::code:   \
        return (expr);

namespace {

// A program's operations, inline in each of the runs below so that a loop's passes need no
// call per program.
[[gnu::always_inline]] inline bool RunOps(const NumberOp* program, const Owners& owners,
                                          NumberStack& numbers) {
    // The writer kept the program within the stack; top points at its top, from Values[1].
    double* top = numbers.Values;
    for (const NumberOp* op = program;; ++op) {
        switch (op->Code) {
            case NumberCode::Constant:
                *++top = op->Number;
                break;
            case NumberCode::Read:
                if (!ReadAny(*op->Name, owners, *++top)) return false;
                break;
            case NumberCode::ReadSelf:
                if (!ReadVariable(owners.Self->Variables, *op->Name, *++top)) return false;
                break;
            case NumberCode::ReadOther:
                if (!ReadVariable(owners.Other->Variables, *op->Name, *++top)) return false;
                break;
            case NumberCode::ReadGlobal:
                if (!ReadIn(State.Play.TheGlobals.get(), *op->Name, *++top)) return false;
                break;
            case NumberCode::ReadField:
                *++top = ReadInstanceField(*owners.Self, op->Name->Class.Field);
                break;
            case NumberCode::Negate:
                *top = -*top;
                break;
            case NumberCode::Not:
                *top = IsTrue(*top) ? 0 : 1;
                break;
                ON_TWO(Add, a + b)
                ON_TWO(Subtract, a - b)
                ON_TWO(Multiply, a * b)
            case NumberCode::Divide:
                if (*top == 0) return false;
                --top;
                *top /= top[1];
                break;
                ON_TWO(Less, a - b < 0 ? 1 : 0)
                ON_TWO(Compare, Compare(op->Op, a - b) ? 1 : 0)
                ON_TWO(And, IsTrue(a) && IsTrue(b) ? 1 : 0)
                ON_TWO(Or, IsTrue(a) || IsTrue(b) ? 1 : 0)
                ON_CONSTANT(AddConstant, a + b)
                ON_CONSTANT(SubtractConstant, a - b)
                ON_CONSTANT(MultiplyConstant, a * b)
            case NumberCode::DivideConstant:
                if (op->Number == 0) return false;
                *top /= op->Number;
                break;
                ON_CONSTANT(LessConstant, a - b < 0 ? 1 : 0)
                ON_CONSTANT(CompareConstant, Compare(op->Op, a - b) ? 1 : 0)
                ON_READ_LESS(ReadLess, ReadAny(*op->Name, owners, *++top))
                ON_READ_LESS(ReadSelfLess, ReadVariable(owners.Self->Variables, *op->Name, *++top))
                ON_READ_LESS(ReadGlobalLess, ReadIn(State.Play.TheGlobals.get(), *op->Name, *++top))
            case NumberCode::ReadFieldLess:
                *++top = ReadInstanceField(*owners.Self, op->Name->Class.Field) - op->Number < 0;
                break;
            case NumberCode::Call:
                top -= op->Op - 1;
                *top = op->Function(top);
                break;
            case NumberCode::Return:  // the value is on top, at 1
                return true;
                ON_STORE(Assign, AssignAny(*op->Name, owners, *top))
                ON_STORE(AssignSelf, AssignIn(&owners.Self->Variables, *op, *top))
                ON_STORE(AssignGlobal, AssignIn(State.Play.TheGlobals.get(), *op, *top))
                ON_STORE(Update, UpdateAny(*op->Name, owners, op->Op, *top))
                ON_STORE(UpdateSelf, UpdateIn(&owners.Self->Variables, *op, *top))
                ON_STORE(UpdateGlobal, UpdateIn(State.Play.TheGlobals.get(), *op, *top))
                ON_STORE(UpdateField, UpdateField(*owners.Self, *op, *top))
                ON_STORE(AddTo, AddToAny(*op->Name, owners, op->Number))
                ON_STORE(AddToSelf, AddToIn(&owners.Self->Variables, *op))
                ON_STORE(AddToGlobal, AddToIn(State.Play.TheGlobals.get(), *op))
                ON_STORE(AddToField, AddToField(*owners.Self, *op))
            default:  // every code is one of the above: no range check before the jump
                __builtin_unreachable();
        }
    }
}

}  // namespace

bool RunProgram(const NumberOp* program, const Owners& owners, NumberStack& numbers) {
    return RunOps(program, owners, numbers);
}

namespace {

// Whether a while loop goes on with condition x: RoundToInt32(x) > 0, which the numbers
// between 0.5 and 2^31 - 0.5 (a comparison's 1 among them) are without rounding.
inline bool GoesOn(double x) {
    if (x > 0.5 && x < 2147483647.5) return true;
    return RoundToInt32(x) > 0;
}

}  // namespace

LoopEnd RunNumberLoop(const Node& loop, const Owners& owners, NumberStack& numbers) {
    const Node& condition = *loop.A;
    const NumberOp* const test = condition.Program.empty() ? nullptr : condition.Program.data();
    // The body is one assignment or a block of them.
    const Node* const* first = &loop.B;
    const Node* const* last = first + 1;
    if (loop.B->Kind == NodeKind::Block) {
        first = loop.B->List.data();
        last = first + loop.B->List.size();
    }
    for (;;) {
        const bool known = test != nullptr ? RunOps(test, owners, numbers)
                                           : LeafOperand(condition, owners, numbers);
        if (!known) return {LoopEnd::Condition};
        if (!GoesOn(numbers.Result())) return {LoopEnd::Finished};
        for (const Node* const* s = first; s != last; ++s)
            if (!RunOps((*s)->Program.data(), owners, numbers))
                return {LoopEnd::Statement, static_cast<uint32_t>(s - first)};
        if (StopRequested()) return {LoopEnd::Stopped};
    }
}

#undef ON_TWO
#undef ON_CONSTANT
#undef ON_STORE
#undef ON_READ_LESS

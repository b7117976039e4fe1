// The number engine: the fast paths for plain numbers (kind number, no text) in code
// without calls, and the number programs that run them in postfix, with their writer.
//
// A fast path reads but changes nothing until it is sure to succeed, so when it meets
// anything else (a text, a failing read, a division by 0, an error node) it gives up and
// the interpreter's full evaluation does it all again, errors included, from the same state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/Instance.h"
#include "lang/Tokens.h"
#include "script/CompiledCode.h"
#include "script/Interpreter.h"
#include "script/Variables.h"
#include "state/GameState.h"

// Gives the nodes of code made since first their number programs, once they are parsed.
void WritePrograms(CompiledCode& code, size_t first);
// Sets the programs' reads and stores to the forms for what their names mean now: after
// every resolution of the names.
void SpecializePrograms(CompiledCode& code);
// Whether the expression root reads no name and has a plain number, which it then gives at
// every run its depth allows: into x.
bool ConstantNumber(const Node& root, double& x);

// Whether a comparison token holds for d, the left operand less the right (or the sign of
// the texts' order).
inline bool Compare(int32_t op, double d) {
    switch (op) {
        case tkLess:
            return d < 0;
        case tkLessEqual:
            return d <= 0;
        case tkAssign:
        case tkEqual:
            return d == 0;
        case tkNotEqual:
            return d != 0;
        case tkGreaterEqual:
            return d >= 0;
        case tkGreater:
            return d > 0;
        default:
            return false;
    }
}

// The values of a number program being run, kept by the caller's run so that a program
// needs no frame of its own to guard. A program's value ends as Values[1].
struct NumberStack {
    double Values[MaxNumberStack + 1];
    double Result() const { return Values[1]; }
};

// Whether a run started now may enter every level of n (its limit is StartRun's).
inline bool WithinDepth(const Node& n) {
    return n.MaxDepth <= MaxNestingDepth - State.Script.NestingDepth;
}

// A program evaluated over plain numbers into numbers; false when it meets anything else.
// An assignment's program stores the value, and gives false with nothing changed. Depth is
// the caller's to check.
bool RunProgram(const NumberOp* program, const Owners& owners, NumberStack& numbers);

// How the passes of a loop in the number engine ended: its condition no longer holds, a
// stop was asked for (after a whole pass), or a pass gave up at the condition or at
// the body's statement At, with nothing of that statement changed.
struct LoopEnd {
    enum : uint8_t { Finished, Stopped, Condition, Statement } How;
    uint32_t At = 0;
};
// Runs the passes of a while loop marked NumberLoop, each as the interpreter runs it: the
// condition, every statement's program, then the check for a stop. Depth is the caller's
// to check.
LoopEnd RunNumberLoop(const Node& loop, const Owners& owners, NumberStack& numbers);

// The fast paths are inline: the evaluator takes them for most operands and assignments, and
// a call for each would cost more than the work.

[[gnu::always_inline]] inline bool PlainNumber(const RValue* slot, double& x) {
    if (slot == nullptr || slot->Kind != kindNumber || !slot->Text.empty()) return false;
    x = slot->Number;
    return true;
}

[[gnu::always_inline]] inline bool ReadVariable(const CVariableList& list, const NameInfo& name,
                                                double& x) {
    return PlainNumber(list.Find(name.Key, name.Slot), x);
}

[[gnu::always_inline]] inline bool ReadNumber(const NameInfo& name, const Owners& owners,
                                              double& x) {
    if (!name.PrefixExists) return false;
    CInstance* inst = owners.Self;
    switch (name.Read) {
        case Access::Number:
            x = name.Number;
            return true;
        case Access::Game:
            x = ReadGameVariable(name.Class.Game);
            return true;
        case Access::Global:
            return State.Play.TheGlobals &&
                   PlainNumber(State.Play.TheGlobals->Find(name.Key, name.Slot), x);
        case Access::Self:
            break;
        case Access::Other:
            inst = owners.Other;
            break;
        case Access::Object:
            inst = &FirstInstanceOf(name.Number, *owners.Self);
            break;
        default:
            return false;
    }
    if (name.Class.Field != InstanceField::None) {
        x = ReadInstanceField(*inst, name.Class.Field);
        return true;
    }
    return ReadVariable(inst->Variables, name, x);
}

// The node under the parentheses and signs that change nothing.
[[gnu::always_inline]] inline const Node* PlainLeaf(const Node* n) {
    while ((n->Kind == NodeKind::Group && n->Message == nullptr) || n->Kind == NodeKind::Plus)
        n = n->A;
    return n;
}

// The plain number of the leaf under node's parentheses and signs that change nothing, into
// numbers.Result(); false for anything else.
[[gnu::always_inline]] inline bool LeafOperand(const Node& node, const Owners& owners,
                                               NumberStack& numbers) {
    const Node* n = PlainLeaf(&node);
    if (n->Kind == NodeKind::Literal) return PlainNumber(&n->Value, numbers.Values[1]);
    if (n->Kind == NodeKind::Variable) return ReadNumber(*n->Name, owners, numbers.Values[1]);
    return false;
}

// The plain number of node, into numbers.Result(): its program, or its leaf taken without
// a call; false for anything else.
[[gnu::always_inline]] inline bool Operand(const Node& node, const Owners& owners,
                                           NumberStack& numbers) {
    if (!node.Program.empty()) return RunProgram(node.Program.data(), owners, numbers);
    return LeafOperand(node, owners, numbers);
}

// The in-place assignments that AssignInPlace chooses from.
namespace detail {

// The variable list that holds name's own or global variable for that access, or nullptr
// (fields and the rest have none).
[[gnu::always_inline]] inline CVariableList* ListOf(const NameInfo& name, Access access,
                                                    const Owners& owners) {
    if (name.Class.Field != InstanceField::None) return nullptr;
    switch (access) {
        case Access::Self:
            return &owners.Self->Variables;
        case Access::Other:
            return &owners.Other->Variables;
        case Access::Global:
            return State.Play.TheGlobals.get();
        default:
            return nullptr;
    }
}

// A new variable of list: out of line, so that the stores around it need no frame.
[[gnu::noinline]] void AppendNumber(CVariableList& list, const NameInfo& name, double x);

inline void StoreNumber(CVariableList& list, const NameInfo& name, double x) {
    RValue* slot = list.Find(name.Key, name.Slot);
    if (slot == nullptr) {
        AppendNumber(list, name, x);
        return;
    }
    SetPlainNumber(*slot, x);
}

// Whether a compound operator can be applied with x: not a division by 0.
inline bool Updatable(int32_t op, double x) {
    return op != tkDivAssign || x != 0;
}

[[gnu::always_inline]] inline double Apply(int32_t op, double a, double b) {
    switch (op) {
        case tkAddAssign:
            return a + b;
        case tkSubAssign:
            return a - b;
        case tkMulAssign:
            return a * b;
        default:
            return a / b;
    }
}

// name := name + 'text'..., appended in place instead of copied twice.
[[gnu::always_inline]] inline bool AppendInPlace(const Node& n, const Owners& owners) {
    const NameInfo& name = *n.Name;
    if (name.Read != name.Write) return false;
    CVariableList* list = ListOf(name, name.Read, owners);
    RValue* slot = list != nullptr ? list->Find(name.Key, name.Slot) : nullptr;
    if (slot == nullptr || slot->Kind != kindText) return false;
    size_t size = slot->Text.size();
    for (const Step& s : n.A->Steps) {
        size += s.Right->Value.Text.size();
        if (size > MaxTextLength) return false;
    }
    for (const Step& s : n.A->Steps) slot->Text += s.Right->Value.Text;
    return true;
}

// name := x, when it cannot fail.
[[gnu::always_inline]] inline bool AssignNumber(const NameInfo& name, const Owners& owners,
                                                double x) {
    const InstanceField field = name.Class.Field;
    switch (name.Write) {
        case Access::Game:
            return WriteGameVariable(name.Class.Game, x);
        case Access::Global:
            if (!State.Play.TheGlobals) return false;
            StoreNumber(*State.Play.TheGlobals, name, x);
            return true;
        case Access::Self:
        case Access::Other: {
            CInstance& inst = name.Write == Access::Self ? *owners.Self : *owners.Other;
            if (field != InstanceField::None) return WriteInstanceField(inst, field, x);
            StoreNumber(inst.Variables, name, x);
            return true;
        }
        case Access::Object: {
            // A read-only field fails in every instance alike; the full path reports it.
            if (field != InstanceField::None && !IsWritableField(field)) return false;
            const int32_t count = State.Room.TheInstances.Count;
            for (int32_t i = 1; i <= count; ++i) {
                CInstance& inst = State.Room.TheInstances.Get(i);
                if (inst.Destroyed || inst.ObjectNumber != name.Number) continue;
                if (field != InstanceField::None)
                    WriteInstanceField(inst, field, x);
                else
                    StoreNumber(inst.Variables, name, x);
            }
            return true;
        }
        default:
            return false;
    }
}

// An own or global variable op= x, when it exists.
[[gnu::always_inline]] inline bool UpdateVariable(CVariableList& list, const NameInfo& name,
                                                  int32_t op, double x) {
    RValue* slot = list.Find(name.Key, name.Slot);
    if (slot == nullptr) return false;
    slot->Number = Apply(op, slot->Number, x);
    return true;
}

// name op= x for the compound operators, in place, when it cannot fail. The old value's
// kind and text stay, as the full path keeps them.
[[gnu::always_inline]] inline bool UpdateNumber(const NameInfo& name, const Owners& owners,
                                                int32_t op, double x) {
    if (name.Read != name.Write) return false;
    const InstanceField field = name.Class.Field;
    if (name.Read == Access::Game) {
        const GameVariable game = name.Class.Game;
        return WriteGameVariable(game, Apply(op, ReadGameVariable(game), x));
    }
    if ((name.Read == Access::Self || name.Read == Access::Other) && field != InstanceField::None) {
        CInstance& inst = name.Read == Access::Self ? *owners.Self : *owners.Other;
        return WriteInstanceField(inst, field, Apply(op, ReadInstanceField(inst, field), x));
    }
    CVariableList* list = ListOf(name, name.Read, owners);
    return list != nullptr && UpdateVariable(*list, name, op, x);
}

}  // namespace detail

// An assignment node of a plain number (:=, or a compound operator), by its program, or of
// texts appended to the variable itself, done in place; false, with nothing changed, when
// it could fail. The compound forms keep the old value's kind and text, as the full path
// does.
[[gnu::always_inline]] inline bool AssignInPlace(const Node& n, const Owners& owners,
                                                 NumberStack& numbers) {
    if (n.Appends) return detail::AppendInPlace(n, owners);
    return !n.Program.empty() && RunProgram(n.Program.data(), owners, numbers);
}

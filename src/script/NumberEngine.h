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

#include "game/InstanceClass.h"
#include "lang/Tokens.h"
#include "script/CompiledCode.h"
#include "script/Variables.h"
#include "state/GlobalUnit.h"

// Gives the nodes of code made since first their number programs, once they are parsed.
void WritePrograms(CompiledCode& code, size_t first);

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

// A program, or a tree that has none, evaluated over plain numbers; false when it meets
// anything else. Depth is the caller's to check.
bool RunProgram(const std::vector<NumberOp>& program, CInstance& self, CInstance& other,
                double& x);
bool EvalNumber(const Node& n, CInstance& self, CInstance& other, double& x);

// An assignment node of a plain number (:=, or a compound operator), or of texts appended
// to the variable itself, done in place; false, with nothing changed, when it could fail.
// The compound forms keep the old value's kind and text, as the full path does.
bool AssignInPlace(const Node& n, CInstance& self, CInstance& other);

// Inline below: leaves are most operands, and a call for each would cost more than it reads.

[[gnu::always_inline]] inline bool PlainNumber(const RValue* slot, double& x) {
    if (slot == nullptr || slot->Kind != kindNumber || !slot->Text.empty()) return false;
    x = slot->Number;
    return true;
}

[[gnu::always_inline]] inline bool ReadNumber(const NameInfo& name, CInstance& self,
                                              CInstance& other, double& x) {
    if (!name.PrefixExists) return false;
    CInstance* inst = &self;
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
            inst = &other;
            break;
        case Access::Object:
            inst = &FirstInstanceOf(name.Number, self);
            break;
        default:
            return false;
    }
    if (name.Class.Field != InstanceField::None) {
        x = ReadInstanceField(*inst, name.Class.Field);
        return true;
    }
    return PlainNumber(inst->Variables.Find(name.Key, name.Slot), x);
}

// The plain number of node: its program, or the leaf under the parentheses and signs that
// change nothing, taken without a call, or else the tree.
[[gnu::always_inline]] inline bool Operand(const Node& node, CInstance& self, CInstance& other,
                                           double& x) {
    if (!node.Program.empty()) return RunProgram(node.Program, self, other, x);
    const Node* n = &node;
    while ((n->Kind == NodeKind::Group && n->Message == nullptr) || n->Kind == NodeKind::Plus)
        n = n->A;
    if (n->Kind == NodeKind::Literal) return PlainNumber(&n->Value, x);
    if (n->Kind == NodeKind::Variable) return ReadNumber(*n->Name, self, other, x);
    return EvalNumber(*n, self, other, x);
}

// The compiled form of code and expressions: a tree of nodes, made once from a token list
// (by the parser, then the number engine's program writer), that the interpreter runs
// without reading tokens again.
//
// The tree follows the grammar exactly as a walk of the tokens would take it, down to the
// token index where each error would be found. A syntax error becomes a node that raises it
// when reached; what follows it is never reached, so it is not compiled.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "lang/Tokens.h"
#include "lang/Values.h"
#include "script/Builtins.h"
#include "script/Variables.h"

enum class NodeKind : uint8_t {
    // Factors.
    Literal,
    Variable,
    Call,
    Group,
    Not,
    Negate,
    Plus,
    // Operator chains: A, then each step's operator with its right operand.
    Product,
    Sum,
    Comparison,
    Logic,
    // Statements; a call statement is a Call node run as a statement.
    Block,
    Assign,
    If,
    While,
    Repeat,
    Forall,
    Exit,
    Empty,
    // Raises Message at Index; a factor, a statement, or a level nested too deeply.
    Error,
};

struct Node;

// One instruction of a number program: the call-free expression over plain numbers that a
// subtree is, flattened to postfix so that it runs without a call per node, and one
// dispatch per operation. An expression's program ends in Return; an assignment's, in the
// store that gives the result to its name.
enum class NumberCode : uint8_t {
    Constant,  // push Number
    // Push the plain number of Name, or give up. Read is the general form; the others are
    // what it is for the name's meaning now (set again whenever the names are resolved).
    Read,
    ReadSelf,    // an own variable of self
    ReadOther,   // of other
    ReadGlobal,  // global.name
    ReadField,   // a field of self
    Negate,
    Not,
    Add,  // the two on top; the ...Constant forms take Number as the right operand
    Subtract,
    Multiply,
    Divide,  // gives up on a division by 0
    Less,    // the comparisons, by the comparison token Op
    Compare,
    And,
    Or,
    AddConstant,
    SubtractConstant,
    MultiplyConstant,
    DivideConstant,
    LessConstant,
    CompareConstant,
    // Push whether Name's plain number is less than Number, or give up: a read and
    // LessConstant in one, as loops test their counters. ReadLess is the general form; the
    // others are what it is for the name's meaning now, as for the reads.
    ReadLess,
    ReadSelfLess,
    ReadGlobalLess,
    ReadFieldLess,
    Call,    // Function over the Op values on top, which it replaces with its result
    Return,  // the expression's value is the one on top
    // The assignment's store of the value on top: Assign for :=, Update for the compound
    // operator Op (gives up on a division by 0), and their forms for the name's meaning now.
    // The stores come last.
    Assign,
    AssignSelf,
    AssignGlobal,
    Update,
    UpdateSelf,
    UpdateGlobal,
    UpdateField,  // a field of self
    // name := name + Number, for a name that reads as a plain number (gives up otherwise):
    // what "name := name + c", "name := name - c", "name += c" and "name -= c" do then.
    AddTo,
    AddToSelf,
    AddToGlobal,
    AddToField,  // a field of self
};

struct NumberOp {
    NumberCode Code;
    int32_t Op = 0;
    double Number = 0;
    const NameInfo* Name = nullptr;
    NumberFunction Function = nullptr;
};

// The deepest stack a number program may need.
constexpr int32_t MaxNumberStack = 16;

struct Step {
    int32_t Op;
    const Node* Right;
    int32_t Index;  // where an error of this operator is found
};

struct Node {
    NodeKind Kind;
    // The assignment operator (any token kind: a wrong one fails only when run).
    int32_t Op = 0;
    // Levels of factors and statements down to this one, itself included (0: none, as for
    // chains and the outermost block). A level beyond the limit fails at Start.
    int32_t Depth = 0;
    int32_t Start = 0;
    // The deepest level in this subtree.
    int32_t MaxDepth = 0;
    // Skipping this subtree can fail for more than depth: it holds an error node, a name
    // with an object prefix or a syntax error of its own.
    bool SkipCanFail = false;
    // The subtree calls a built-in that may have effects or fail (any but the pure number
    // ones over call-free arguments), or a name no built-in has.
    bool HasCall = false;
    // An assignment "name := name + text..." of a variable to itself with texts appended.
    bool Appends = false;
    // A while loop whose condition and statements are number programs or plain leaves: the
    // number engine runs its passes. Set with the programs.
    mutable bool NumberLoop = false;

    // Token indices of this node's errors: Index for most; for an assignment, Index for the
    // prefix, ReadIndex for the read of a compound operator, EndIndex (after the expression)
    // for the rest.
    int32_t Index = 0;
    int32_t ReadIndex = 0;
    int32_t EndIndex = 0;
    // A syntax error found after the children (a call's separator, a missing ")"), or an
    // error node's message.
    const char* Message = nullptr;
    int32_t MessageIndex = 0;

    RValue Value;                    // Literal
    const NameInfo* Name = nullptr;  // Variable, Assign, and Call (for the message)
    Builtin Function = nullptr;      // Call; nullptr for a name no built-in has
    const Node* A = nullptr;         // operand, condition, or the assigned expression
    const Node* B = nullptr;         // statement of a loop, then-branch
    const Node* C = nullptr;         // else-branch
    std::vector<Step> Steps;         // chains
    std::vector<const Node*> List;   // a call's arguments, a block's statements
    // The subtree as a number program, when it has no call and an operator at least and is
    // not part of a larger one; for an assignment of a plain number, the whole statement;
    // for the empty statement, a lone Return. Written once the tree is made, through its
    // const links.
    mutable std::vector<NumberOp> Program;
};

struct CompiledCode {
    // Made on first use each, as a token list is run either as code or as an expression.
    const Node* Code = nullptr;
    const Node* Expression = nullptr;
    // The expression reads no name, and gives the plain number Constant at every run that
    // its depth allows: such a run needs only that checked.
    bool HasConstant = false;
    double Constant = 0;

    std::deque<Node> Nodes;
    std::deque<NameInfo> Names;
    std::unordered_map<std::string, NameInfo*> NamesByText;
    // The object-list generation the names were resolved against; 0 before the first.
    uint64_t ResolvedFor = 0;
};

// CompiledRoot's work when the root is not ready to run: it is made on first use and kept
// with the list (the tree, then its number programs), and its names are resolved again when
// the object list has changed since they were last.
const Node& PrepareRoot(const CTokenList& tokens, bool asCode);

// The root of tokens compiled as code or as an expression, its names resolved against the
// object list as it is now. Inline, as every run asks it.
inline const Node& CompiledRoot(const CTokenList& tokens, bool asCode) {
    if (const CompiledCode* code = tokens.Compiled.get()) {
        const Node* root = asCode ? code->Code : code->Expression;
        if (root != nullptr && (code->Names.empty() || code->ResolvedFor == ObjectListGeneration()))
            return *root;
    }
    return PrepareRoot(tokens, asCode);
}

// The parser: from token lists to the interpreter's nodes, one function per grammar rule.
#include "script/Parser.h"

#include <algorithm>
#include <string>

#include "lang/Tokens.h"
#include "script/Interpreter.h"

namespace {

// Recursive descent over a token list, where precedence comes from which function calls which:
// logic, comparison, sum, product, then factor. Nodes and names are stored in the caller's
// CompiledCode, and the cursor ends on the first token not taken. A syntax error does not fail the
// parse: it becomes a node or message in the tree, which a run reports when it reaches that place,
// and stopped_ then makes the open functions return without parsing more. Depth and skip facts
// flow up from child to parent for later walks to test.
constexpr int32_t MaxArguments = 20;

// These prefixes name no object, so NameFor leaves ObjectPrefix false for them. Any other prefix,
// as in ball.x, can name a missing object, which is an error even in skipped code.
bool IsPrefixWord(const std::string& prefix) {
    return prefix == "self" || prefix == "other" || prefix == "sound" || prefix == "global";
}

// tkAssign is here because an assignment sign inside an expression compares: x := y = 3 stores in
// x the result of y = 3.
bool IsComparison(int32_t kind) {
    switch (kind) {
        case tkLess:
        case tkLessEqual:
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

// Parses as the token walk would, one function per grammar rule, keeping the cursor where
// the walk would have it. Stopped means a syntax error was compiled: the walk never gets
// past it, so parsing ends there as well.
class Compiler {
public:
    Compiler(CompiledCode& code, const CTokenList& tokens) : code_(code), tokens_(tokens) {}

    // block: ("begin" | "{") {statement} ("end" | "}") | statement
    Node* Block() {
        // Code without an opening begin is one statement; tokens after it are left unread.
        if (Current() != tkBegin) return Statement();
        Advance();
        Node& node = Make(NodeKind::Block);
        // A missing end cannot loop forever: at tkEndOfText Statement returns an error node and
        // sets stopped_.
        while (Current() != tkEnd) {
            Node* statement = Statement();
            Adopt(node, statement);
            // Added before the test of stopped_, so that a failing statement is in the tree, after
            // the ones that come before it.
            node.List.push_back(statement);
            if (stopped_) return &node;
        }
        Advance();
        return &node;
    }

    // expression: comparison {("and" | "&&" | "or" | "||") comparison}
    Node* Expression() { return Chain(NodeKind::Logic, &Compiler::Comparison, tkAnd, tkOr); }

private:
    // Token positions count from 1; past the last one the kind is -1.
    int32_t Current() const { return index_ <= tokens_.Count() ? tokens_.Get(index_).Kind : -1; }
    // Only ever called on a token that is there: the cursor is on a kind just tested.
    void Advance() { ++index_; }

    // Callers hold this reference while they parse children, and the tree keeps pointers to it, so
    // code_.Nodes must not move its elements as it grows.
    Node& Make(NodeKind kind) {
        Node& node = code_.Nodes.emplace_back();
        node.Kind = kind;
        return node;
    }

    // Takes child's depth and skip facts into node.
    void Adopt(Node& node, const Node* child) {
        // Skip passes over a whole subtree by testing these facts at its top alone, so a parent
        // that does not adopt a child would hide that child's errors.
        node.MaxDepth = std::max(node.MaxDepth, child->MaxDepth);
        node.SkipCanFail = node.SkipCanFail || child->SkipCanFail;
        node.HasCall = node.HasCall || child->HasCall;
    }

    // The cursor stays on the token that did not fit, and the error is placed there. SkipCanFail
    // makes the skipping walk enter the node too.
    Node& Fail(NodeKind kind, const char* message) {
        Node& node = Make(kind);
        node.Message = message;
        node.MessageIndex = index_;
        node.SkipCanFail = true;
        stopped_ = true;
        return node;
    }

    NameInfo* NameFor(const CToken& token) {
        // One record for each spelling, so equal pointers mean equal spelling, as AppendsTexts
        // needs; x and self.x get two records.
        auto found = code_.NamesByText.find(token.Name);
        if (found != code_.NamesByText.end()) return found->second;
        // The nodes and the map keep this address, so code_.Names must not move its elements
        // either.
        NameInfo& name = code_.Names.emplace_back();
        name.Written = token.Name;
        name.HasPrefix = CutName(token.Name, name.Prefix, name.Variable);
        name.ObjectPrefix = name.HasPrefix && !IsPrefixWord(name.Prefix);
        name.Class = ClassifyName(name.Variable);
        name.Key = InternName(name.Variable);
        code_.NamesByText.emplace(token.Name, &name);
        // Resolved before the next run.
        code_.ResolvedFor = 0;
        return &name;
    }

    // A level of factors or statements: parse, then stamp the node with its depth. Past the
    // deepest level any run allows, the walk always fails here, so nothing deeper is parsed.
    Node* Level(Node* (Compiler::*parse)()) {
        const int32_t start = index_;
        ++depth_;
        Node* node;
        if (depth_ > MaxNestingDepth) {
            node = &Fail(NodeKind::Error, "Code nested too deeply.");
        } else {
            node = (this->*parse)();
        }
        // In x := -(y) the assignment is at depth 1, the minus at 2, the group at 3 and y at 4, so
        // the assignment's MaxDepth becomes 4. Chain and comparison nodes made in between get no
        // Depth of their own here.
        node->Depth = depth_;
        node->Start = start;
        node->MaxDepth = std::max(node->MaxDepth, depth_);
        --depth_;
        return node;
    }

    Node* Factor() { return Level(&Compiler::FactorBody); }
    Node* Statement() { return Level(&Compiler::StatementBody); }

    // A chain of left-associative operators of one level: kind's two operator tokens.
    Node* Chain(NodeKind kind, Node* (Compiler::*operand)(), int32_t op1, int32_t op2) {
        // Without an operator the operand itself is returned, so a lone x gets no wrapper nodes. a
        // - b - c becomes one node with A = a and the steps - b and - c, in that order.
        Node* left = (this->*operand)();
        if (stopped_ || (Current() != op1 && Current() != op2)) return left;
        Node& node = Make(kind);
        node.A = left;
        Adopt(node, left);
        while (!stopped_ && (Current() == op1 || Current() == op2)) {
            const int32_t op = Current();
            Advance();
            const Node* right = (this->*operand)();
            Adopt(node, right);
            // Added even when the operand stopped the parse, so that its error is in the tree.
            // index_ is by now the token after the operand.
            node.Steps.push_back({op, right, index_});
        }
        return &node;
    }

    // term: factor {("*" | "/") factor}
    Node* Term() { return Chain(NodeKind::Product, &Compiler::Factor, tkTimes, tkDivide); }

    // sum: term {("+" | "-") term}
    Node* Sum() { return Chain(NodeKind::Sum, &Compiler::Term, tkPlus, tkMinus); }

    // comparison: sum [("<" | "<=" | "=" | ":=" | "==" | "!=" | "<>" | ">=" | ">") sum]
    Node* Comparison() {
        // At most one comparison, with no loop: in x := a < b < c the second < is left over, and
        // as the start of the next statement it is an unexpected symbol.
        Node* left = Sum();
        if (stopped_ || !IsComparison(Current())) return left;
        const int32_t op = Current();
        Advance();
        Node& node = Make(NodeKind::Comparison);
        node.A = left;
        Adopt(node, left);
        const Node* right = Sum();
        Adopt(node, right);
        node.Steps.push_back({op, right, index_});
        return &node;
    }

    // factor: value | name | call | "(" expression ")" | ("not" | "!" | "-" | "+") factor
    Node* FactorBody() {
        switch (Current()) {
            case tkValue: {
                Node& node = Make(NodeKind::Literal);
                node.Value = tokens_.Get(index_).Value;
                Advance();
                return &node;
            }
            case tkName: {
                const CToken& token = tokens_.Get(index_);
                Advance();
                if (Current() == tkOpen) return Call(token);
                Node& node = Make(NodeKind::Variable);
                node.Name = NameFor(token);
                // The cursor has passed the name, so this is the token after it, where
                // ObjectMissing places its error.
                node.Index = index_;
                node.SkipCanFail = node.Name->ObjectPrefix;
                return &node;
            }
            case tkOpen: {
                Advance();
                Node& node = Make(NodeKind::Group);
                node.A = Expression();
                Adopt(node, node.A);
                if (stopped_) return &node;
                if (Current() == tkClose) {
                    Advance();
                } else {
                    // The group carries the message itself, since its inner expression is sound
                    // and its errors come first.
                    node.Message = ") expected.";
                    node.MessageIndex = index_;
                    node.SkipCanFail = true;
                    stopped_ = true;
                }
                return &node;
            }
            case tkNot:
                return Unary(NodeKind::Not);
            case tkPlus:
                return Unary(NodeKind::Plus);
            case tkMinus:
                return Unary(NodeKind::Negate);
            default:
                return &Fail(NodeKind::Error, "Unexpected symbol");
        }
    }

    Node* Unary(NodeKind kind) {
        Advance();
        Node& node = Make(kind);
        // A factor and not an expression, so the sign binds tightest: -a * b is (-a) * b, and not
        // a = b is (not a) = b.
        node.A = Factor();
        Adopt(node, node.A);
        return &node;
    }

    // call: name "(" [expression {"," expression}] ")"
    Node* Call(const CToken& token) {
        Advance();
        Node& node = Make(NodeKind::Call);
        node.Name = NameFor(token);
        // Set before the arguments, so a call cut short by a syntax error stays marked. Adopt can
        // only raise the flag, which is why number built-ins work it out again from the arguments
        // below.
        node.HasCall = true;
        if (Current() != tkClose) {
            while (!stopped_) {
                const Node* arg = Expression();
                Adopt(node, arg);
                node.List.push_back(arg);
                if (stopped_ || Current() == tkClose) break;
                const char* error = nullptr;
                // Tested after the argument is added and a closing parenthesis ruled out: 20
                // arguments and ")" pass, while anything else after the 20th gives this error,
                // even a missing comma.
                if (static_cast<int32_t>(node.List.size()) == MaxArguments)
                    error = "Too many arguments";
                else if (Current() != tkComma)
                    error = ") or , expected";
                if (error != nullptr) {
                    node.Message = error;
                    node.MessageIndex = index_;
                    node.SkipCanFail = true;
                    stopped_ = true;
                    return &node;
                }
                Advance();
            }
        }
        if (stopped_) return &node;
        Advance();
        node.Index = index_;
        // The lookup needs the argument count, so it waits for the closing parenthesis; a call
        // with a syntax error returns before it.
        node.Function = FindFunction(token.Name, static_cast<int32_t>(node.List.size()));
        // A pure number built-in over call-free arguments is no call in that sense.
        if (NumberForm(node.Function) != nullptr)
            node.HasCall = std::any_of(node.List.begin(), node.List.end(),
                                       [](const Node* arg) { return arg->HasCall; });
        return &node;
    }

    // statement: call | assignment | block | if | while | repeat | forall | "exit" | ";"
    Node* StatementBody() {
        switch (Current()) {
            case tkEndOfText:
                return &Fail(NodeKind::Error, "Unexpected end of code.");
            case tkName: {
                const CToken& token = tokens_.Get(index_);
                Advance();
                if (Current() == tkOpen) return Call(token);
                return Assignment(token);
            }
            case tkBegin:
                return Block();
            case tkIf:
                Advance();
                return If();
            case tkWhile:
                Advance();
                return Loop(NodeKind::While, true);
            case tkRepeat:
                Advance();
                return Loop(NodeKind::Repeat, false);
            case tkForall:
                Advance();
                return Loop(NodeKind::Forall, true);
            case tkExit:
                Advance();
                return &Make(NodeKind::Exit);
            case tkSemicolon:
                Advance();
                return &Make(NodeKind::Empty);
            default:
                return &Fail(NodeKind::Error, "Unexpected symbol: ");
        }
    }

    // assignment: name (":=" | "=" | "+=" | "-=" | "*=" | "/=") expression
    Node* Assignment(const CToken& token) {
        Node& node = Make(NodeKind::Assign);
        node.Name = NameFor(token);
        // The operator's token, as the name is already passed.
        node.Index = index_;
        node.SkipCanFail = node.Name->ObjectPrefix;
        node.Op = Current();
        // The walk takes whatever token follows the name as the operator, even past the end.
        if (index_ > tokens_.Count()) {
            node.Message = "Internal Error: No symbol to skip";
            node.MessageIndex = index_;
            node.SkipCanFail = true;
            stopped_ = true;
            return &node;
        }
        Advance();
        node.ReadIndex = index_;
        node.A = Expression();
        Adopt(node, node.A);
        node.EndIndex = index_;
        // Marks the form that AppendInPlace handles: it reads the steps' texts directly, so the
        // test must be this strict.
        node.Appends = node.Op == tkAssign && AppendsTexts(*node.A, node.Name);
        return &node;
    }

    // expression is name + 'text' {+ 'text'}.
    static bool AppendsTexts(const Node& expression, const NameInfo* name) {
        if (expression.Kind != NodeKind::Sum || expression.A->Kind != NodeKind::Variable ||
            expression.A->Name != name)
            return false;
        // x := x + 'a' + 'b' passes; x + 1 + 'a' does not, nor does x + ('a'), whose right side is
        // a group.
        for (const Step& s : expression.Steps) {
            if (s.Op != tkPlus || s.Right->Kind != NodeKind::Literal ||
                s.Right->Value.Kind != kindText)
                return false;
        }
        return true;
    }

    // if: "if" expression ["then"] statement [";"] ["else" statement]
    Node* If() {
        Node& node = Make(NodeKind::If);
        node.A = Expression();
        Adopt(node, node.A);
        if (stopped_) return &node;
        if (Current() == tkThen) Advance();
        node.B = Statement();
        Adopt(node, node.B);
        if (stopped_) return &node;
        // Taken so that an else may follow a semicolon. Without an else it is simply used up,
        // where it would have been an empty statement.
        if (Current() == tkSemicolon) Advance();
        // The innermost open if gets here first, so an else belongs to the nearest one.
        if (Current() == tkElse) {
            Advance();
            node.C = Statement();
            Adopt(node, node.C);
        }
        return &node;
    }

    // while: "while" expression ["do"] statement
    // repeat: "repeat" expression statement
    // forall: "forall" expression ["do"] statement
    Node* Loop(NodeKind kind, bool takesDo) {
        Node& node = Make(kind);
        node.A = Expression();
        Adopt(node, node.A);
        // B stays null after a failed condition, so walks must meet the error in A before they use
        // B.
        if (stopped_) return &node;
        // After repeat a do is not skipped, and the body's Statement then fails on it.
        if (takesDo && Current() == tkDo) Advance();
        node.B = Statement();
        Adopt(node, node.B);
        return &node;
    }

    CompiledCode& code_;
    const CTokenList& tokens_;
    int32_t index_ = 1;
    // Levels open now: Level raises it before a parse and lowers it after, errors included.
    int32_t depth_ = 0;
    bool stopped_ = false;
};

}  // namespace

// A new Compiler starts at the first token and at depth 0, while code keeps its earlier nodes and
// names.
const Node* ParseCode(CompiledCode& code, const CTokenList& tokens) {
    return Compiler(code, tokens).Block();
}

// Stops at the first token that cannot continue the expression, without an error for what is left.
const Node* ParseExpression(CompiledCode& code, const CTokenList& tokens) {
    return Compiler(code, tokens).Expression();
}

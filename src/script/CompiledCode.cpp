// The compiled form of a token list: parsed, given its number programs, and kept.
#include "script/CompiledCode.h"

#include <memory>

#include "lang/Tokens.h"
#include "script/Interpreter.h"
#include "script/NumberEngine.h"
#include "script/Parser.h"
#include "state/GameState.h"

const Node& PrepareRoot(const CTokenList& tokens, bool asCode) {
    if (!tokens.Compiled) tokens.Compiled = std::make_shared<CompiledCode>();
    CompiledCode& code = *tokens.Compiled;
    const Node*& root = asCode ? code.Code : code.Expression;
    if (root == nullptr) {
        // Tells WritePrograms where this parse's nodes begin, as the list's other form may already
        // have nodes in the same deque.
        const size_t first = code.Nodes.size();
        root = asCode ? ParseCode(code, tokens) : ParseExpression(code, tokens);
        WritePrograms(code, first);
        if (!asCode) code.HasConstant = ConstantNumber(*root, code.Constant);
    }
    if (!code.Names.empty()) {
        const uint64_t generation = ObjectListGeneration();
        if (code.ResolvedFor != generation) {
            for (NameInfo& name : code.Names) name.Resolve();
            // The specialized reads and stores depend on what each name means now, so every name
            // is resolved first. Recording the generation lets CompiledRoot skip this function
            // until the object list changes.
            SpecializePrograms(code);
            code.ResolvedFor = generation;
        }
    }
    return *root;
}

// The parser: turns a token list into the tree of nodes the interpreter runs.
#pragma once

#include "script/CompiledCode.h"

class CTokenList;

// The root of tokens parsed as code (a block) or as an expression. The nodes and names go
// into code, which the tree points into; its number programs are not written yet.
const Node* ParseCode(CompiledCode& code, const CTokenList& tokens);
const Node* ParseExpression(CompiledCode& code, const CTokenList& tokens);

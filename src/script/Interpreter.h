// The interpreter: evaluates argument expressions and runs code, token by token.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CInstance;
class CTokenList;

// Both are re-entrant: built-ins may run events, which run code again.
double EvaluateExpression(CInstance& self, CInstance& other, const CTokenList& tokens,
                          const std::string& source);
void RunCode(CInstance& self, CInstance& other, const CTokenList& tokens,
             const std::string& source);
// The error running code (or evaluating an expression) would report first, as the player would
// show it after "ERROR: ", found without running anything; "" when it scans and parses.
std::string FindScriptError(const CTokenList& tokens, const std::string& source, bool code);

// How deeply expressions and statements may nest, counted across nested runs, before a run
// stops with an error instead of running out of stack.
constexpr int32_t MaxNestingDepth = 300;

// The longest text a concatenation may give; longer ones stop the run with an error, so a
// text doubled in a loop cannot take all memory.
constexpr size_t MaxTextLength = 16 * 1024 * 1024;

// The interpreter: evaluates argument expressions and runs code, token by token.
#pragma once

#include <string>

class CInstance;
class CTokenList;

// Both are re-entrant: built-ins may run events, which run code again.
double EvaluateExpression(CInstance& self, CInstance& other, const CTokenList& tokens,
                          const std::string& source);
void RunCode(CInstance& self, CInstance& other, const CTokenList& tokens,
             const std::string& source);

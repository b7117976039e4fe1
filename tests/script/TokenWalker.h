// The token walker: the interpreter as it was before it compiled code, kept as the reference
// for the compiled one. Same entry points, same reports.
#pragma once

#include <string>

class CInstance;
class CTokenList;

double WalkExpression(CInstance& self, CInstance& other, const CTokenList& tokens,
                      const std::string& source);
void WalkCode(CInstance& self, CInstance& other, const CTokenList& tokens,
              const std::string& source);

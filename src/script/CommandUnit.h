// Built-in dispatch, the mathematical and text functions, and run-time error reports.
#pragma once

#include <cstdint>
#include <string>

#include "script/VariableClass.h"

class CInstance;

// Calls built-in name with argCount arguments (args[0] first). False, with result.Kind 0,
// when no built-in has that name and argument count.
bool CallFunction(CInstance& self, CInstance& other, const std::string& name, int32_t argCount,
                  const RValue* args, RValue& result);
// Shown only while a game runs: "ERROR: " with Abort and Ignore, or "FATAL ERROR: " with
// Abort only. Abort stops the game.
void ReportError(const std::string& message, bool fatal);
std::string NumberToText(double x);

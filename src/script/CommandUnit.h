// Built-in dispatch, the mathematical and text functions, and run-time error reports.
#pragma once

#include <cstdint>
#include <string>

#include "script/VariableClass.h"

class CInstance;

constexpr int32_t MaxBuiltinArguments = 6;

// A built-in: args are its arguments (args[0] first, as many as it takes, at most
// MaxBuiltinArguments); result arrives with Kind 0.
using Builtin = void (*)(CInstance& self, CInstance& other, const RValue* args, RValue& result);
// The built-in with that name and argument count, or nullptr. The table never changes, so a
// caller may look a call up once and keep the pointer.
Builtin FindFunction(const std::string& name, int32_t argCount);

// Calls built-in name with argCount arguments (args[0] first). False, with result.Kind 0,
// when no built-in has that name and argument count.
bool CallFunction(CInstance& self, CInstance& other, const std::string& name, int32_t argCount,
                  const RValue* args, RValue& result);
// Shown only while a game runs: "ERROR: " with Abort and Ignore, or "FATAL ERROR: " with
// Abort only. Abort stops the game.
void ReportError(const std::string& message, bool fatal);
std::string NumberToText(double x);

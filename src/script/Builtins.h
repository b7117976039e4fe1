// Built-in dispatch, the mathematical and text functions.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "lang/Values.h"
#include "platform/Numbers.h"

class CInstance;

// The most arguments a built-in takes.
constexpr int32_t MaxBuiltinArguments = 6;

// A built-in: args are its arguments (args[0] first, as many as it takes, at most
// MaxBuiltinArguments); result arrives with Kind 0.
using Builtin = void (*)(CInstance& self, CInstance& other, const RValue* args, RValue& result);

// A built-in without effects that always gives a number, over its arguments' numbers.
using NumberFunction = double (*)(const double* args);

// The pure number form of a built-in of the language's own, or nullptr for one that has
// effects, may fail, or was replaced by a layer's.
NumberFunction NumberForm(Builtin function);

// One entry of a layer's table of built-ins.
struct BuiltinReg {
    const char* Name;
    int32_t ArgCount;
    Builtin Function;
};

// Adds a layer's built-ins to the table (the language's own are always there); a name
// already there with the same argument count is replaced. Layers register theirs once, before
// any code runs.
void RegisterBuiltins(std::span<const BuiltinReg> builtins);
// The built-in with that name and argument count, or nullptr. Once the layers have
// registered theirs the table does not change, so a caller may look a call up once and keep
// the pointer.
Builtin FindFunction(const std::string& name, int32_t argCount);

// Calls built-in name with argCount arguments (args[0] first). False, with result.Kind 0,
// when no built-in has that name and argument count.
bool CallFunction(CInstance& self, CInstance& other, const std::string& name, int32_t argCount,
                  const RValue* args, RValue& result);
std::string NumberToText(double x);

// The three parameter kinds of built-ins. The argument's Kind is never looked at.
inline double Real(const RValue& v) {
    return v.Number;
}
inline int32_t Int(const RValue& v) {
    return RoundToInt32(v.Number);
}
inline const std::string& Text(const RValue& v) {
    return v.Text;
}

inline void SetNumber(RValue& result, double x) {
    result.Kind = kindNumber;
    result.Number = x;
}
inline void SetText(RValue& result, std::string text) {
    result.Kind = kindText;
    result.Text = std::move(text);
}
inline double Truth(bool b) {
    return b ? 1 : 0;
}

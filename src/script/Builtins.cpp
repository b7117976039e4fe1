// Built-in dispatch, the mathematical and text functions.
#include "script/Builtins.h"

#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <span>
#include <string_view>
#include <unordered_map>

#include "platform/Host.h"
#include "platform/Numbers.h"
#include "state/GameState.h"
#include "state/HighScores.h"
#include "state/StoredValues.h"

namespace {

// Wraps to 32 bits the way the integer arithmetic of floor and ceil does.
int32_t Low32(int64_t v) {
    // Keeps the low 32 bits and reads them as signed, so 2147483648 becomes -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

// Truncation goes towards zero, so a negative fraction needs one step down: -2.5 truncates to -2,
// leaves -0.5 and gives -3, while 2.5 stays at 2.
double Floor(double x) {
    int64_t t = Low32(TruncToInt64(x));
    if (x - std::trunc(x) < 0) --t;
    // Wrapped a second time because the step down can leave the 32-bit range: -2147483648.5
    // reaches -2147483649 and comes out as 2147483647.
    return Low32(t);
}

// The mirror of Floor: only a positive fraction steps up, so 2.1 gives 3 and -2.1 gives -2.
double Ceil(double x) {
    int64_t t = Low32(TruncToInt64(x));
    if (x - std::trunc(x) > 0) ++t;
    return Low32(t);
}

// Multiplies by repeated squaring, one round for each bit of n. For n = 13, binary 1101, r
// collects x, x^4 and x^8. With n = 0 the loop is skipped and the result is 1.
double IntPower(double x, uint32_t n) {
    double r = 1;
    while (n != 0) {
        if (n & 1) r *= x;
        // The squaring after the highest set bit may overflow to infinity, but r no longer uses
        // it.
        x *= x;
        n >>= 1;
    }
    return r;
}

// The zero exponent is tested first, so 0 to the power 0 is 1.
double Power(double x, double y) {
    if (y == 0) return 1;
    if (x == 0 && y > 0) return 0;
    // Whole exponents avoid the logarithm, which has no real value for a negative base: Power(-2,
    // 3) is -8 here. The bound keeps the cast to uint32_t in range.
    if (std::trunc(y) == y && std::fabs(y) <= 2147483647.0) {
        double r = IntPower(x, static_cast<uint32_t>(std::fabs(y)));
        // A negative exponent is worked out as its positive twin and inverted: Power(2, -3) is 1 /
        // 8.
        return y < 0 ? 1 / r : r;
    }
    // Reached with a fractional exponent, where a negative x makes the logarithm, and so the
    // result, NaN.
    return std::exp(y * std::log(x));
}

// A built-in without effects and its pure number form.
struct PureBuiltin {
    // The table keeps only a view of this name, so it must point to storage that lasts, such as a
    // literal.
    const char* Name;
    int32_t ArgCount;
    // Also the identity by which NumberForm finds the row again.
    Builtin Function;
    // Takes bare doubles, without instances or RValue, and must give the same number as Function.
    NumberFunction Number;
};

// Built-ins of real parameters x (and y) giving a number.
#define NUM1(name, expr)                                             \
    {                                                                \
        name, 1,                                                     \
            [](CInstance&, CInstance&, const RValue* a, RValue& r) { \
                double x = Real(a[0]);                               \
                SetNumber(r, expr);                                  \
            },                                                       \
            [](const double* a) {                                    \
                double x = a[0];                                     \
                return static_cast<double>(expr);                    \
            }                                                        \
    }
// One expression is expanded into both forms, so the two cannot drift apart. It may use only the
// names x and y.
#define NUM2(name, expr)                                             \
    {                                                                \
        name, 2,                                                     \
            [](CInstance&, CInstance&, const RValue* a, RValue& r) { \
                double x = Real(a[0]), y = Real(a[1]);               \
                SetNumber(r, expr);                                  \
            },                                                       \
            [](const double* a) {                                    \
                double x = a[0], y = a[1];                           \
                return static_cast<double>(expr);                    \
            }                                                        \
    }

// Rows here depend on their arguments alone; random is kept out because it draws from RandomUnit.
// logn takes the base first, so logn(2, 8) is 3. In min and max a NaN makes the comparison false,
// and the result is y.
const PureBuiltin kPureBuiltins[] = {
    NUM1("abs", std::fabs(x)),
    NUM1("sign", x > 0 ? 1.0 : -1.0),
    NUM1("round", static_cast<double>(RoundToInt64(x))),
    NUM1("floor", Floor(x)),
    NUM1("ceil", Ceil(x)),
    NUM1("frac", x - std::trunc(x)),
    NUM1("sqrt", std::sqrt(x)),
    NUM1("sqr", x* x),
    NUM1("exp", std::exp(x)),
    NUM1("ln", std::log(x)),
    NUM1("log2", std::log2(x)),
    NUM1("log10", std::log10(x)),
    NUM1("sin", std::sin(x)),
    NUM1("cos", std::cos(x)),
    NUM1("tan", std::tan(x)),
    NUM2("power", Power(x, y)),
    NUM2("logn", std::log2(y) / std::log2(x)),
    NUM2("min", x < y ? x : y),
    NUM2("max", x > y ? x : y),
};

#undef NUM1
#undef NUM2

// These touch state outside their arguments or handle texts, so they have no number form. read
// replaces the whole result, its kind included.
const BuiltinReg kLanguageBuiltins[] = {
    {"show_info", 0,
     [](CInstance&, CInstance&, const RValue*, RValue&) { Services.Host->ShowGameInfo(); }},
    {"random", 1,
     [](CInstance&, CInstance&, const RValue* a, RValue& r) {
         SetNumber(r, RandomUnit() * Real(a[0]));
     }},
    {"read", 1,
     [](CInstance&, CInstance&, const RValue* a, RValue& r) { r = GetStoredValue(Int(a[0])); }},
    {"set_gamespeed", 1,
     [](CInstance&, CInstance&, const RValue* a, RValue&) { State.Room.GameSpeed = Int(a[0]); }},
    {"show_highscore", 1,
     [](CInstance&, CInstance&, const RValue* a, RValue&) { ShowHighScores(Int(a[0])); }},
    {"string", 1,
     [](CInstance&, CInstance&, const RValue* a, RValue& r) {
         // Rounded first, so no decimals appear: string(2.7) gives "3".
         SetText(r, NumberToText(static_cast<double>(RoundToInt64(Real(a[0])))));
     }},
    {"chr", 1,
     [](CInstance&, CInstance&, const RValue* a, RValue& r) {
         // Only the low byte counts: chr(321) is 65, the letter A.
         SetText(r, std::string(1, static_cast<char>(Int(a[0]) & 0xFF)));
     }},
    // An empty text has no first character; it reads as code 0.
    {"ord", 1,
     [](CInstance&, CInstance&, const RValue* a, RValue& r) {
         const std::string& t = Text(a[0]);
         // The unsigned cast gives bytes above 127 as 128 to 255, not as negative numbers.
         SetNumber(r, t.empty() ? 0 : static_cast<unsigned char>(t[0]));
     }},
    {"write", 2,
     [](CInstance&, CInstance&, const RValue* a, RValue&) { SetStoredValue(Int(a[0]), a[1]); }},
};

using BuiltinTable =
    std::array<std::unordered_map<std::string_view, Builtin>, MaxBuiltinArguments + 1>;

// The built-ins by argument count and name: the language's own from the start, the others
// as their layers register them.
BuiltinTable& Table() {
    // Filled on the first call, so the language's own built-ins are in place before any
    // registration or lookup.
    static BuiltinTable table = [] {
        BuiltinTable t;
        for (const BuiltinReg& b : kLanguageBuiltins) t[b.ArgCount][b.Name] = b.Function;
        for (const PureBuiltin& b : kPureBuiltins) t[b.ArgCount][b.Name] = b.Function;
        return t;
    }();
    return table;
}

}  // namespace

// Matches by function pointer, not by name. A function registered later under a pure built-in's
// name therefore gets nullptr here, not the old number form.
NumberFunction NumberForm(Builtin function) {
    for (const PureBuiltin& b : kPureBuiltins)
        if (b.Function == function) return b.Number;
    return nullptr;
}

// The count is used as an index unchecked, so it must lie between 0 and MaxBuiltinArguments. The
// names must outlive the table. An entry with the same name and count is replaced.
void RegisterBuiltins(std::span<const BuiltinReg> builtins) {
    for (const BuiltinReg& b : builtins) Table()[b.ArgCount][b.Name] = b.Function;
}

Builtin FindFunction(const std::string& name, int32_t argCount) {
    // The count is an array index below, so one out of range must be turned away first.
    if (argCount < 0 || argCount > MaxBuiltinArguments) return nullptr;
    const auto& group = Table()[argCount];
    auto it = group.find(name);
    return it == group.end() ? nullptr : it->second;
}

bool CallFunction(CInstance& self, CInstance& other, const std::string& name, int32_t argCount,
                  const RValue* args, RValue& result) {
    const Builtin function = FindFunction(name, argCount);
    if (function == nullptr) {
        // An unknown built-in still leaves the result with the number kind; its other fields are
        // untouched.
        result.Kind = kindNumber;
        return false;
    }
    // By value: the result may share storage with an argument, and the events a built-in
    // runs may reuse the caller's argument slots.
    std::array<RValue, MaxBuiltinArguments> copies;
    // FindFunction has already refused counts beyond the array's size.
    for (int32_t i = 0; i < argCount; ++i) copies[i] = args[i];
    // Must come after the copying: if the result is also an argument, setting the kind earlier
    // would turn a text argument into a number.
    result.Kind = kindNumber;
    function(self, other, copies.data(), result);
    return true;
}

std::string NumberToText(double x) {
    // Whole numbers print all their digits. The limit is 2^63, the first value the cast cannot
    // hold; infinity also passes the first test and is stopped by it.
    if (std::trunc(x) == x && std::fabs(x) < 9223372036854775808.0)
        return std::to_string(static_cast<int64_t>(x));
    if (std::isnan(x)) return "NAN";
    if (std::isinf(x)) return x > 0 ? "INF" : "-INF";
    std::array<char, 64> buf;
    // From 1e10 on, ten significant digits are too few for the plain form, so to_chars writes an
    // exponent and the search for 'e' below succeeds.
    if (std::fabs(x) >= 1e10) {
        // More than 10 integer digits: 10 significant digits, "1.234567891E15".
        auto end =
            std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::general, 10)
                .ptr;
        std::string s(buf.data(), end);
        size_t e = s.find('e');
        std::string mantissa = s.substr(0, e);
        // A view into s, which must stay unchanged until the return builds its own string.
        std::string_view exponent(s.c_str() + e + 1);
        bool negative = exponent[0] == '-';
        // to_chars writes a sign before every exponent, plus included, so exactly one character
        // goes: "+15" becomes "15".
        exponent.remove_prefix(1);
        while (exponent.size() > 1 && exponent[0] == '0') exponent.remove_prefix(1);
        return mantissa + "E" + (negative ? "-" : "") + std::string(exponent);
    }
    // Other fractions get two decimals: 3.14159 becomes "3.14" and 0.001 becomes "0.00".
    auto end =
        std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::fixed, 2).ptr;
    std::string s(buf.data(), end);
    const char* point = std::localeconv()->decimal_point;
    // to_chars ignores the locale and writes a point, so a comma locale needs the swap to show
    // "3,14". Two decimals guarantee that a point is found.
    if (point != nullptr && point[0] != '\0' && point[0] != '.') s[s.find('.')] = point[0];
    return s;
}

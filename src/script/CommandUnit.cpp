// Built-in dispatch, the mathematical and text functions, and run-time error reports.
#include "script/CommandUnit.h"

#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "platform/Numbers.h"
#include "runtime/RunUnit.h"
#include "script/DrawCommands.h"
#include "script/GameCommands.h"
#include "shell/GlobalUnit.h"
#include "shell/IOUnit.h"
#include "shell/ScoreUnit.h"

namespace {

// The three parameter kinds. The argument's Kind is never looked at.
double Real(const RValue& v) {
    return v.Number;
}
// Goes through RoundToInt32, so an argument of 2.7 reaches a built-in as 3, not 2.
int32_t Int(const RValue& v) {
    return RoundToInt32(v.Number);
}
// Gives a reference into the argument, valid only as long as that RValue; the copies CallFunction
// hands out live until the built-in returns.
const std::string& Text(const RValue& v) {
    return v.Text;
}

void SetNumber(RValue& result, double x) {
    result.Kind = kindNumber;
    result.Number = x;
}

void SetText(RValue& result, std::string text) {
    result.Kind = kindText;
    result.Text = std::move(text);
}

double Truth(bool b) {
    return b ? 1 : 0;
}

// Wraps to 32 bits the way the integer arithmetic of floor and ceil does.
int32_t Low32(int64_t v) {
    // Going through uint32_t keeps just the low 32 bits: 2147483648 becomes -2147483648, and
    // -2147483649 becomes 2147483647.
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

// Truncation goes toward zero, so a negative fraction needs one step down: -2.5 truncates to -2,
// the remainder is -0.5, and the result is -3. The step is taken in 64 bits and wrapped
// afterwards, so -2147483648.5 gives 2147483647 instead of overflowing a signed 32-bit integer.
double Floor(double x) {
    int64_t t = Low32(TruncToInt64(x));
    if (x - std::trunc(x) < 0) --t;
    return Low32(t);
}

// The mirror of Floor: only a positive fraction steps up, so 2.1 gives 3 while -2.5 stays at its
// truncated -2.
double Ceil(double x) {
    int64_t t = Low32(TruncToInt64(x));
    if (x - std::trunc(x) > 0) ++t;
    return Low32(t);
}

// Squares x once per bit of n and multiplies r by the squares whose bit is set, so it takes at
// most 32 passes. For n = 5 (binary 101) r takes x, skips x^2 and takes x^4, giving x^5; n = 0
// gives 1.
double IntPower(double x, uint32_t n) {
    double r = 1;
    while (n != 0) {
        if (n & 1) r *= x;
        x *= x;
        n >>= 1;
    }
    return r;
}

double Power(double x, double y) {
    // Comes before the test for a zero base, so 0 to the power 0 is 1.
    if (y == 0) return 1;
    if (x == 0 && y > 0) return 0;
    // Whole exponents are multiplied out because the logarithm below has no real value for a
    // negative base: -2 to the power 3 gives -8 here. The bound keeps the conversion to uint32_t
    // in range.
    if (std::trunc(y) == y && std::fabs(y) <= 2147483647.0) {
        double r = IntPower(x, static_cast<uint32_t>(std::fabs(y)));
        // The power is taken with the exponent's size and inverted afterwards: 2 to the power -2
        // is 1 / 4.
        return y < 0 ? 1 / r : r;
    }
    return std::exp(y * std::log(x));
}

// A draw event that calls redraw would draw the room inside its own drawing, and every
// instance's redraw there again: only a redraw that is not inside another one draws.
void Redraw() {
    // Static, so that the nested call, which arrives through DrawRoom, sees the flag its outer
    // call has set.
    static bool redrawing = false;
    if (redrawing) return;
    redrawing = true;
    CRunThread::DrawRoom();
    redrawing = false;
}

// A built-in of one real parameter x giving a number.
#define NUM1(name, expr)                                               \
    {                                                                  \
        name, [](CInstance&, CInstance&, const RValue* a, RValue& r) { \
            double x = Real(a[0]);                                     \
            SetNumber(r, expr);                                        \
        }                                                              \
    }

// There is one table per argument count, so a name's entry also fixes how many elements of a it
// may read. The keys are views of string literals, which outlive the table. A built-in that gives
// no value leaves r as CallFunction prepared it.
const std::unordered_map<std::string_view, Builtin> kNoArgs = {
    {"end_game", [](CInstance&, CInstance&, const RValue*, RValue&) { EndGame(); }},
    {"show_info",
     [](CInstance&, CInstance&, const RValue*, RValue&) { Services.Host->ShowGameInfo(); }},
    {"redraw", [](CInstance&, CInstance&, const RValue*, RValue&) { Redraw(); }},
};

const std::unordered_map<std::string_view, Builtin> kOneArg = {
    NUM1("random", RandomUnit() * x),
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
    {"read",
     [](CInstance&, CInstance&, const RValue* a, RValue& r) { r = GetStoredValue(Int(a[0])); }},
    {"number", [](CInstance& self, CInstance& other, const RValue* a,
                  RValue& r) { SetNumber(r, CountInstances(self, other, Int(a[0]))); }},
    {"move_random", [](CInstance& self, CInstance& other, const RValue* a,
                       RValue&) { MoveRandom(self, other, Int(a[0])); }},
    {"destroy", [](CInstance& self, CInstance& other, const RValue* a,
                   RValue&) { DestroyInstances(self, other, Int(a[0])); }},
    {"goto_room", [](CInstance&, CInstance&, const RValue* a, RValue&) { GotoRoom(Int(a[0])); }},
    {"set_score", [](CInstance&, CInstance&, const RValue* a, RValue&) { SetScore(Int(a[0])); }},
    {"sleep", [](CInstance&, CInstance&, const RValue* a, RValue&) { SleepFor(Int(a[0])); }},
    {"sound", [](CInstance&, CInstance&, const RValue* a, RValue&) { PlayGameSound(Int(a[0])); }},
    {"set_gamespeed",
     [](CInstance&, CInstance&, const RValue* a, RValue&) { GameSpeed = Int(a[0]); }},
    {"show_cursor",
     [](CInstance&, CInstance&, const RValue* a, RValue&) { SetCursorVisible(Int(a[0]) != 0); }},
    {"show_highscore",
     [](CInstance&, CInstance&, const RValue* a, RValue&) { ShowHighScores(Int(a[0])); }},
    {"set_brush_color",
     [](CInstance&, CInstance&, const RValue* a, RValue&) { DrawBrushColor = Int(a[0]); }},
    {"set_pen_color",
     [](CInstance&, CInstance&, const RValue* a, RValue&) { DrawPenColor = Int(a[0]); }},
    {"set_font_color",
     [](CInstance&, CInstance&, const RValue* a, RValue&) { DrawFontColor = Int(a[0]); }},
    {"set_font_size",
     [](CInstance&, CInstance&, const RValue* a, RValue&) { DrawFontSize = Int(a[0]); }},
    {"set_font_style",
     [](CInstance&, CInstance&, const RValue* a, RValue&) { SetFontStyle(Int(a[0])); }},
    {"set_font_align",
     [](CInstance&, CInstance&, const RValue* a, RValue&) { DrawFontAlign = Int(a[0]); }},
    {"set_font_name",
     [](CInstance&, CInstance&, const RValue* a, RValue&) { DrawFontName = Text(a[0]); }},
    {"string",
     [](CInstance&, CInstance&, const RValue* a, RValue& r) {
         // Rounding comes first, so NumberToText gets a whole number and writes no decimals: 3.7
         // becomes "4".
         SetText(r, NumberToText(static_cast<double>(RoundToInt64(Real(a[0])))));
     }},
    {"chr", [](CInstance&, CInstance&, const RValue* a,
               RValue& r) { SetText(r, std::string(1, static_cast<char>(Int(a[0]) & 0xFF))); }},
    // An empty text has no first character; it reads as code 0.
    {"ord",
     [](CInstance&, CInstance&, const RValue* a, RValue& r) {
         const std::string& t = Text(a[0]);
         // The cast keeps bytes from 128 up positive where char is signed: byte 0xE9 reads as 233,
         // the same code that chr turns back into that byte.
         SetNumber(r, t.empty() ? 0 : static_cast<unsigned char>(t[0]));
     }},
    {"show_message",
     [](CInstance&, CInstance&, const RValue* a, RValue&) { ShowGameMessage(Text(a[0])); }},
    {"show_question", [](CInstance&, CInstance&, const RValue* a,
                         RValue& r) { SetNumber(r, Truth(ShowQuestion(Text(a[0])))); }},
    {"check_key", [](CInstance&, CInstance&, const RValue* a,
                     RValue& r) { SetNumber(r, Truth(CheckKey(Int(a[0])))); }},
};

// The argument order matters in logn, where the base comes first: logn(2, 8) is log2(8) / log2(2)
// = 3. The write entry passes a[1] on as a whole RValue rather than through Real or Text, so its
// Kind goes along.
const std::unordered_map<std::string_view, Builtin> kTwoArgs = {
    {"power", [](CInstance&, CInstance&, const RValue* a,
                 RValue& r) { SetNumber(r, Power(Real(a[0]), Real(a[1]))); }},
    {"logn", [](CInstance&, CInstance&, const RValue* a,
                RValue& r) { SetNumber(r, std::log2(Real(a[1])) / std::log2(Real(a[0]))); }},
    {"min", [](CInstance&, CInstance&, const RValue* a,
               RValue& r) { SetNumber(r, Real(a[0]) < Real(a[1]) ? Real(a[0]) : Real(a[1])); }},
    {"max", [](CInstance&, CInstance&, const RValue* a,
               RValue& r) { SetNumber(r, Real(a[0]) > Real(a[1]) ? Real(a[0]) : Real(a[1])); }},
    {"write",
     [](CInstance&, CInstance&, const RValue* a, RValue&) { SetStoredValue(Int(a[0]), a[1]); }},
    {"destroy_at",
     [](CInstance&, CInstance&, const RValue* a, RValue&) { DestroyAt(Real(a[0]), Real(a[1])); }},
    {"change", [](CInstance& self, CInstance& other, const RValue* a,
                  RValue&) { ChangeInstances(self, other, Int(a[0]), Int(a[1])); }},
    {"nothing_at", [](CInstance&, CInstance&, const RValue* a,
                      RValue& r) { SetNumber(r, Truth(NothingAt(Real(a[0]), Real(a[1])))); }},
    {"is_free", [](CInstance& self, CInstance&, const RValue* a,
                   RValue& r) { SetNumber(r, Truth(IsFree(self, Real(a[0]), Real(a[1])))); }},
    {"is_empty", [](CInstance& self, CInstance&, const RValue* a,
                    RValue& r) { SetNumber(r, Truth(IsEmpty(self, Real(a[0]), Real(a[1])))); }},
    {"get_integer", [](CInstance&, CInstance&, const RValue* a,
                       RValue& r) { SetNumber(r, GetInteger(Text(a[0]), Int(a[1]))); }},
    {"get_string", [](CInstance&, CInstance&, const RValue* a,
                      RValue& r) { SetText(r, GetString(Text(a[0]), Text(a[1]))); }},
};

// Scripts give the position first and the object or value third, while most of the functions
// called here take the object ahead of the position, hence a[2] before a[0] and a[1]. The
// draw_text entry passes a[2] whole because DrawValueText chooses between text and number by its
// Kind.
const std::unordered_map<std::string_view, Builtin> kThreeArgs = {
    {"create", [](CInstance& self, CInstance& other, const RValue* a,
                  RValue&) { CreateInstance(self, other, Int(a[2]), Real(a[0]), Real(a[1])); }},
    {"change_at", [](CInstance& self, CInstance& other, const RValue* a,
                     RValue&) { ChangeAt(self, other, Int(a[2]), Real(a[0]), Real(a[1])); }},
    {"object_at",
     [](CInstance& self, CInstance& other, const RValue* a, RValue& r) {
         SetNumber(r, Truth(ObjectAt(self, other, Int(a[2]), Real(a[0]), Real(a[1]))));
     }},
    {"is_meeting",
     [](CInstance& self, CInstance& other, const RValue* a, RValue& r) {
         SetNumber(r, Truth(IsMeeting(self, other, Int(a[2]), Real(a[0]), Real(a[1]))));
     }},
    {"draw_image", [](CInstance& self, CInstance& other, const RValue* a,
                      RValue&) { DrawImage(self, other, Int(a[2]), Real(a[0]), Real(a[1])); }},
    {"draw_text", [](CInstance&, CInstance&, const RValue* a,
                     RValue&) { DrawValueText(a[2], Real(a[0]), Real(a[1])); }},
};

const std::unordered_map<std::string_view, Builtin> kFourArgs = {
    {"draw_subimage",
     [](CInstance& self, CInstance& other, const RValue* a, RValue&) {
         // The fourth argument is taken modulo the sprite's image count in DrawSubimage, so 7
         // draws image 1 of a sprite with 3.
         DrawSubimage(self, other, Int(a[2]), Real(a[0]), Real(a[1]), Int(a[3]));
     }},
    {"draw_line", [](CInstance&, CInstance&, const RValue* a,
                     RValue&) { DrawLine(Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3])); }},
    {"draw_ellipse", [](CInstance&, CInstance&, const RValue* a,
                        RValue&) { DrawEllipse(Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3])); }},
    {"draw_rectangle",
     [](CInstance&, CInstance&, const RValue* a, RValue&) {
         // Coordinates stay real up to the drawing function, which rounds each one to a pixel.
         DrawRectangle(Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3]));
     }},
    {"draw_roundrect",
     [](CInstance&, CInstance&, const RValue* a, RValue&) {
         DrawRoundRect(Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3]));
     }},
};

// These entries read all MaxBuiltinArguments slots. A longer argument list needs that constant
// raised too, since it sizes the copies in CallFunction.
const std::unordered_map<std::string_view, Builtin> kSixArgs = {
    {"draw_triangle",
     [](CInstance&, CInstance&, const RValue* a, RValue&) {
         DrawTriangle(Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3]), Real(a[4]), Real(a[5]));
     }},
};

#undef NUM1

// Only the counts listed here can be called, so a table for another count also needs its case.
const std::unordered_map<std::string_view, Builtin>* GroupFor(int32_t argCount) {
    switch (argCount) {
        case 0:
            return &kNoArgs;
        case 1:
            return &kOneArg;
        case 2:
            return &kTwoArgs;
        case 3:
            return &kThreeArgs;
        case 4:
            return &kFourArgs;
        case 6:
            return &kSixArgs;
        // Five, negative and larger counts end here, which keeps argCount within the array that
        // CallFunction fills.
        default:
            return nullptr;
    }
}

}  // namespace

// Picks the table by count and then looks for the exact name, so a known name with the wrong count
// is not found: "sin" with 2 arguments gives nullptr.
Builtin FindFunction(const std::string& name, int32_t argCount) {
    const auto* group = GroupFor(argCount);
    if (group == nullptr) return nullptr;
    auto it = group->find(name);
    return it == group->end() ? nullptr : it->second;
}

bool CallFunction(CInstance& self, CInstance& other, const std::string& name, int32_t argCount,
                  const RValue* args, RValue& result) {
    // The lookup must precede the copying: a function that was found proves that argCount is at
    // most 6.
    const Builtin function = FindFunction(name, argCount);
    if (function == nullptr) {
        result.Kind = kindNumber;
        return false;
    }
    // By value: the result may share storage with an argument, and the events a built-in
    // runs may reuse the caller's argument slots.
    std::array<RValue, MaxBuiltinArguments> copies;
    // All arguments are copied before result.Kind is set. If result were args[0] holding a text,
    // setting its Kind first would make the copy claim to be a number.
    for (int32_t i = 0; i < argCount; ++i) copies[i] = args[i];
    result.Kind = kindNumber;
    function(self, other, copies.data(), result);
    // True means that the built-in was found and run; it says nothing about how its work turned
    // out.
    return true;
}

// Both kinds of error take the same path: fatal selects the prefix and is passed to the dialog,
// whose answer decides whether the host is told to stop.
void ReportError(const std::string& message, bool fatal) {
    if (!Running) return;
    std::string text = (fatal ? "FATAL ERROR: " : "ERROR: ") + message;
    if (Services.Dialogs->ErrorReport(text, fatal)) Services.Host->Stop();
}

std::string NumberToText(double x) {
    // Whole numbers print without decimals, so 5.0 gives "5". The bound is 2^63, beyond which the
    // cast to int64_t would be undefined; it also turns away infinity, which equals its own
    // truncation.
    if (std::trunc(x) == x && std::fabs(x) < 9223372036854775808.0)
        return std::to_string(static_cast<int64_t>(x));
    // NaN and infinity must leave before the formatting below, which searches its output for an
    // 'e' or a '.' that they would not have.
    if (std::isnan(x)) return "NAN";
    if (std::isinf(x)) return x > 0 ? "INF" : "-INF";
    std::array<char, 64> buf;
    // The limit and the precision belong together: the general format switches to an exponent once
    // that reaches the precision, here 10, so from 1e10 on an 'e' is sure to be present. For
    // example, 12345678901.5 becomes "1.23456789e+10" and leaves as "1.23456789E10".
    if (std::fabs(x) >= 1e10) {
        // More than 10 integer digits: 10 significant digits, "1.234567891E15".
        auto end =
            std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::general, 10)
                .ptr;
        std::string s(buf.data(), end);
        size_t e = s.find('e');
        std::string mantissa = s.substr(0, e);
        // A view into s, starting at the sign that to_chars writes after the 'e'; s must stay
        // unchanged while it is used.
        std::string_view exponent(s.c_str() + e + 1);
        bool negative = exponent[0] == '-';
        exponent.remove_prefix(1);
        while (exponent.size() > 1 && exponent[0] == '0') exponent.remove_prefix(1);
        return mantissa + "E" + (negative ? "-" : "") + std::string(exponent);
    }
    // Fractions below 1e10 get exactly two decimals: 2.5 becomes "2.50" and 3.14159 becomes
    // "3.14".
    auto end =
        std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::fixed, 2).ptr;
    std::string s(buf.data(), end);
    // The output of to_chars ignores the locale and uses '.', so the locale's own decimal point is
    // put in afterwards, as in "2,50". Two fixed decimals guarantee that there is a '.' to find.
    const char* point = std::localeconv()->decimal_point;
    if (point != nullptr && point[0] != '\0' && point[0] != '.') s[s.find('.')] = point[0];
    return s;
}

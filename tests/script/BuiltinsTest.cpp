// Built-in dispatch and the maths and text functions.
#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/Instance.h"
#include "script/Builtins.h"
#include "state/GameState.h"
#include "state/StoredValues.h"
#include "support/GameFixture.h"
#include "support/Values.h"

namespace {

// Checks the script built-ins by calling them by name through CallFunction, and the number
// formatting through NumberToText directly. The fixture copies arguments into a slot array and
// uses one instance as both self and other. Tables of inputs and expected values cover the maths
// and text functions, including NaN, infinities and values too large for an integer. The remaining
// tests cover what a call does to its surroundings: the generator state it consumes, the result it
// leaves when refused, and a result that shares storage with an argument.
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

class BuiltinsTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The expected texts use a point as decimal separator, and the numeric locale is
        // process-wide, so it is pinned before each test.
        std::setlocale(LC_NUMERIC, "C");
    }

    // Calls name with args the way the interpreter does (a fixed array of 20 slots).
    bool Call(const std::string& name, const std::vector<RValue>& args, RValue& result) {
        // args may hold at most 20 values. Slots past args.size() stay default-constructed, and
        // the count passed on tells the callee how many are real.
        RValue slots[20];
        for (size_t i = 0; i < args.size(); ++i) slots[i] = args[i];
        return CallFunction(Self(), Self(), name, static_cast<int32_t>(args.size()), slots, result);
    }
    // An unknown name or wrong count is a non-fatal failure here: the test goes on with whatever
    // result the call left.
    RValue Result(const std::string& name, const std::vector<RValue>& args) {
        RValue result;
        EXPECT_TRUE(Call(name, args, result)) << name;
        return result;
    }
    CInstance& Self() { return self_; }

private:
    CInstance self_;
};

TEST_F(BuiltinsTest, MathematicalFunctions) {
    struct Case {
        const char* name;
        std::vector<double> args;
        double expected;
    };
    // sign gives 1 only above zero, so 0 and NaN both give -1. round takes halves to the even
    // neighbour: 2.5 gives 2 and 3.5 gives 4. floor and ceil adjust after truncating, and that
    // step can wrap: -2147483648.5 truncates to -2147483648, and one less is 2147483647. logn
    // takes the base first, so logn(2, 8) is 3, and base 1 gives infinity because its logarithm is
    // 0. random(0) is the one argument with a fixed outcome.
    const Case cases[] = {
        {"abs", {-3.25}, 3.25},
        {"sign", {0}, -1},
        {"sign", {0.001}, 1},
        {"sign", {-5}, -1},
        {"sign", {kNaN}, -1},
        {"round", {2.5}, 2},
        {"round", {3.5}, 4},
        {"round", {-2.5}, -2},
        {"round", {1e300}, 9223372036854775807.0},
        {"round", {kNaN}, 0},
        {"floor", {-1.5}, -2},
        {"floor", {3}, 3},
        {"floor", {2.7}, 2},
        {"ceil", {-1.5}, -1},
        {"ceil", {1.2}, 2},
        {"ceil", {-3}, -3},
        // Through 32 bits: only the low bits of the truncated value remain.
        {"floor", {4294967296.5}, 0},
        {"floor", {-2147483648.5}, 2147483647},
        {"ceil", {2147483647.5}, -2147483648.0},
        {"floor", {1e20}, -1},
        {"floor", {kNaN}, 0},
        {"frac", {-1.5}, -0.5},
        {"frac", {-1.25}, -0.25},
        {"frac", {2}, 0},
        {"frac", {kInf}, kNaN},
        {"sqrt", {16}, 4},
        {"sqrt", {-1}, kNaN},
        {"sqr", {-3}, 9},
        {"sqr", {1e200}, kInf},
        {"exp", {0}, 1},
        {"exp", {1000}, kInf},
        {"ln", {1}, 0},
        {"ln", {0}, -kInf},
        {"ln", {-1}, kNaN},
        {"log2", {8}, 3},
        {"log10", {1000}, 3},
        {"log10", {0}, -kInf},
        {"sin", {0}, 0},
        {"cos", {0}, 1},
        {"tan", {0}, 0},
        {"power", {0, 0}, 1},
        {"power", {0, 3}, 0},
        {"power", {-2, 3}, -8},
        {"power", {2, -1}, 0.5},
        {"power", {2, 10}, 1024},
        {"power", {-1, 2147483647}, -1},
        {"power", {4, 0.5}, 2},
        {"power", {kNaN, 0}, 1},
        // Beyond the repeated-squaring range, or fractional with a negative base.
        {"power", {-1, 4294967296.0}, kNaN},
        {"power", {-8, 1.0 / 3}, kNaN},
        {"power", {0, -1}, kInf},
        {"logn", {2, 8}, 3},
        {"logn", {10, 0.001}, -3},
        {"logn", {1, 5}, kInf},
        {"min", {3, 3}, 3},
        {"min", {-1, 2}, -1},
        {"max", {3, 3}, 3},
        {"max", {-1, 2}, 2},
        {"random", {0}, 0},
    };
    for (const Case& c : cases) {
        std::vector<RValue> args;
        for (double a : c.args) args.push_back(Num(a));
        RValue r = Result(c.name, args);
        EXPECT_EQ(r.Kind, kindNumber) << c.name;
        // NaN compares unequal even to itself, so these cases need their own check.
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(r.Number)) << c.name << "(" << c.args[0] << ") = " << r.Number;
        } else {
            // Allows a few units in the last place, since results such as logn(10, 0.001) need not
            // be exact.
            EXPECT_DOUBLE_EQ(r.Number, c.expected) << c.name << "(" << c.args[0] << ")";
        }
    }
}

TEST_F(BuiltinsTest, TextFunctionsAndParameterKinds) {
    // Filling both fields shows which one a function reads: ord must see the 'C' of the text (67),
    // abs the -3.
    RValue numberWithText = Num(-3);
    numberWithText.Text = "Courier";
    struct Case {
        const char* name;
        RValue arg;
        RValue expected;
    };
    // string rounds to a whole number, and -0.4 becomes "0" without a minus sign. chr keeps the
    // low eight bits: 321 is 256 + 65, hence "A", and -2.5 rounds to -2, which is byte FE. The NaN
    // case expects a one-character string holding a zero byte, not an empty one. ord counts bytes
    // as unsigned, so E9 is 233.
    const Case cases[] = {
        {"string", Num(2.5), Txt("2")},
        {"string", Num(7), Txt("7")},
        {"string", Num(-0.4), Txt("0")},
        {"string", Num(-3.7), Txt("-4")},
        {"string", Num(kNaN), Txt("0")},
        {"chr", Num(65), Txt("A")},
        {"chr", Num(321), Txt("A")},
        // Integer parameters round half to even; out of range they keep the low bits.
        {"chr", Num(65.5), Txt("B")},
        {"chr", Num(66.5), Txt("B")},
        {"chr", Num(-2.5), Txt("\xFE")},
        {"chr", Num(1e300), Txt("\xFF")},
        {"chr", Num(kNaN), Txt(std::string(1, '\0'))},
        {"ord", Txt("AB"), Num(65)},
        {"ord", Txt("\xE9"), Num(233)},
        {"ord", Txt(""), Num(0)},
        // The kind is never examined: a text parameter reads Text, a real one Number.
        {"ord", Num(5), Num(0)},
        {"ord", numberWithText, Num('C')},
        {"abs", numberWithText, Num(3)},
        {"string", Txt("12"), Txt("0")},
    };
    for (const Case& c : cases) {
        RValue r = Result(c.name, {c.arg});
        EXPECT_EQ(r.Kind, c.expected.Kind) << c.name << " " << c.arg.Number;
        if (c.expected.Kind == kindText) {
            EXPECT_EQ(r.Text, c.expected.Text) << c.name << " " << c.arg.Number;
        } else {
            EXPECT_EQ(r.Number, c.expected.Number) << c.name << " " << c.arg.Text;
        }
    }
}

TEST_F(BuiltinsTest, NumberToTextFormats) {
    struct Case {
        double x;
        const char* text;
    };
    // Whole numbers print without decimals and others with two, until the value grows too large.
    // The exponent form keeps ten significant digits and drops trailing zeros: 12345678901.5
    // rounds to 1.234567890E10 and prints as 1.23456789E10. Fractions are still written out at
    // 9999999999.5, whole numbers at 1e15. Negative zero loses its sign.
    const Case cases[] = {
        {3, "3"},
        {-12, "-12"},
        {0, "0"},
        {-0.0, "0"},
        {1e15, "1000000000000000"},
        {1.5, "1.50"},
        {-0.25, "-0.25"},
        {2.0 / 3, "0.67"},
        {9999999999.5, "9999999999.50"},
        {12345678901.5, "1.23456789E10"},
        {-98765432109.25, "-9.876543211E10"},
        {1e20, "1E20"},
        {kInf, "INF"},
        {-kInf, "-INF"},
        {kNaN, "NAN"},
    };
    for (const Case& c : cases) EXPECT_EQ(NumberToText(c.x), c.text) << c.x;
}

TEST_F(BuiltinsTest, RandomDrawsFromTheGameGenerator) {
    State.Play.Random.seed(7);
    std::vector<double> drawn;
    for (int i = 0; i < 1000; ++i) {
        double r = Result("random", {Num(10)}).Number;
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 10);
        drawn.push_back(r);
    }
    // Seeding again rewinds the generator, so the replay matches only if each random call took
    // exactly one RandomUnit draw and scaled it by its argument. One extra draw would shift every
    // later value.
    State.Play.Random.seed(7);
    for (double r : drawn) EXPECT_EQ(r, RandomUnit() * 10);
}

TEST_F(BuiltinsTest, EveryNameIsKnownOnlyWithItsArgumentCount) {
    struct Builtin {
        const char* name;
        int count;
    };
    const Builtin builtins[] = {
        {"end_game", 0},
        {"show_info", 0},
        {"redraw", 0},
        {"random", 1},
        {"abs", 1},
        {"sign", 1},
        {"round", 1},
        {"floor", 1},
        {"ceil", 1},
        {"frac", 1},
        {"sqrt", 1},
        {"sqr", 1},
        {"exp", 1},
        {"ln", 1},
        {"log2", 1},
        {"log10", 1},
        {"sin", 1},
        {"cos", 1},
        {"tan", 1},
        {"read", 1},
        {"number", 1},
        {"move_random", 1},
        {"destroy", 1},
        {"goto_room", 1},
        {"set_score", 1},
        {"sleep", 1},
        {"sound", 1},
        {"set_gamespeed", 1},
        {"show_cursor", 1},
        {"show_highscore", 1},
        {"set_brush_color", 1},
        {"set_pen_color", 1},
        {"set_font_color", 1},
        {"set_font_size", 1},
        {"set_font_style", 1},
        {"set_font_align", 1},
        {"set_font_name", 1},
        {"string", 1},
        {"chr", 1},
        {"ord", 1},
        {"show_message", 1},
        {"show_question", 1},
        {"check_key", 1},
        {"power", 2},
        {"logn", 2},
        {"min", 2},
        {"max", 2},
        {"write", 2},
        {"destroy_at", 2},
        {"change", 2},
        {"nothing_at", 2},
        {"is_free", 2},
        {"is_empty", 2},
        {"get_integer", 2},
        {"get_string", 2},
        {"create", 3},
        {"change_at", 3},
        {"object_at", 3},
        {"is_meeting", 3},
        {"draw_image", 3},
        {"draw_text", 3},
        {"draw_subimage", 4},
        {"draw_line", 4},
        {"draw_ellipse", 4},
        {"draw_rectangle", 4},
        {"draw_roundrect", 4},
        {"draw_triangle", 6},
    };
    // Guards the table against entries lost or added by accident; the number has to change along
    // with the list.
    EXPECT_EQ(std::size(builtins), 67u);
    RValue slots[20];
    auto refused = [&](const std::string& name, int count) {
        // Starting from a text value shows what a refusal does to the result: the kind turns to
        // number while the old text stays.
        RValue result = Txt("before");
        bool found = CallFunction(Self(), Self(), name, count, slots, result);
        return !found && result.Kind == kindNumber && result.Text == "before";
    };
    for (const Builtin& b : builtins) {
        std::string name = b.name;
        // Tries the neighbouring counts and 5, 7 and 20, which no entry uses. Negative counts and
        // the entry's own are skipped, so end_game is tried with 1, 5, 7 and 20. The calls are all
        // meant to be refused, which is why the slots are never filled.
        for (int count : {b.count - 1, b.count + 1, 5, 7, 20}) {
            if (count >= 0 && count != b.count) {
                EXPECT_TRUE(refused(name, count)) << name << count;
            }
        }
        std::string capital = name;
        // Names are case-sensitive: "abs" is known but "Abs" is not. The arithmetic relies on each
        // name starting with a lower-case letter.
        capital[0] = static_cast<char>(capital[0] - 'a' + 'A');
        EXPECT_TRUE(refused(capital, b.count)) << capital;
        EXPECT_TRUE(refused(name + " ", b.count)) << name;
    }
    EXPECT_TRUE(refused("", 0));
    EXPECT_TRUE(refused("random", -1));
    EXPECT_TRUE(refused("unknown_thing", 1));
}

TEST_F(BuiltinsTest, ACommandLeavesTheResultNumberAlone) {
    // set_score yields no value of its own, yet the result must still change from text to number
    // kind.
    RValue result = Txt("old");
    result.Number = 42;
    ASSERT_TRUE(Call("set_score", {Num(3)}, result));
    EXPECT_EQ(result.Kind, kindNumber);
    EXPECT_EQ(State.Play.Score, 3);
}

TEST_F(BuiltinsTest, ArgumentsArePassedByValue) {
    // The result slot may be one of the arguments.
    RValue slots[20];
    slots[0] = Num(65);
    ASSERT_TRUE(CallFunction(Self(), Self(), "chr", 1, slots, slots[0]));
    EXPECT_EQ(slots[0].Text, "A");
    slots[0] = Num(2);
    slots[1] = Num(10);
    // The result is the exponent's own slot. Resetting it before 10 is read would spoil the power,
    // so 1024 shows that the arguments were taken first.
    ASSERT_TRUE(CallFunction(Self(), Self(), "power", 2, slots, slots[1]));
    EXPECT_EQ(slots[1].Number, 1024);
    slots[0] = Num(1);
    slots[1] = Txt("kept");
    // A call turns its result to number kind, and here the result is also the value to store. The
    // stored kind stays text only if write works on a copy made before that reset.
    ASSERT_TRUE(CallFunction(Self(), Self(), "write", 2, slots, slots[1]));
    EXPECT_EQ(GetStoredValue(1).Kind, kindText);
}

}  // namespace

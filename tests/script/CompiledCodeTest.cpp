// The compiled interpreter against the token walk it replaces: a table of programs with the
// outcomes they must have, random programs run both ways, and what the compiled form keeps
// between runs (names resolved against the object list, variable slots, nesting levels).
#include <random>
#include <string>
#include <vector>

#include "lang/Tokens.h"
#include "script/Interpreter.h"
#include "script/TokenWalker.h"
#include "state/GameState.h"
#include "support/ScriptRunner.h"
#include "support/WalkComparison.h"

namespace {

using Strings = std::vector<std::string>;

class CompiledCodeTest : public WalkComparison {};

TEST_F(CompiledCodeTest, ProgramsHaveTheirOutcomes) {
    struct Case {
        std::string Code;
        double X;  // of self, which starts at 10
        std::string Error;
    };
    const std::string deep = std::string(299, '(') + "1" + std::string(299, ')');
    const std::vector<Case> cases = {
        // Loops.
        {"begin i := 0; while i < 5 do begin i += 1; x += i end end", 25, ""},
        {"repeat 3 repeat 2 x += 1", 16, ""},
        {"begin n := 0; while n < 3 do begin n += 1; if n = 2 then exit end; x := 0 end", 10, ""},
        {"while x < 12 x := x + 0.5", 12, ""},
        // Nested ifs, with and without then, semicolons and else.
        {"if x > 5 then if x > 8 then x := 1 else x := 2 else x := 3", 1, ""},
        {"if x > 50 then if x > 8 then x := 1 else x := 2 else x := 3", 3, ""},
        {"if 1 if 0 x := 1; else x := 2", 2, ""},
        {"begin if 0.5 then x := 1; else x := 4; x += 1 end", 5, ""},
        // Errors in the branch taken, with the work before them done.
        {"begin x := 1; if 1 then x := a + t end", 1,
         "in code at line 1 pos 38: Wrong type of arguments."},
        {"begin x := 3; if x = 3 then begin#x := nosuchvar#end end", 3,
         "in code at line 3 pos 4: Cannot get value from variable nosuchvar."},
        {"if 1 then x := max(1)", 10, "in code at line 1 pos 21: Function max unknown."},
        // Errors in skipped branches: syntax and object prefixes only, found where the walk
        // would find them.
        {"begin if 0 then x := nosuchvar + abs() + 'a' * 2; x := 4 end", 4, ""},
        {"begin if 0 then x := (1; x := 4 end", 10, "in code at line 1 pos 24: ) expected."},
        {"begin x := 1; if 0 then nosuch.y := 2 else x := 2 end", 1,
         "in code at line 1 pos 34: Object nosuch does not exist."},
        {"if 0 then nosuch.x := 1 else x := 5", 10,
         "in code at line 1 pos 20: Object nosuch does not exist."},
        {"begin x := 1; while 0 do y := nosuch.y end", 1,
         "in code at line 1 pos 42: Object nosuch does not exist."},
        {"begin x := 1; repeat 0 x := max(1 2) end", 1,
         "in code at line 1 pos 36: ) or , expected"},
        {"if 0 then x := " + deep, 10, "in code at line 1 pos 314: Code nested too deeply."},
        {"x := " + deep, 10, "in code at line 1 pos 306: Code nested too deeply."},
        // forall switches self and back, and reaches other unchanged.
        {"begin forall ball do begin x += 1; other.b += 1 end; x += 100 end", 111, ""},
        {"begin forall wall do x := self.y; x := other.x end", 60, ""},
        // Kinds through operators and assignments.
        {"begin s := 'a' + 'b'; s += 1; if s = 'ab' then x := 1 end", 1, ""},
        {"begin x := -t; y := not t end", 0, ""},
        {"x := 'ab' < 'b'", 1, ""},
        {"x := 1 + 'b'", 10, "in code at line 1 pos 12: Wrong type of arguments."},
        {"x := 'a' = 1", 10, "in code at line 1 pos 12: Cannot compare arguments."},
        // Names with prefixes: self, other, global, objects, sounds.
        {"begin global.g += 1; x := global.g + other.b + ball.a + sound.boom end", 12, ""},
        {"begin ball.x := 5; x := ball.x + wall.x end", 55, ""},
        {"x := sound.bang", 10,
         "in code at line 1 pos 15: Cannot get value from variable sound.bang."},
        {"x := nosuch.a", 10, "in code at line 1 pos 13: Object nosuch does not exist."},
        {"x := ball + wall + self + other", 0, ""},
        {"ball := 1", 10, "in code at line 1 pos 9: Cannot assign a value to variable ball."},
        // Calls with wrong argument counts, and too many.
        {"x := abs(1, 2)", 10, "in code at line 1 pos 14: Function abs unknown."},
        {"x := sqrt() + 1", 10, "in code at line 1 pos 13: Function sqrt unknown."},
        {"x := f(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21)", 10,
         "in code at line 1 pos 58: Too many arguments"},
        {"x := max(abs(-3), min(8, 4))", 4, ""},
        // A wrong operator fails after its expression was evaluated.
        {"begin x := 2; x == set_score(5) end", 2, "in code at line 1 pos 35: Unexpected symbol."},
    };
    for (const Case& c : cases) {
        BuildWorld();
        CTokenList tokens;
        tokens.Scan(c.Code);
        RunCode(*self_, *other_, tokens, c.Code);
        EXPECT_EQ(self_->X, c.X) << c.Code;
        EXPECT_EQ(Errors(), c.Error.empty() ? Strings{} : Strings{c.Error}) << c.Code;
        ExpectSameAsWalk(c.Code);
    }
}

// Random programs from the grammar, some of them cut or spliced into syntax errors, give
// the same state, reports and numbers as the token walk.
class RandomProgram {
public:
    explicit RandomProgram(uint32_t seed) : rng_(seed) {}

    std::string Statement(int depth) {
        switch (depth > 3 ? Pick(3) : Pick(11)) {
            case 0:
                return Name() + " " + Pick({":=", "=", "+=", "-=", "*=", "/=", "==", "5"}) + " " +
                       Expression(depth + 1);
            case 1:
                return Call(depth + 1);
            case 2:
                return ";";
            case 3:
                return "if " + Expression(depth + 1) + Pick({" then ", " "}) +
                       Statement(depth + 1) + Pick({"", ";"}) +
                       (Pick(2) ? " else " + Statement(depth + 1) : "");
            case 4:
                return "repeat " + Pick({"0", "1", "2", "3", "-1", "2.5"}) + " " +
                       Statement(depth + 1);
            case 5:
                return "forall " + Pick({"ball", "wall", "self", "1", "nosuch.x"}) +
                       Pick({" do ", " "}) + Statement(depth + 1);
            case 6: {
                // A while loop that ends: its counter is assigned nowhere else.
                const std::string counter = "w" + std::to_string(loops_++);
                return "begin " + counter + " := 0; while " + counter + " < " +
                       Pick({"0", "2", "3"}) + " do begin " + Statement(depth + 1) + "; " +
                       counter + " += 1 end end";
            }
            case 7:
                return Pick(8) == 0 ? "exit" : Name() + " := " + Expression(depth + 1);
            default: {
                std::string s = Pick({"begin ", "{ "});
                const int n = Pick(4);
                for (int i = 0; i < n; ++i) s += Statement(depth + 1) + Pick({" ", "; ", "#"});
                return s + Pick({"end", "}"});
            }
        }
    }

    std::string Expression(int depth) {
        switch (depth > 4 ? Pick(3) : Pick(9)) {
            case 0:
                return Pick({"0", "1", "2", "0.5", "3.5", "10", "'a'", "'bc'", "''", "true"});
            case 1:
            case 2:
                return Name();
            case 3:
                return Call(depth + 1);
            case 4:
                return Pick({"not ", "-", "+", "!"}) + Expression(depth + 1);
            case 5:
                return "(" + Expression(depth + 1) + ")";
            default:
                return Expression(depth + 1) + " " +
                       Pick({"+", "-", "*", "/", "<", "<=", "=", "==", "!=", "<>", ">=", ">", "and",
                             "or", "&&", "||"}) +
                       " " + Expression(depth + 1);
        }
    }

    // A syntax error somewhere: a piece cut out or a stray token put in.
    std::string Spoil(const std::string& text) {
        std::string s = text;
        const size_t at = Pick(static_cast<int>(s.size()) + 1);
        if (Pick(2)) return s.erase(at, Pick(6));
        return s.insert(at, Pick({" ) ", " ( ", " end ", " begin ", " , ", " then ", " else ",
                                  " + ", " 5 ", " 'x' ", " do ", "#", " for ", " nosuch.y "}));
    }

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

private:
    std::string Pick(std::initializer_list<const char*> words) {
        return *(words.begin() + Pick(static_cast<int>(words.size())));
    }

    std::string Name() {
        return Pick({"x",      "k",       "y",          "a",          "t",        "n",
                     "unset",  "self.x",  "self.a",     "other.b",    "other.y",  "ball.x",
                     "ball.a", "wall.hs", "global.g",   "global.h",   "nosuch.x", "score",
                     "room",   "w",       "alarm",      "visible",    "ball",     "self",
                     "global", "sound",   "sound.boom", "sound.bang", "hspeed",   "object"});
    }

    std::string Call(int depth) {
        static const char* const names[] = {"abs",   "max",     "min",   "sqrt",      "string",
                                            "chr",   "ord",     "floor", "sign",      "number",
                                            "power", "frac",    "round", "set_score", "nosuchfn",
                                            "Abs",   "destroy", "create"};
        std::string s = names[Pick(18)];
        s += "(";
        const int n = Pick(4);
        for (int i = 0; i < n; ++i) s += (i ? ", " : "") + Expression(depth + 1);
        return s + ")";
    }

    std::mt19937 rng_;
    int loops_ = 0;
};

TEST_F(CompiledCodeTest, RandomProgramsRunAsTheWalkRunsThem) {
    RandomProgram gen(20240611);
    for (int i = 0; i < 4000; ++i) {
        const std::string code = gen.Statement(0);
        ExpectSameAsWalk(code);
        // Spoiled programs lose their while loops: a cut could leave one without its end.
        if (code.find("while") == std::string::npos) ExpectSameAsWalk(gen.Spoil(code));
        ExpectSameAsWalk(gen.Expression(0));
        if (HasFailure()) break;
    }
}

// A name's meaning follows the object list as it is at each run, though the compiled form
// of the code is kept.
TEST_F(CompiledCodeTest, NamesFollowTheObjectList) {
    const std::string code = "begin x := ball; ball.y := 3 end";
    CTokenList tokens;
    tokens.Scan(code);
    Self->X = Self->Y = 0;
    RunCode(*Self, *Other, tokens, code);
    EXPECT_EQ(Errors(), Strings{"in code at line 1 pos 16: Cannot get value from variable ball."});
    AddObject("wall");
    AddObject("ball");
    RunCode(*Self, *Other, tokens, code);
    EXPECT_EQ(Errors(), Strings{});
    EXPECT_EQ(Self->X, 2);
    EXPECT_EQ(Self->Y, 0);  // no ball lives: nothing to write
    // Same count, other names: ball is now the first object.
    State.Loaded.TheObjects.Get(1).Name = "ball";
    State.Loaded.TheObjects.Get(2).Name = "wall";
    RunCode(*Self, *Other, tokens, code);
    EXPECT_EQ(Self->X, 1);
    State.Loaded.TheObjects.Clear();
    RunCode(*Self, *Other, tokens, code);
    EXPECT_EQ(Errors(), Strings{"in code at line 1 pos 16: Cannot get value from variable ball."});
    // Scanning new text into the list drops the old compiled form.
    tokens.Scan("x := 42");
    RunCode(*Self, *Other, tokens, "x := 42");
    EXPECT_EQ(Self->X, 42);
    EXPECT_EQ(Errors(), Strings{});
}

// Slots found once are only a hint: instances that made their variables in another order,
// or lost them, still read and write the right ones.
TEST_F(CompiledCodeTest, VariableSlotsAreOnlyHints) {
    const int32_t ball = AddObject("ball");
    CInstance& b1 = AddInstance(ball);
    CInstance& b2 = AddInstance(ball);
    b1.Variables.SetValue("p", RValue{kindNumber, 1, ""});
    b1.Variables.SetValue("q", RValue{kindNumber, 2, ""});
    b2.Variables.SetValue("q", RValue{kindNumber, 20, ""});
    b2.Variables.SetValue("p", RValue{kindNumber, 10, ""});
    const std::string code = "forall ball do begin p := p + q; q := 0 end";
    CTokenList tokens;
    tokens.Scan(code);
    RunCode(*Self, *Other, tokens, code);
    EXPECT_EQ(Errors(), Strings{});
    EXPECT_EQ(b1.Variables.Items[0]->Value.Number, 3);
    EXPECT_EQ(b2.Variables.Items[1]->Value.Number, 30);
    b1.Variables.Clear();
    b1.Variables.SetValue("q", RValue{kindNumber, 5, ""});
    RunCode(*Self, *Other, tokens, code);
    EXPECT_EQ(Errors(), Strings{"in code at line 1 pos 29: Cannot get value from variable p."});
    RValue p;
    ASSERT_TRUE(b2.Variables.GetValue("p", p));
    EXPECT_EQ(p.Number, 30);  // not reached: the first ball failed
}

// Levels count on from the call that started a nested run, and the same compiled code may
// run inside itself.
TEST_F(CompiledCodeTest, NestedRunsCountFromTheirCall) {
    const int32_t deep = AddObject("deep");
    const std::string nestedCode = "x := " + std::string(150, '(') + "1" + std::string(150, ')');
    AddCode(deep, evCreate, nestedCode);
    const std::string alone = "create(0, 0, deep)";
    Run(alone);
    EXPECT_EQ(Errors(), Strings{});
    const std::string wrapped = std::string(150, '(') + alone + std::string(150, ')');
    Run("x := " + wrapped);
    EXPECT_EQ(Errors(), Strings{"in code at line 1 pos 153: Code nested too deeply."});
    EXPECT_EQ(Self->X, 0);  // the create gives 0 and the outer run goes on

    const int32_t chain = AddObject("chain");
    AddCode(chain, evCreate, "if number(chain) < 4 then create(0, 0, chain)");
    Run("create(0, 0, chain)");
    EXPECT_EQ(Errors(), Strings{});
    int32_t chains = 0;
    for (int32_t i = 1; i <= State.Room.TheInstances.Count; ++i)
        chains += State.Room.TheInstances.Get(i).ObjectNumber == chain ? 1 : 0;
    EXPECT_EQ(chains, 4);
}

// What a compiled form keeps (a plain number worked out, an assignment's program) still
// meets the nesting limit of the run it is asked in, on the first run and after it.
TEST_F(CompiledCodeTest, KeptFormsMeetTheNestingLimit) {
    struct Case {
        int32_t Depth;  // the level the run starts from
        std::string Text;
        double Result;  // the expression's, or x after the code
        std::string Error;
    };
    const std::string deep = "in expression at pos 1: Code nested too deeply.";
    const std::vector<Case> expressions = {
        {299, "1", 1, ""},
        {300, "1", 0, deep},
        {299, "(2)", 0, "in expression at pos 3: Code nested too deeply."},
        {298, "(2)", 2, ""},
        {300, "-3", 0, deep},
    };
    for (const Case& c : expressions) {
        CTokenList tokens;
        tokens.Scan(c.Text);
        for (int run = 0; run < 2; ++run) {
            State.Script.NestingDepth = c.Depth;
            EXPECT_EQ(EvaluateExpression(*Self, *Other, tokens, c.Text), c.Result)
                << c.Text << " at " << c.Depth << ", run " << run;
            EXPECT_EQ(Errors(), c.Error.empty() ? Strings{} : Strings{c.Error}) << c.Text;
        }
    }
    const std::vector<Case> code = {
        {298, "x := 4", 4, ""},
        {299, "x := 4", 10, "in code at line 1 pos 6: Code nested too deeply."},
        {300, "x += 1", 10, "in code at line 1 pos 2: Code nested too deeply."},
        {298, "x += 1", 11, ""},
    };
    for (const Case& c : code) {
        CTokenList tokens;
        tokens.Scan(c.Text);
        for (int run = 0; run < 2; ++run) {
            Self->X = 10;
            State.Script.NestingDepth = c.Depth;
            RunCode(*Self, *Other, tokens, c.Text);
            EXPECT_EQ(Self->X, c.Result) << c.Text << " at " << c.Depth << ", run " << run;
            EXPECT_EQ(Errors(), c.Error.empty() ? Strings{} : Strings{c.Error}) << c.Text;
        }
    }
}

}  // namespace

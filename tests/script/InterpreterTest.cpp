// Tests of the interpreter: expressions, statements, loops, forall and error reports.
#include <cmath>
#include <string>
#include <vector>

#include "platform/StopFlag.h"
#include "script/Interpreter.h"
#include "state/GameState.h"
#include "support/ScriptRunner.h"

namespace {

using Strings = std::vector<std::string>;

// Drives the interpreter with short pieces of source text through the fixture's Eval, Value and
// Run, then compares results, instance fields, variables and the exact list of reported errors.
// Many tests are tables walked by one loop, where a row changes state that the next row must not
// inherit, so those loops reset the fields they compare. Expected errors include line and
// position, so editing a snippet, even its spacing, can change the expected text. The checks count
// on Errors() giving just what was reported since the previous check.
class InterpreterTest : public ScriptRunner {};

TEST_F(InterpreterTest, ExpressionValues) {
    // Two rows depend on this value: x * 2 gives 8, and self.x + other.x gives 4 because the other
    // instance contributes 0.
    Self->X = 4;
    // The rows pin precedence and rounding. and/or share one level read from the left, so 1 or 0
    // and 0 is (1 or 0) and 0, which is 0. not binds tighter than =, so not 1 = 0 compares 0 with
    // 0 and gives 1. Truth rounds halves to even: 0.5 becomes 0 and is false, 0.51 becomes 1 and
    // is true.
    const std::vector<std::pair<std::string, double>> cases = {
        {"1 + 2 * 3", 7},
        {"(1 + 2) * 3", 9},
        {"2 - 3 - 4", -5},
        {"8 / 2 / 2", 2},
        {"-2 * 3", -6},
        {"- - 2", 2},
        {"+3", 3},
        {"2 * (3 + 4) - 1", 13},
        {"0.1 + 0.2", 0.1 + 0.2},
        {"1 or 0 and 0", 0},
        {"0.5 and 1", 0},
        {"0.51 and 1", 1},
        {"0.6 or 0", 1},
        {"0 || 0", 0},
        {"1 && 2", 1},
        {"not 0.5", 1},
        {"not 2.5", 0},
        {"not -1", 1},
        {"not 1.5", 0},
        {"!0", 1},
        {"not 1 = 0", 1},
        {"not not 3", 1},
        {"1 < 2 < 3", 1},
        {"3 = 3", 1},
        {"3 := 3", 1},
        {"3 == 4", 0},
        {"3 != 4", 1},
        {"3 <> 3", 0},
        {"2 <= 2", 1},
        {"3 >= 4", 0},
        {"4 > 3", 1},
        {"1 + 1 = 2", 1},
        {"'B' < 'a'", 1},
        {"'ab' < 'abc'", 1},
        {"'b' > 'abc'", 1},
        {"'x' = 'x'", 1},
        {"'\xe9' > 'z'", 1},
        {"'abc'", 0},
        {"true + c_red", 256},
        {"x * 2", 8},
        {"self.x + other.x", 4},
        {"1 2", 1},  // the rest is not read
    };
    for (const auto& [expr, value] : cases) {
        // Doubles are compared exactly here, so the row for 0.1 + 0.2 must expect the same sum; a
        // literal 0.3 differs in its last bits.
        EXPECT_EQ(Eval(expr), value) << expr;
        EXPECT_EQ(Errors(), Strings{}) << expr;
    }
}

// Eval yields a bare number, which cannot show whether a result is a text, so this test inspects
// the whole RValue.
TEST_F(InterpreterTest, ValueKinds) {
    struct Case {
        std::string Expr;
        int Kind;
        double Number;
        std::string Text;
    };
    const std::vector<Case> cases = {
        {"'ab' + 'c'", kindText, 0, "abc"}, {"\"it's\"", kindText, 0, "it's"},
        {"1 < 2", kindNumber, 1, ""},       {"'a' < 'b'", kindNumber, 1, ""},
        {"-'ab'", kindText, 0, "ab"},  // unary operators change Number only
        {"not 'ab'", kindText, 1, "ab"},    {"3", kindNumber, 3, ""},
    };
    for (const auto& c : cases) {
        const RValue v = Value(c.Expr);
        EXPECT_EQ(v.Kind, c.Kind) << c.Expr;
        // For -'ab' the number is 0 negated, and -0.0 compares equal to the 0 in the table.
        EXPECT_EQ(v.Number, c.Number) << c.Expr;
        EXPECT_EQ(v.Text, c.Text) << c.Expr;
    }
    EXPECT_EQ(Errors(), Strings{});
}

// Checks the number a failed expression returns as well as its message. Work is done in the left
// operand, so 3 * 'a' returns 3 and (1 + 2 returns 3, while a name with an unknown owner leaves 1.
TEST_F(InterpreterTest, ExpressionErrors) {
    struct Case {
        std::string Expr;
        std::string Error;
        double Value;
    };
    // Twenty arguments is the most a call accepts, so this row fails on the unknown name instead.
    // Its length is 2 + 20 + 19 + 1 = 42, and the row with 21 arguments fails at the comma after
    // the twentieth, which is also character 42.
    const std::string args20 = "f(1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1)";
    // A position tells how far reading had come, not where the faulty operator stands: the type
    // check in 3 * 'a' follows the reading of the text, hence pos 7.
    const std::vector<Case> cases = {
        {"1/0", "in expression at pos 3: Division by 0.", 1},
        {"", "in expression at pos 0: Unexpected symbol", 0},
        {"'ab' + 1", "in expression at pos 8: Wrong type of arguments.", 0},
        {"1 - 'a'", "in expression at pos 7: Wrong type of arguments.", 1},
        {"3 * 'a'", "in expression at pos 7: Wrong type of arguments.", 3},
        {"'1' = 1", "in expression at pos 7: Cannot compare arguments.", 0},
        {"'a' and 1", "in expression at pos 9: Wrong type of arguments for logical operator.", 0},
        {"foo", "in expression at pos 3: Cannot get value from variable foo.", 0},
        {"nosuch.x + 1", "in expression at pos 10: Object nosuch does not exist.", 1},
        {"(1 + 2", "in expression at pos 6: ) expected.", 3},
        {"1 + )", "in expression at pos 5: Unexpected symbol", 1},
        {"abs(", "in expression at pos 4: Unexpected symbol", 0},
        {"max(1 2)", "in expression at pos 8: ) or , expected", 0},
        {"nosuchfn(1)", "in expression at pos 11: Function nosuchfn unknown.", 0},
        {"Random(1)", "in expression at pos 9: Function Random unknown.", 0},
        {"random()", "in expression at pos 8: Function random unknown.", 0},
        {args20, "in expression at pos 42: Function f unknown.", 0},
        {"f(1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1)",
         "in expression at pos 42: Too many arguments", 0},
        {"end", "in expression at pos 3: Unexpected symbol", 0},
        {"& 2", "in expression at pos 1: Unexpected symbol", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Eval(c.Expr), c.Value) << c.Expr;
        EXPECT_EQ(Errors(), Strings{c.Error}) << c.Expr;
    }
}

TEST_F(InterpreterTest, BuiltinCalls) {
    EXPECT_EQ(Eval("abs(-3) + max(1, 2)"), 5);
    EXPECT_EQ(Eval("min(max(1, 7), 3 * 2)"), 6);
    // string(2.5) gives "2" because the half rounds to the even neighbour, and chr(65) gives "A".
    const RValue s = Value("string(2.5) + chr(65)");
    EXPECT_EQ(s.Kind, kindText);
    EXPECT_EQ(s.Text, "2A");
    Run("set_score(41 + 1)");
    EXPECT_EQ(State.Play.Score, 42);
    // Calls in skipped code are not made.
    Run("if 0 then set_score(1)");
    EXPECT_EQ(State.Play.Score, 42);
    EXPECT_EQ(Errors(), Strings{});
}

TEST_F(InterpreterTest, Statements) {
    struct Case {
        std::string Code;
        double X;
        double Y;
    };
    // An else belongs to the nearest if: in if 1 then if 0 then x := 1 else x := 2 the inner
    // condition fails and x becomes 2. Repeat counts round halves to even, so 2.5 makes 2 passes
    // and 3.5 makes 4. An exit inside a loop ends all the code, which is why y := 5 after the
    // endless while leaves y at 0.
    const std::vector<Case> cases = {
        {"x := 1; y := 2", 1, 0},  // code is one statement
        {"{x := 1 y := 2}", 1, 2},
        {"begin x := 1 end y := 2", 1, 0},
        {"begin x = 3; ; y := x + 1 } ", 3, 4},
        {"begin x := 5; x += 2; x -= 1; x *= 3; x /= 2 end", 9, 0},
        {"if x > 3 then y := 1 else y := 2", 0, 2},
        {"begin x := 5; if x > 3 then y := 1; else y := 2 end", 5, 1},
        {"if 0.5 then y := 1 else y := 2", 0, 2},
        {"if 0.51 then y := 1 else y := 2", 0, 1},
        {"if 1 y := 1", 0, 1},
        {"if 1 then if 0 then x := 1 else x := 2", 2, 0},
        {"repeat 3 x += 1", 3, 0},
        {"repeat 0 x += 1", 0, 0},
        {"repeat -2 x += 1", 0, 0},
        {"repeat 2.5 x += 1", 2, 0},
        {"repeat 3.5 begin x += 1 y -= 1 end", 4, -4},
        {"while x < 5 do x += 1", 5, 0},
        {"while x < 5 x += 1", 5, 0},
        {"while 0 do x := 1", 0, 0},
        {"begin y := 0; while y < 3 do begin y += 1; repeat 2 x += 1 end end", 6, 3},
        {"begin x := 1; exit; x := 2 end", 1, 0},
        {"begin if 0 then exit; x := 2 end", 2, 0},
        {"begin while 1 do begin x += 1; if x >= 10 then exit end; y := 5 end", 10, 0},
        {"repeat 3 begin x += 1; if x = 2 then exit end", 2, 0},
        {"begin end", 0, 0},
        {";", 0, 0},
    };
    for (const auto& c : cases) {
        // Rows such as repeat 3 x += 1 build on the old value, so a leftover from the previous row
        // would change their result.
        Self->X = 0;
        Self->Y = 0;
        Run(c.Code);
        EXPECT_EQ(Self->X, c.X) << c.Code;
        EXPECT_EQ(Self->Y, c.Y) << c.Code;
        EXPECT_EQ(Errors(), Strings{}) << c.Code;
    }
}

TEST_F(InterpreterTest, AssignmentKinds) {
    // A text carries Number 0. So s += 'x' adds 0 and keeps the text, and n *= 'q' turns 2 into 2
    // * 0 = 0, both without an error.
    Run("begin s := 'a'; s += 'x'; t := s + 'b'; x := 'abc'; n := 2; n *= 'q' end");
    EXPECT_EQ(Errors(), Strings{});
    const RValue s = Value("s");
    EXPECT_EQ(s.Kind, kindText);
    EXPECT_EQ(s.Text, "a");  // compound operators look at Number only
    EXPECT_EQ(Value("t").Text, "ab");
    // x ends at 0, the number that goes with the text 'abc'.
    EXPECT_EQ(Self->X, 0);
    EXPECT_EQ(Get("n"), 0);
}

TEST_F(InterpreterTest, AssignmentsThroughEveryOwner) {
    const int32_t ball = AddObject("ball");
    CInstance& b1 = AddInstance(ball, 10);
    CInstance& b2 = AddInstance(ball, 20);
    // Each assignment reaches a different owner. Without a prefix, score goes to the game state
    // and e to self; ball.d is stored in both balls.
    Run("begin self.a := 1; other.b := 2; global.c := 3; ball.d := 4; score := 5; e := 6 end");
    EXPECT_EQ(Errors(), Strings{});
    EXPECT_EQ(Get("a"), 1);
    EXPECT_EQ(Get("e"), 6);
    RValue v;
    EXPECT_TRUE(Other->Variables.GetValue("b", v));
    EXPECT_TRUE(State.Play.TheGlobals->GetValue("c", v));
    EXPECT_EQ(v.Number, 3);
    EXPECT_TRUE(b1.Variables.GetValue("d", v));
    EXPECT_TRUE(b2.Variables.GetValue("d", v));
    EXPECT_EQ(State.Play.Score, 5);
    // Reading through an object name takes the first instance: 3 + 4 + 10 = 17, with 10 from b1.
    EXPECT_EQ(Eval("global.c + ball.d + ball.x"), 17);
    // The old value is read once, from the first ball, and the result is stored in both. So 10 + 1
    // = 11 also replaces the 20 of the second ball.
    Run("ball.x += 1");
    EXPECT_EQ(b1.X, 11);
    EXPECT_EQ(b2.X, 11);
    // An object name standing alone evaluates to the object's number.
    EXPECT_EQ(Eval("ball"), ball);
}

TEST_F(InterpreterTest, CodeErrors) {
    // With boom present, sound.boom := 1 fails at the store, while sound.bang, which is not added,
    // fails at the read.
    AddSound("boom");
    struct Case {
        std::string Code;
        std::string Error;
    };
    const std::vector<Case> cases = {
        {"begin#x := 1#y := foo#end",
         "in code at line 4 pos 3: Cannot get value from variable foo."},
        {"begin x := 1", "in code at line 1 pos 12: Unexpected end of code."},
        {"", "in code at line 1 pos 0: Unexpected end of code."},
        {"x 5 6", "in code at line 1 pos 5: Unexpected symbol."},
        {"x", "in code at line 1 pos 0: Unexpected symbol"},
        {"foo", "in code at line 1 pos 0: Cannot get value from variable foo."},
        {"5", "in code at line 1 pos 1: Unexpected symbol: "},
        {"begin for end", "in code at line 1 pos 10: Unexpected symbol: "},
        {"until", "in code at line 1 pos 5: Unexpected symbol: "},
        {"if 0 then nosuch.x := 1", "in code at line 1 pos 20: Object nosuch does not exist."},
        {"if 0 then y := (1", "in code at line 1 pos 17: ) expected."},
        {"while 0 do 5", "in code at line 1 pos 12: Unexpected symbol: "},
        {"x := 1/0", "in code at line 1 pos 8: Division by 0."},
        {"x /= 0", "in code at line 1 pos 6: Division by 0."},
        {"foo += 1", "in code at line 1 pos 8: Cannot get value from variable foo."},
        {"room := 3", "in code at line 1 pos 9: Cannot assign a value to variable room."},
        {"w := 3", "in code at line 1 pos 6: Cannot assign a value to variable w."},
        {"self := 1", "in code at line 1 pos 9: Cannot assign a value to variable self."},
        {"sound.boom := 1",
         "in code at line 1 pos 15: Cannot assign a value to variable sound.boom."},
        {"x := sound.bang", "in code at line 1 pos 15: Cannot get value from variable sound.bang."},
        {"x := global", "in code at line 1 pos 11: Cannot get value from variable global."},
        {"begin#  // note#  x := 'a' - 1#end", "in code at line 4 pos 3: Wrong type of arguments."},
    };
    for (const auto& c : cases) {
        // A value that no failing assignment to x in the table would produce, so a wrong store
        // shows up below.
        Self->X = 7;
        Run(c.Code);
        EXPECT_EQ(Errors(), Strings{c.Error}) << c.Code;
        // rfind with start 0 is a prefix test. The space keeps out the row that is just "x"; the
        // rows it selects must fail before anything is stored.
        if (c.Code.rfind("x ", 0) == 0) {
            EXPECT_EQ(Self->X, 7) << c.Code;
        }
    }
}

TEST_F(InterpreterTest, WorkBeforeAnErrorStays) {
    // Nothing is rolled back: x keeps the 1 stored before the failure. The sum fails before y is
    // stored, and the run ends before x := 3.
    Run("begin x := 1; y := 2 + 'a'; x := 3 end");
    EXPECT_EQ(Self->X, 1);
    EXPECT_EQ(Self->Y, 0);
    EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(InterpreterTest, SkippedCodeChecksSyntaxOnly) {
    // Unknown variables and functions, a division by zero and mixed types are found by evaluating,
    // so skipped code passes over them silently.
    Run("begin if 0 then begin y := foo; nosuchfn(1); x := 1 / 0; z := 'a' - 1 end; x := 2 end");
    EXPECT_EQ(Errors(), Strings{});
    EXPECT_EQ(Self->X, 2);
    // An exit in a body that makes no pass must not end the run or raise an error.
    Run("repeat 0 begin exit end");
    Run("while 0 do forall foo do x := 1");
    EXPECT_EQ(Errors(), Strings{});
}

TEST_F(InterpreterTest, NoReportWhileNoGameRuns) {
    // Whether an error is reported depends on this flag; the same read of foo is reported in other
    // tests.
    State.Play.Running = false;
    Run("x := foo");
    EXPECT_EQ(Errors(), Strings{});
}

TEST_F(InterpreterTest, Forall) {
    const int32_t ball = AddObject("ball");
    const int32_t wall = AddObject("wall");
    // The references are used after more instances have been added, so this test needs AddInstance
    // to leave earlier instances where they are.
    CInstance& b1 = AddInstance(ball, 10);
    CInstance& w = AddInstance(wall, 50);
    CInstance& dead = AddInstance(ball, 30);
    dead.Destroyed = true;
    CInstance& b2 = AddInstance(ball, 20);
    Self->X = 0;
    // += reads the old value first, so without this variable the first pass would stop with an
    // error.
    Other->Variables.SetValue("hits", RValue{});
    // Inside the body x belongs to the current ball while other stays the same instance. Two live
    // balls take part: 10 becomes 11, 20 becomes 21, and hits reaches 2.
    Run("begin forall ball do begin x += 1; other.hits += 1 end; x := 5 end");
    EXPECT_EQ(Errors(), Strings{});
    EXPECT_EQ(b1.X, 11);
    EXPECT_EQ(b2.X, 21);
    EXPECT_EQ(dead.X, 30);
    EXPECT_EQ(w.X, 50);
    EXPECT_EQ(Self->X, 5);  // self is back after the loop
    RValue hits;
    ASSERT_TRUE(Other->Variables.GetValue("hits", hits));
    EXPECT_EQ(hits.Number, 2);

    Run("forall self do x := 1");  // -1 matches no instance
    Run("forall wall x := 1");
    EXPECT_EQ(w.X, 1);
    // The exit in the first ball's pass ends the whole run, so the second ball keeps 21 and y := 9
    // is not reached.
    Run("begin forall ball do begin x := 0; exit end; y := 9 end");
    EXPECT_EQ(b1.X, 0);
    EXPECT_EQ(b2.X, 21);
    EXPECT_EQ(Self->Y, 0);
    EXPECT_EQ(Errors(), Strings{});
}

TEST_F(InterpreterTest, ForallWithDestroyInTheBody) {
    const int32_t ball = AddObject("ball");
    CInstance& b1 = AddInstance(ball, 10);
    CInstance& b2 = AddInstance(ball, 20);
    CInstance& b3 = AddInstance(ball, 30);
    // The first ball destroys every ball; the later ones get no turn.
    Run("forall ball do begin x += 1; destroy(ball) end");
    EXPECT_EQ(b1.X, 11);
    EXPECT_EQ(b2.X, 20);
    EXPECT_EQ(b3.X, 30);
    // Read after the destruction, so the instance must still be in memory and merely be marked.
    EXPECT_TRUE(b3.Destroyed);
}

// Hostile nesting ends the run with an error instead of exhausting the stack.
TEST_F(InterpreterTest, DeepNesting) {
    // Far above the nesting limit, while the depth of 100 used at the end must stay below it.
    const int n = 20000;
    std::string parens = std::string(n, '(') + "1" + std::string(n, ')');
    std::string prefixes;
    // Each round adds two prefix operators, so this text nests 40000 factors deep without a single
    // parenthesis.
    for (int i = 0; i < n; ++i) prefixes += "not -";
    prefixes += "1";
    std::string calls;
    for (int i = 0; i < n; ++i) calls += "abs(";
    calls.append("1").append(n, ')');
    for (const std::string& expr : {parens, prefixes, calls}) {
        Eval(expr);
        const Strings errors = Errors();
        // ASSERT rather than EXPECT, because errors[0] on an empty list would be undefined
        // behaviour.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(": Code nested too deeply."), std::string::npos);
    }
    std::string blocks;
    for (int i = 0; i < n; ++i) blocks += "begin ";
    for (int i = 0; i < n; ++i) blocks += "end ";
    std::string ifs;
    for (int i = 0; i < n; ++i) ifs += "if 1 then ";
    ifs += "x := 1";
    std::string loops;
    // The first while 0 turns everything behind it into skipped code, so this text proves that the
    // limit also holds while skipping.
    for (int i = 0; i < n; ++i) loops += "repeat 1 while 0 do ";
    loops += "x := 1";
    for (const std::string& code : {blocks, ifs, loops}) {
        Run(code);
        const Strings errors = Errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(": Code nested too deeply."), std::string::npos);
    }
    // Nesting of a reasonable depth still works.
    EXPECT_EQ(Eval(std::string(100, '(') + "2" + std::string(100, ')')), 2);
    std::string deepIf;
    for (int i = 0; i < 100; ++i) deepIf += "if 1 then ";
    Run(deepIf + "x := 3");
    EXPECT_EQ(Self->X, 3);
    EXPECT_EQ(Errors(), Strings{});
}

TEST_F(InterpreterTest, HugeAndUndefinedNumbers) {
    // The largest double is about 1.8e308, far below a number of 400 digits.
    const std::string huge(400, '9');  // scans as infinity
    EXPECT_TRUE(std::isinf(Eval(huge)));
    // Infinity minus infinity is NaN, which then serves as the condition of the if.
    Run("begin x := " + huge + " - " + huge + "; if x then y := 1 else y := 2 end");
    EXPECT_TRUE(std::isnan(Self->X));
    EXPECT_EQ(Self->Y, 2);  // NaN rounds to 0
    // Saturated to the 64-bit range, whose low 32 bits are -1: no pass.
    Run("repeat 99999999999999999999 y += 1");
    EXPECT_EQ(Self->Y, 2);
    Run("begin alarm := " + huge + "; visible := " + huge + " end");
    // Infinity takes the same route as the repeat count above: saturated to 64 bits, then cut to
    // the low half.
    EXPECT_EQ(Self->Alarm, -1);
    EXPECT_TRUE(Self->Visible);
    // not looks at the full 64-bit value, which is large and positive, so the result is 0 and not
    // 1.
    EXPECT_EQ(Eval("not " + huge), 0);
    EXPECT_EQ(Errors(), Strings{});
}

// A text that doubles in a loop stops the run before it takes all memory.
TEST_F(InterpreterTest, TextGrowthIsBounded) {
    Run("begin t := 'ab'; while 1 do t := t + t; y := 1 end");
    EXPECT_EQ(Errors(), Strings{"in code at line 1 pos 39: Text too long."});
    const RValue t = Value("t");
    // The text grows 2, 4, 8 and so on. A result exactly as long as the limit is accepted and the
    // next doubling fails before its store, so this equality needs a limit that is a power of two.
    EXPECT_EQ(t.Text.size(), size_t{MaxTextLength});
    EXPECT_EQ(Self->Y, 0);
}

// A run started inside another (a create event here) reports its own error; the enclosing
// run goes on and reports only errors of its own.
TEST_F(InterpreterTest, NestedRunsReportTheirOwnErrors) {
    const int32_t spawner = AddObject("spawner");
    AddCode(spawner, evCreate, "begin#hp := nosuch#end");
    const std::string nested = "in code at line 3 pos 3: Cannot get value from variable nosuch.";
    Run("begin create(0, 0, spawner); x := 5 end");
    EXPECT_EQ(Errors(), Strings{nested});
    EXPECT_EQ(Self->X, 5);
    // The instance stays in the room although its create event failed.
    EXPECT_EQ(State.Room.TheInstances.Count, 1);
    Eval("create(0, 0, spawner) + 1");
    EXPECT_EQ(Errors(), Strings{nested});
    // Both runs fail here. The nested one finishes first, so its report comes first.
    Run("begin create(0, 0, spawner); y := foo end");
    EXPECT_EQ(Errors(),
              Strings({nested, "in code at line 1 pos 41: Cannot get value from variable foo."}));
}

// A stop asked for while code runs (here by the poll that endless code calls) makes every
// kind of loop give up at its next pass, silently, as exit would.
TEST_F(InterpreterTest, AStopEndsLoopsThatWouldNeverEnd) {
    const int32_t ball = AddObject("ball");
    // The forall row needs instances to loop over; without them its inner body would not run.
    for (int i = 0; i < 3; ++i) AddInstance(ball);
    // 2000000000 still fits in 32 bits, so it is a real count of passes. In the last row the loop
    // never touches x, so -1 could only come from the statement behind it.
    const char* const endless[] = {
        "while 1 do x += 1",
        "repeat 2000000000 x += 1",
        "while 1 do forall ball do other.x += 1",
        "begin while 1 do begin end; x := -1 end",
    };
    for (const char* code : endless) {
        SCOPED_TRACE(code);
        // Clears the stop that the previous row raised, so that each row starts running normally.
        ClearStop();
        Self->X = 0;
        SetStopPoll([] { RaiseStop(); });
        Run(code);
        // The poll is removed at once so that it cannot raise a stop outside this run.
        SetStopPoll(nullptr);
        EXPECT_GE(Self->X, 0) << "the code after the loop was abandoned";
        EXPECT_EQ(Errors(), Strings{});
    }
    // The stop is shared state beyond this test and would reach later tests if left raised.
    ClearStop();
}

}  // namespace

// The number engine: where its programs are bounded or give up, code still runs as the
// token walk runs it.
#include <initializer_list>
#include <string>

#include "lang/Tokens.h"
#include "script/Interpreter.h"
#include "script/TokenWalker.h"
#include "state/GameState.h"
#include "support/WalkComparison.h"

namespace {

class NumberEngineTest : public WalkComparison {};

// Long chains, where number programs are bounded and a failing part is remembered: past
// the bound, with a text or an error at the bottom, and right-nested past the stack.
TEST_F(NumberEngineTest, LongChainsRunAsTheWalkRunsThem) {
    const std::string signs(270, '-'), nots(9, '!');
    std::string rightNested, closing;
    for (int i = 0; i < 40; ++i) {
        rightNested += "a + (";
        closing += ")";
    }
    for (const std::string& code : {
             "x := " + signs + "a",
             "x := " + signs + "t",
             "x := " + signs + "(a * 2 + " + signs + "b)",
             "x := " + std::string(310, '-') + "1",
             "x := " + nots + "(a - t) + " + signs + "(a * 3 - 1)",
             "x := " + rightNested + "1" + closing,
             "x := " + rightNested + "t" + closing,
         })
        ExpectSameAsWalk(code);
}

// The pure number built-ins run inside programs; a text, an error or a built-in with effects
// among them leaves the statement to the full evaluation.
TEST_F(NumberEngineTest, PureBuiltinsRunAsTheWalkRunsThem) {
    for (const std::string code : {
             "x := max(abs(a - 3), sqrt(16)) + min(a, -1)",
             "y := power(2, a) - logn(2, 8) * sign(-a) + sqr(round(2.5))",
             "x := floor(-a / 3) + ceil(a / 3) + frac(a / 3); y := exp(ln(a))",
             "x := sin(a) + cos(a) + tan(a) + log2(a) + log10(a)",
             "x := min(t, 2) + 1",
             "x := abs(k) * 2",
             "x := sqrt(a) / 0",
             "x := abs(random(1)) + 1",
             "x := max(a, nothing(1))",
             "x := max(a (1)",
             "while abs(x - 20) > 1 do x += sign(20 - x)",
         })
        ExpectSameAsWalk(code);
}

// A counter's step (name := name + c, name -= c, ...) is one store that adds in place, and
// its test (name < c) one operation: for every kind of name, and for values that are no
// plain number, they do what the walk does.
TEST_F(NumberEngineTest, CounterStepsAndTestsRunAsTheWalkRunsThem) {
    const char* const names[] = {"a",      "global.g", "x",      "score", "other.b",    "ball.x",
                                 "ball.a", "wall.a",   "self.a", "k",     "t",          "unset",
                                 "w",      "object",   "room",   "self",  "sound.boom", "nosuch.x"};
    for (const std::string name : names) {
        for (const std::string& code :
             {name + " := " + name + " + 1.5", name + " := " + name + " - 2", name + " += 0.25",
              name + " -= 3", "begin " + name + " += 1; y := " + name + " end", name + " < 2",
              "y := (" + name + ") < 10", "while " + name + " < 30 do " + name + " += 7"})
            ExpectSameAsWalk(code);
    }
}

// A while loop of number statements runs its passes in the number engine; where a pass
// gives up (at the condition or a statement), the loop goes on from that point as the walk
// does, with the work of the pass before it kept.
TEST_F(NumberEngineTest, LoopsHandOverWhereTheyGiveUp) {
    const std::string deep = std::string(300, '(') + "1" + std::string(300, ')');
    for (const std::string& code : std::initializer_list<std::string>{
             "while a < 9 do a += 1",
             "while global.g < 9 do begin global.g := global.g + 2; x -= 1 end",
             "while a < 6 do begin ; a += 1;; other.b *= 2 ; end",
             "while a do a -= 0.25",
             "while -a + 3 do begin a += 1 end",
             "while 0 do a := 1",
             "while a < 4 do begin a += 1; ball.x := ball.x + a end",
             // Wrap-around: 2147483648 rounds to a negative 32-bit number and ends the loop.
             "begin a := 2147483646; while a do a += 1 end",
             // A statement gives up midway (a division by 0, a missing variable, a text, an
             // object that does not exist), and at the first pass or a later one.
             "while a < 6 do begin a += 1; y := y / (a - 4) end",
             "while a < 6 do begin a += 1; unset += 1 end",
             "while a < 6 do begin a += 1; y := k + a; y := t + 1 end",
             "while a < 6 do begin a += 1; nosuch.x := a end",
             "while a < 6 do begin y := a; a := a / (a - 2) end",
             // The condition gives up: a text from the start, a division by 0 at a later pass.
             "while t < 3 do a += 1",
             "while 9 / (5 - a) do a += 1",
             "while unset < 3 do a += 1",
             // Inner loops, and a body nested past the limit.
             "while a < 4 do begin a += 1; y := 0; while y < a do y += 1 end",
             "while a < 4 do a := " + deep,
         })
        ExpectSameAsWalk(code);
}

// Reads and stores take the form for what their name means at each run: the same compiled
// code, run before and after the object wall is renamed crate, does what the walk does.
TEST_F(NumberEngineTest, ReadsAndStoresFollowTheObjectList) {
    for (const std::string code : {
             "crate := 5; x := crate + 1",
             "crate += 2; y := crate",
             "y := crate * 2 < 9",
             "global.crate := 1; x := global.crate + crate",
             "crate.x := 4; x := crate.x + 1",
             "x += 1; y := y * 2; hspeed -= 0.5; a *= x",
             "a /= 0",
             "other.b += 1; y := other.b - 1",
             "wall.x := 7; wall.a += 1; x := wall.x",
             "while a < 5 do begin a += 1; crate.y += 1; crate.x := crate.y end",
         }) {
        CTokenList tokens;
        tokens.Scan(code);
        std::string walked, compiled;
        for (const bool walk : {true, false}) {
            BuildWorld();
            std::string& out = walk ? walked : compiled;
            for (const char* name : {"wall", "crate", "wall"}) {
                State.Loaded.TheObjects.Get(2).Name = name;
                if (walk)
                    WalkCode(*self_, *other_, tokens, code);
                else
                    RunCode(*self_, *other_, tokens, code);
                out += Snapshot();
            }
        }
        EXPECT_EQ(compiled, walked) << "code: " << code;
    }
}

}  // namespace

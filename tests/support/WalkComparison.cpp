// The fixture that runs script texts both compiled and as the token walk.
#include "support/WalkComparison.h"

#include <cstdio>
#include <string>

#include "lang/Tokens.h"
#include "script/Interpreter.h"
#include "script/TokenWalker.h"
#include "state/GameState.h"

namespace {

std::string Format(double x) {
    // Seventeen significant digits tell any two different finite doubles apart, and the longest
    // such text still fits the buffer.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", x);
    return buf;
}

std::string Describe(const RValue& v) {
    // Number and text are both written whatever the kind, so a difference in the half that the
    // kind does not use shows too.
    return (v.Kind == kindText ? "T" : "N") + Format(v.Number) + "'" + v.Text + "'";
}

}  // namespace

void WalkComparison::BuildWorld() {
    FreshGameState();
    State.Play.Running = true;
    AddObject("ball");
    AddObject("wall");
    AddSound("boom");
    // Both pointers are used again after more instances are added, so AddInstance must not move
    // the earlier ones.
    self_ = &AddInstance(1, 10, 20);
    other_ = &AddInstance(2, 50, 60);
    // This second ball has its own a, 7 against the 2 of self, so a script that reaches the wrong
    // ball leaves a different snapshot.
    AddInstance(1, 30, 40).Variables.SetValue("a", RValue{kindNumber, 7, ""});
    AddInstance(1, 70, 80).Destroyed = true;
    self_->Variables.SetValue("a", RValue{kindNumber, 2, ""});
    self_->Variables.SetValue("t", RValue{kindText, 0, "ab"});
    // A number that carries a text, as a stored value may: arithmetic keeps the text.
    self_->Variables.SetValue("k", RValue{kindNumber, 4, "four"});
    other_->Variables.SetValue("b", RValue{kindNumber, 5, ""});
    State.Play.TheGlobals->SetValue("g", RValue{kindNumber, 3, ""});
}

std::string WalkComparison::Snapshot() {
    std::string s;
    // Instances are numbered from 1, and destroyed ones still in the list are written too, marked
    // d.
    for (int32_t i = 1; i <= State.Room.TheInstances.Count; ++i) {
        const CInstance& inst = State.Room.TheInstances.Get(i);
        s += "#" + std::to_string(i) + " o" + std::to_string(inst.ObjectNumber) + " " +
             Format(inst.X) + "," + Format(inst.Y) + " a" + std::to_string(inst.Alarm) +
             (inst.Visible ? "v" : "") + (inst.Solid ? "s" : "") + (inst.Destroyed ? "d" : "") +
             " hs" + Format(inst.HSpeed);
        for (const auto& v : inst.Variables.Items) s += " " + v->Name + "=" + Describe(v->Value);
        s += "\n";
    }
    for (const auto& v : State.Play.TheGlobals->Items)
        s += "global " + v->Name + "=" + Describe(v->Value);
    s += " score " + std::to_string(State.Play.Score) + "\n";
    for (const std::string& e : Errors()) s += "! " + e + "\n";
    return s;
}

// The same text is run as code and as an expression even if it suits only one of them; the
// compiled form must then leave the same state and reports as the walk.
void WalkComparison::ExpectSameAsWalk(const std::string& text) {
    CTokenList tokens;
    tokens.Scan(text);
    BuildWorld();
    WalkCode(*self_, *other_, tokens, text);
    const std::string walked = Snapshot();
    // The first run compiles; the second takes what the compiled form keeps (a plain
    // number worked out, names resolved).
    for (const char* run : {"code: ", "code run again: "}) {
        // A script may change the world, so each run starts from a new one; otherwise the second
        // run of a text that adds 1 to a would end at 4 instead of 3.
        BuildWorld();
        RunCode(*self_, *other_, tokens, text);
        EXPECT_EQ(Snapshot(), walked) << run << text;
    }

    BuildWorld();
    const double walkedNumber = WalkExpression(*self_, *other_, tokens, text);
    const std::string walkedState = Snapshot();
    for (const char* run : {"expression: ", "expression run again: "}) {
        BuildWorld();
        const double number = EvaluateExpression(*self_, *other_, tokens, text);
        // Comparing the formatted texts lets two NaNs match, which they never do as doubles, and
        // tells -0 from 0, which compare equal as doubles.
        EXPECT_EQ(Format(number), Format(walkedNumber)) << run << text;
        // Equal numbers are not enough: evaluating may also change variables or leave reports, so
        // the state is compared as well.
        EXPECT_EQ(Snapshot(), walkedState) << run << text;
    }
}

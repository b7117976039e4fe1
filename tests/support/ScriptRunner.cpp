// A fixture that runs script texts against a fresh game state, for interpreter tests.
#include "support/ScriptRunner.h"

#include "lang/Tokens.h"
#include "script/Interpreter.h"
#include "script/Variables.h"
#include "state/GameState.h"

// Runs script texts for tests against the shared State. The Add methods put objects, event code,
// instances and sounds into it; Run and Eval scan a text into tokens and pass both to the
// interpreter with Self and Other. Value and Get read results back from Self, and Errors reads
// what the dialogs logged meanwhile.
void ScriptRunner::SetUp() {
    GameFixture::SetUp();
    State.Play.Running = true;
}

int32_t ScriptRunner::AddObject(const std::string& name) {
    auto object = std::make_unique<CObject>();
    object->Name = name;
    object->Active = true;
    object->Image = std::make_unique<CImage>();
    State.Loaded.TheObjects.Items.push_back(std::move(object));
    // The count after appending is the new object's number, so numbering starts at 1.
    return State.Loaded.TheObjects.Count();
}

void ScriptRunner::AddCode(int32_t object, int32_t slot, const std::string& code) {
    auto action = std::make_unique<CAction>();
    action->Kind = 811;
    action->Arg1 = code;
    // The action carries its code both as text and as tokens, so both must come from the same
    // string.
    action->Arg1Tokens.Scan(code);
    State.Loaded.TheObjects.Get(object).GetEvent(slot).Items.push_back(std::move(action));
}

CInstance& ScriptRunner::AddInstance(int32_t object, double x, double y) {
    // Set up by hand: the tests' objects have no sprites for Init to measure.
    auto inst = std::make_unique<CInstance>();
    inst->ObjectNumber = object;
    // A number without an object gives a null definition, so tests can also make instances of
    // missing objects.
    inst->ObjectDef =
        State.Loaded.TheObjects.Valid(object) ? &State.Loaded.TheObjects.Get(object) : nullptr;
    inst->X = inst->PrevX = x;
    inst->Y = inst->PrevY = y;
    inst->Visible = inst->Active = true;
    inst->Alarm = -1;
    // Taken before the move: the instance itself stays where it is on the heap when its pointer
    // moves into the list or the list grows.
    CInstance& result = *inst;
    // The list holds spare slots beyond Count, so a new instance goes into slot Count, and a full
    // list first grows by 100.
    if (State.Room.TheInstances.Count == State.Room.TheInstances.Capacity())
        State.Room.TheInstances.Items.resize(State.Room.TheInstances.Items.size() + 100);
    State.Room.TheInstances.Items[State.Room.TheInstances.Count++] = std::move(inst);
    return result;
}

void ScriptRunner::AddSound(const std::string& name) {
    auto sound = std::make_unique<CSound>();
    sound->Name = name;
    State.Loaded.TheSounds.Items.push_back(std::move(sound));
}

void ScriptRunner::Run(const std::string& code) {
    CTokenList tokens;
    tokens.Scan(code);
    RunCode(*Self, *Other, tokens, code);
}

double ScriptRunner::Eval(const std::string& expr) {
    CTokenList tokens;
    tokens.Scan(expr);
    return EvaluateExpression(*Self, *Other, tokens, expr);
}

RValue ScriptRunner::Value(const std::string& expr) {
    // Leaves result_ behind on Self; the next call overwrites it.
    Run("result_ := " + expr);
    RValue v;
    EXPECT_TRUE(Self->Variables.GetValue("result_", v)) << expr;
    return v;
}

double ScriptRunner::Get(const std::string& name) {
    RValue v;
    EXPECT_TRUE(GetVariable(*Self, *Other, ownerSelf, name, v)) << name;
    return v.Number;
}

std::vector<std::string> ScriptRunner::Errors() {
    static const std::string lead = "error\tERROR: ";
    std::vector<std::string> errors;
    // seenLog_ lives on between calls, so a line is looked at once. Lines of other kinds are
    // passed over for good too.
    for (; seenLog_ < Dialogs->Log.size(); ++seenLog_) {
        const std::string& line = Dialogs->Log[seenLog_];
        if (line.rfind(lead, 0) == 0) errors.push_back(line.substr(lead.size()));
    }
    return errors;
}

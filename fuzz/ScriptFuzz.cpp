// Fuzzes the scanner and the interpreter: the input is code, run once as a statement and
// once as an expression, with self and other instances of one object.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "game/InstanceClass.h"
#include "lang/TokenClass.h"
#include "script/InterpretUnit.h"
#include "state/GlobalUnit.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetUpFuzzing();
    return 0;
}

namespace {

// A loop may rightly run for as long as its code says: such inputs are left out.
bool HasLoop(const CTokenList& tokens) {
    for (int32_t i = 1; i <= tokens.Count(); ++i)
        if (tokens.Get(i).Kind == tkWhile || tokens.Get(i).Kind == tkRepeat) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string code(reinterpret_cast<const char*>(data), size);
    CTokenList tokens;
    tokens.Scan(code);
    if (HasLoop(tokens)) return 0;
    ResetFuzzState();
    // One object, two live instances of it: names like ball.x, forall and the instance
    // commands have something to reach.
    auto object = std::make_unique<CObject>();
    object->Name = "ball";
    object->Active = true;
    State.Loaded.TheObjects.Items.push_back(std::move(object));
    auto sound = std::make_unique<CSound>();
    sound->Name = "s";
    State.Loaded.TheSounds.Items.push_back(std::move(sound));
    CInstance& self = AddInstance(1, 32, 32);
    CInstance& other = AddInstance(1, 64, 0);
    RunCode(self, other, tokens, code);
    State.Play.Running = true;
    EvaluateExpression(self, other, tokens, code);
    ResetFuzzState();
    return 0;
}

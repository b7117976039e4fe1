// A fixture that runs script texts against a fresh game state, for interpreter tests.
#pragma once

#include <string>
#include <vector>

#include "game/Instance.h"
#include "lang/Values.h"
#include "support/GameFixture.h"

class ScriptRunner : public GameFixture {
protected:
    // A game is running (so errors are shown); self and other are two instances that are
    // not in TheInstances until a test puts them there.
    void SetUp() override;

    // Appends an active object with this name and a 1 x 1 sprite to TheObjects; gives its
    // number.
    int32_t AddObject(const std::string& name);
    // Appends an execute-code action with this code to event slot of object n.
    void AddCode(int32_t object, int32_t slot, const std::string& code);
    // Appends a live instance of object n to TheInstances.
    CInstance& AddInstance(int32_t object, double x = 0, double y = 0);
    // Appends a sound with this name to TheSounds.
    void AddSound(const std::string& name);

    // Scans and runs code with Self and Other.
    void Run(const std::string& code);
    // Scans and evaluates expr with Self and Other.
    double Eval(const std::string& expr);
    // The whole value of expr, kind and text included, through an own variable of Self.
    RValue Value(const std::string& expr);
    // Own variable or field of Self as a number (fails the test when unreadable).
    double Get(const std::string& name);

    // The error reports shown since the last call, without the "ERROR: " lead.
    std::vector<std::string> Errors();

    CInstance* Self = &selfInstance_;
    CInstance* Other = &otherInstance_;

private:
    CInstance selfInstance_;
    CInstance otherInstance_;
    size_t seenLog_ = 0;
};

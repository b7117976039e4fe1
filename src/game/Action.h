// Actions (the fixed records of an event's behaviour) and action lists.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lang/Tokens.h"

class TextReader;

class CAction {
public:
    CAction() { Reset(); }
    int32_t Kind = 0;
    int32_t AppliesTo = -1;
    int32_t Relative = 1;
    std::string Arg1;
    std::string Arg2;
    // Read scans both token lists from the texts once; code that assigns Arg1 or Arg2 later must
    // scan again.
    CTokenList Arg1Tokens;
    CTokenList Arg2Tokens;
    int32_t ObjectArg = 1;

    void Reset();
    void Read(TextReader& f);
};

class CActionList {
public:
    std::vector<std::unique_ptr<CAction>> Items;
    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    // Counts from 1: Get(1) is Items[0], so i must lie in 1 to Count().
    CAction& Get(int32_t i) const { return *Items[i - 1]; }
    void Clear() { Items.clear(); }
    void Read(TextReader& f);
};

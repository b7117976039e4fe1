// Script values and named variable lists (exact, case-sensitive names).
#pragma once

#include <memory>
#include <string>
#include <vector>

enum : int { kindNumber = 0, kindText = 1 };

// A script value. The half that the kind does not name is still carried along.
struct RValue {
    int Kind = kindNumber;
    double Number = 0;
    std::string Text;
};

class CVariable {
public:
    std::string Name;
    RValue Value;
};

class CVariableList {
public:
    std::vector<std::unique_ptr<CVariable>> Items;
    int Count() const { return static_cast<int>(Items.size()); }
    void SetValue(const std::string& name, const RValue& value);
    bool GetValue(const std::string& name, RValue& value) const;
    void Clear() { Items.clear(); }
};

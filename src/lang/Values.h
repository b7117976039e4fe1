// Script values and named variable lists (exact, case-sensitive names).
#pragma once

#include <cstdint>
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

// Copies the whole value; skips the text when both are empty, as numbers' texts are.
inline void CopyValue(RValue& to, const RValue& from) {
    to.Kind = from.Kind;
    to.Number = from.Number;
    if (!from.Text.empty() || !to.Text.empty()) to.Text = from.Text;
}

// A number with an empty text, as the walk leaves a value it sets.
inline void SetPlainNumber(RValue& v, double x) {
    v.Kind = kindNumber;
    v.Number = x;
    v.Text.clear();
}

// A name as one shared copy of its text: equal names give the same key, so a lookup by key
// compares pointers instead of texts. Keys live as long as the program.
using NameKey = const std::string*;
NameKey InternName(const std::string& name);

class CVariable {
public:
    std::string Name;
    RValue Value;
    NameKey Key = nullptr;  // InternName(Name), set when the list makes the variable
};

class CVariableList {
public:
    std::vector<std::unique_ptr<CVariable>> Items;
    int Count() const { return static_cast<int>(Items.size()); }
    void SetValue(const std::string& name, const RValue& value);
    bool GetValue(const std::string& name, RValue& value) const;
    void Clear() { Items.clear(); }

    // The same lookups by key. hint is the slot where the caller last found the name; it is
    // tried first and updated. Variables only go all at once, so a slot keeps its name
    // until Clear.
    RValue* Find(NameKey key, uint32_t& hint) const {
        if (hint < Items.size() && Items[hint]->Key == key) return &Items[hint]->Value;
        return Search(key, hint);
    }
    void SetValue(NameKey key, RValue&& value, uint32_t& hint);
    void SetValue(NameKey key, const RValue& value, uint32_t& hint);

private:
    RValue* Search(NameKey key, uint32_t& hint) const;
    CVariable& Append(NameKey key);
};

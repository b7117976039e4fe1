// Script values and named variable lists.
#include "lang/Values.h"

#include <unordered_set>

// Equal texts give the same pointer, so keys can be compared as pointers instead of by text.
// Nothing is removed from the set, which keeps each key valid.
NameKey InternName(const std::string& name) {
    // Nodes never move, so pointers to the texts stay valid as the set grows.
    static std::unordered_set<std::string> names;
    return &*names.insert(name).first;
}

void CVariableList::SetValue(const std::string& name, const RValue& value) {
    for (auto& v : Items) {
        if (v->Name == name) {
            v->Value = value;
            return;
        }
    }
    // Interned only when the variable is new; the search above goes by text.
    Append(InternName(name)).Value = value;
}

bool CVariableList::GetValue(const std::string& name, RValue& value) const {
    for (const auto& v : Items) {
        if (v->Name == name) {
            value = v->Value;
            return true;
        }
    }
    return false;
}

// hint receives the index of the match and is left alone when there is none.
RValue* CVariableList::Search(NameKey key, uint32_t& hint) const {
    const size_t count = Items.size();
    for (size_t i = 0; i < count; ++i) {
        if (Items[i]->Key == key) {
            hint = static_cast<uint32_t>(i);
            return &Items[i]->Value;
        }
    }
    return nullptr;
}

void CVariableList::SetValue(NameKey key, RValue&& value, uint32_t& hint) {
    RValue* slot = Find(key, hint);
    if (slot == nullptr) {
        // Taken before Append, when the size is still the index the new variable will get.
        hint = static_cast<uint32_t>(Items.size());
        slot = &Append(key).Value;
    }
    slot->Kind = value.Kind;
    slot->Number = value.Number;
    // Skips the string work when both texts are empty, as between plain numbers. An old text must
    // still be replaced by an empty one.
    if (!value.Text.empty() || !slot->Text.empty()) slot->Text = std::move(value.Text);
}

void CVariableList::SetValue(NameKey key, const RValue& value, uint32_t& hint) {
    RValue* slot = Find(key, hint);
    if (slot == nullptr) {
        hint = static_cast<uint32_t>(Items.size());
        slot = &Append(key).Value;
    }
    CopyValue(*slot, value);
}

// Does not look for a duplicate, so callers search first. Each variable has its own allocation,
// and the reference stays valid when Items grows.
CVariable& CVariableList::Append(NameKey key) {
    auto v = std::make_unique<CVariable>();
    v->Name = *key;
    v->Key = key;
    Items.push_back(std::move(v));
    return *Items.back();
}

// Script values and named variable lists.
#include "lang/VariableClass.h"

// Scans for the exact name and overwrites in place, appending only on a miss, so GetValue's scan
// can stop at the first match.
void CVariableList::SetValue(const std::string& name, const RValue& value) {
    for (auto& v : Items) {
        if (v->Name == name) {
            v->Value = value;
            return;
        }
    }
    auto v = std::make_unique<CVariable>();
    v->Name = name;
    v->Value = value;
    Items.push_back(std::move(v));
}

bool CVariableList::GetValue(const std::string& name, RValue& value) const {
    for (const auto& v : Items) {
        if (v->Name == name) {
            value = v->Value;
            return true;
        }
    }
    // A miss leaves value untouched, so only the result tells it from a hit.
    return false;
}

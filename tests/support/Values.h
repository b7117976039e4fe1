// Script values for tests, written the way the language writes them.
#pragma once

#include <string>

#include "lang/Values.h"

inline RValue Num(double x) {
    RValue v;
    v.Number = x;
    return v;
}

inline RValue Txt(const std::string& s) {
    RValue v;
    v.Kind = kindText;
    v.Text = s;
    return v;
}

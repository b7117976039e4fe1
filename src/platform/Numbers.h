// Number conversions with defined results for every double, NaN and infinities included.
#pragma once

#include <cstdint>

// Nearest integer, ties to even, saturated to the 64-bit range; NaN gives 0.
int64_t RoundToInt64(double x);
// Whether x is a whole number of 32 bits, then into i.
inline bool IsWholeInt32(double x, int32_t& i) {
    if (!(x >= -2147483648.0 && x <= 2147483647.0)) return false;
    i = static_cast<int32_t>(x);
    return static_cast<double>(i) == x;
}
// The low 32 bits of RoundToInt64: how every script number becomes a 32-bit integer. Inline
// for the whole numbers that scores, counts and positions mostly are: they need no rounding.
inline int32_t RoundToInt32(double x) {
    int32_t i = 0;
    if (IsWholeInt32(x, i)) return i;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(RoundToInt64(x))));
}
// Truncation toward zero with the same saturation (for floor and ceil through 32 bits).
int64_t TruncToInt64(double x);
// Script truth: a number counts as true when it is greater than 0.5.
inline bool IsTrue(double x) {
    return x > 0.5;
}

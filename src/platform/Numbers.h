// Number conversions with defined results for every double, NaN and infinities included.
#pragma once

#include <cstdint>

// Nearest integer, ties to even, saturated to the 64-bit range; NaN gives 0.
int64_t RoundToInt64(double x);
// The low 32 bits of RoundToInt64: how every script number becomes a 32-bit integer.
int32_t RoundToInt32(double x);
// Truncation toward zero with the same saturation (for floor and ceil through 32 bits).
int64_t TruncToInt64(double x);
// Script truth: a number counts as true when it is greater than 0.5.
inline bool IsTrue(double x) {
    return x > 0.5;
}

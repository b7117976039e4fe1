// Rounding and truncation of doubles to integers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/Numbers.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(NumbersTest, RoundToInt64) {
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4. The double just below 0.5 catches
    // rounding done by adding 0.5, since that sum is already 1. 2^53 + 1 has no double of its own,
    // so the literal itself becomes 2^53. Values out of range stop at the nearest limit, and NaN
    // gives 0.
    const std::pair<double, int64_t> cases[] = {
        {0.0, 0},
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {-3.5, -4},
        {0.5, 0},
        {1.5, 2},
        {2.4999999999999996, 2},
        {0.49999999999999994, 0},
        {-0.7, -1},
        {4503599627370497.0, 4503599627370497},  // 2^52 + 1: already whole
        {9007199254740993.0, 9007199254740992},
        {1e300, INT64_MAX},
        {-1e300, INT64_MIN},
        {9223372036854775808.0, INT64_MAX},
        {-9223372036854775808.0, INT64_MIN},
        {kInf, INT64_MAX},
        {-kInf, INT64_MIN},
        {kNaN, 0},
    };
    for (const auto& [x, expected] : cases) {
        SCOPED_TRACE(x);
        EXPECT_EQ(RoundToInt64(x), expected);
    }
}

TEST(NumbersTest, RoundToInt32KeepsTheLow32Bits) {
    // Rounding comes before the cut to 32 bits: 2147483647.5 rounds to 2^31, whose low bits are
    // INT32_MIN. Infinity gives -1, the low half of INT64_MAX, and minus infinity gives 0, that of
    // INT64_MIN.
    const std::pair<double, int32_t> cases[] = {
        {2147483647.0, INT32_MAX},
        {2147483648.0, INT32_MIN},
        {4294967295.0, -1},
        {4294967296.0, 0},
        {-2147483649.0, INT32_MAX},
        {6.5, 6},
        {-2147483648.0, INT32_MIN},  // the edges of the whole numbers taken without rounding
        {-2147483648.5, INT32_MIN},
        {-2147483649.5, INT32_MAX - 1},
        {2147483647.5, INT32_MIN},
        {-0.0, 0},
        {-0.5, 0},
        {-1.5, -2},
        {kNaN, 0},
        {kInf, -1},
        {-kInf, 0},
    };
    for (const auto& [x, expected] : cases) {
        SCOPED_TRACE(x);
        EXPECT_EQ(RoundToInt32(x), expected);
    }
}

TEST(NumbersTest, TruncToInt64) {
    // Fractions are dropped towards zero, so -2.9 gives -2; 1e19 is above 2^63 and stops at the
    // limit.
    const std::pair<double, int64_t> cases[] = {
        {2.9, 2},          {-2.9, -2},         {0.99, 0},         {kNaN, 0},
        {kInf, INT64_MAX}, {-kInf, INT64_MIN}, {1e19, INT64_MAX}, {-1e19, INT64_MIN},
    };
    for (const auto& [x, expected] : cases) {
        SCOPED_TRACE(x);
        EXPECT_EQ(TruncToInt64(x), expected);
    }
}

}  // namespace

// Number conversions with defined results for every double, NaN and infinities included.
#include "platform/Numbers.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kTwoTo63 = 9223372036854775808.0;

// x is a whole number here, or saturates.
int64_t Saturate(double x) {
    if (x >= kTwoTo63) return std::numeric_limits<int64_t>::max();
    if (x <= -kTwoTo63) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(x);
}

}  // namespace

int64_t RoundToInt64(double x) {
    if (std::isnan(x)) return 0;
    if (std::isinf(x)) return Saturate(x);
    // Independent of the floating-point rounding mode; x - floor(x) is exact.
    double whole = std::floor(x);
    double fraction = x - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
    return Saturate(whole);
}

int64_t TruncToInt64(double x) {
    if (std::isnan(x)) return 0;
    return Saturate(std::trunc(x));
}

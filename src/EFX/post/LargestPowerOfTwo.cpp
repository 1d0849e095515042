#include "EFX/post/LargestPowerOfTwo.h"

#include <cmath>

namespace EFX {

int32_t largestPowerOfTwo(float r)
{
    constexpr int kLargestExponent = 30; // 2^30 is the largest power of two an int32 holds
    if (!(r >= 1.0f))
        return 0; // every power below 1 truncates to 0
    if (std::isinf(r))
        return int32_t(1) << kLargestExponent;
    // r = m * 2^e with m in [0.5, 1), so floor(log2 r) = e - 1 exactly. (The quotient of two
    // single-precision logarithms lands below the integer for 2^13, 2^15, 2^26 and 2^30.)
    int e = 0;
    std::frexp(r, &e);
    return int32_t(1) << (e - 1 < kLargestExponent ? e - 1 : kLargestExponent);
}

} // namespace EFX

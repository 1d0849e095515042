// largestPowerOfTwo: the pass count rule of the doubling blurs.
#pragma once

#include <cstdint>

namespace EFX {

// The largest power of two not greater than r, exact for every float (a power of two
// gives itself). 0 for r below 1, for negative r and NaN; at most 2^30, so a doubling
// loop up to the result can neither overflow nor run on without end.
int32_t largestPowerOfTwo(float r);

} // namespace EFX

// Depth ordering shared by the particle system and the particle mesh. A NaN depth (from
// a NaN position or matrix) counts as nearer than every number, so the comparisons stay
// a strict weak order and std::sort stays within its range.
#pragma once

#include <cmath>

namespace SG {

// a is farther than b: larger depths first, NaN last.
inline bool fartherThan(float a, float b)
{
    if (std::isnan(a))
        return false;
    return std::isnan(b) || a > b;
}

// a is nearer than b: smaller depths first, NaN first.
inline bool nearerThan(float a, float b)
{
    return fartherThan(b, a);
}

} // namespace SG

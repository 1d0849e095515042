// The linear fade of the wave deformers' "Range": 1 at the centre, 0 at the range and
// beyond. Only used with a positive range.
#pragma once

namespace SG {

inline float rangeFalloff(float distance, float range)
{
    return range < distance ? 0.0f : 1 - distance / range;
}

} // namespace SG

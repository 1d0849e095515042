// Which components of an offset an axis choice works on: the one along the axis (x for
// 0, y for 1, z for any other value) and the two across it, in order (0: y, z; 1: x, z;
// otherwise x, y). Shared by the tapers, twist and vortex.
#pragma once

#include "Math/Vector3.h"

#include <cstdint>

namespace SG {

struct AxisComponents {
    int along, first, second;
};

inline AxisComponents axisComponents(int32_t axis)
{
    if (axis == 0)
        return {0, 1, 2};
    if (axis == 1)
        return {1, 0, 2};
    return {2, 0, 1};
}

// Turns the two components across the axis: (u, v) -> (c u - s v, s u + c v).
inline void turnAcross(Math::Vector3& d, const AxisComponents& axes, float c, float s)
{
    const float u = d[axes.first], v = d[axes.second];
    d[axes.first] = c * u - s * v;
    d[axes.second] = s * u + c * v;
}

// A taper's ramp: the axis coordinate in radii, raised to 0.01, so that everything at or
// behind the centre's plane (with a positive radius) keeps 1 % of the taper.
inline float taperRamp(float along, float radius)
{
    const float m = along / radius;
    return 0.01f > m ? 0.01f : m;
}

} // namespace SG

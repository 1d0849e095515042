// Which components of an offset an axis choice works on: the one along the axis (x for
// 0, y for 1, z for any other value) and the two across it, in order (0: y, z; 1: x, z;
// otherwise x, y). Shared by the tapers, twist and vortex.
#pragma once

#include "Math/Vector3.h"

#include <cstdint>

namespace SG {

template <int Along, int First, int Second>
struct AxisComponents {
    static constexpr int along = Along, first = First, second = Second;
};

// Calls `work` with the AxisComponents of the choice, fixed at compile time so that the
// vertex loop inside indexes no component at run time.
template <class Work>
void withAxisComponents(int32_t axis, Work&& work)
{
    if (axis == 0)
        work(AxisComponents<0, 1, 2>());
    else if (axis == 1)
        work(AxisComponents<1, 0, 2>());
    else
        work(AxisComponents<2, 0, 1>());
}

// Turns the two components across the axis: (u, v) -> (c u - s v, s u + c v).
template <class Axes>
void turnAcross(Math::Vector3& d, Axes, float c, float s)
{
    const float u = d[Axes::first], v = d[Axes::second];
    d[Axes::first] = c * u - s * v;
    d[Axes::second] = s * u + c * v;
}

// A taper's ramp: the axis coordinate in radii, raised to 0.01, so that everything at or
// behind the centre's plane (with a positive radius) keeps 1 % of the taper.
inline float taperRamp(float along, float radius)
{
    const float m = along / radius;
    return 0.01f > m ? 0.01f : m;
}

} // namespace SG

// The weight of a pole deformer's pull on a vertex at a distance from its centre: a
// quarter cosine over "Radius", 0 for a vertex the pole leaves unwritten. The distance
// is tested against the square of the radius, so beyond the radius the cosine's later
// positive lobes pull again (at 13 of a radius 4, by cos(13 pi / 8)).
#pragma once

#include <cmath>

namespace SG {

inline float poleFalloff(float distance, float radius)
{
    if (distance > radius * radius)
        return 0.0f;
    const float weight = std::cos((distance / radius) * (3.1415927f / 2));
    return weight < 0.000001f ? 0.0f : weight;
}

} // namespace SG

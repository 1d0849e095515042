// SoftPoint: the simulation state of one soft-mesh vertex (its current position is the
// mesh vertex's own). Written by SoftMesh only.
#pragma once

#include "Math/Vector3.h"

#include <cstdint>

namespace SG {

struct SoftPoint {
    uint8_t pinned = 0;             // 1: neither integrated nor moved by constraints
    Math::Vector3 pinPosition;      // where a pinned point is held (point 0's only)
    Math::Vector3 previousPosition; // before the last integration step
    Math::Vector3 acceleration;
};

} // namespace SG

// SoftConstraint: one soft-mesh edge held at its rest length, between vertices a and b.
#pragma once

#include <cstdint>

namespace SG {

struct SoftConstraint {
    int32_t a = 0, b = 0;
    float restLengthSquared = 0; // |Pb − Pa|² when the mesh was set
};

} // namespace SG

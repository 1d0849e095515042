// MeshTangent: the tangent frame of one vertex, packed in 28 bytes (the stride with which
// the client-array path reads the tangent). Drawing uses only the tangent.
#pragma once

#include "Math/Vector3.h"

namespace SG {

struct MeshTangent {
    Math::Vector3 tangent;
    Math::Vector3 bitangent;
    float handedness = 1; // +1 or -1
};

static_assert(sizeof(MeshTangent) == 28, "MeshTangent is seven packed floats");

} // namespace SG

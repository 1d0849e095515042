// MeshVertex: one 32-byte mesh vertex (position, normal, texture u, v), also the layout of
// client-side vertex arrays, of the MSH vertex records and of terrain vertices.
#pragma once

#include "Math/Vector3.h"

namespace SG {

struct MeshVertex {
    Math::Vector3 position;
    Math::Vector3 normal;
    float u = 0, v = 0;
};

static_assert(sizeof(MeshVertex) == 32, "MeshVertex is eight packed floats");

} // namespace SG

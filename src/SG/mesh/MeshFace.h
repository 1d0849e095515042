// MeshFace: one triangle of a mesh: its material, three vertex indices, plane and area, and
// the flag each shadow-volume pass writes.
#pragma once

#include "Core/Ref.h"
#include "Math/Plane.h"
#include "Rend/programs/Shader.h"

#include <cstdint>

namespace SG {

struct MeshFace {
    Core::Ref<Rend::Shader> material; // null: drawn in whatever state is current
    uint32_t indices[3] = {0, 0, 0};  // corners, counter-clockwise seen from the front
    Math::Plane plane;                // unit normal and d: normal·p + d > 0 in front
    float area = 0;
    uint8_t backFacing = 0;           // turned away from the light of the last shadow pass
};

} // namespace SG

// What the tapers and the twist share: the head of their parameters, "Axis" (1), "Center"
// and "Radius", declared first and in that order; the start of their apply, which finds
// the mesh and reads "Axis" then "Radius" before the class reads its own parameters and
// "Center"; and the tapers' pass over the vertices.
#pragma once

#include "Core/Ref.h"
#include "SG/deform/DeformerFrame.h"

#include <cstdint>

namespace SG {

void addAxialParameters(Core::VariableMap& variables, float radius);

// Nothing is evaluated when there is no deformable mesh (mesh is then null).
struct AxialApply {
    AxialApply(const Controller& controller, float timeSec);

    Core::Ref<Mesh> mesh;
    DeformerParameters parameters;
    int32_t axis = 0;
    float radius = 0;
};

// Scales the two components of each vertex's offset from `center` across the axis (see
// AxisComponents.h), the first by factorA, the second by factorB, each ramped as
// (factor - 1) * taperRamp(along, radius) + 1; then rebuilds the normals.
void taperAcross(Mesh& mesh, int32_t axis, const Math::Vector3& center, float radius, float factorA, float factorB);

} // namespace SG

// The head that the tapers and the twist share: "Axis" (1), "Center" and "Radius",
// declared first and in that order, and the start of their apply, which finds the mesh
// and reads "Axis" then "Radius" before the class reads its own parameters and "Center".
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

} // namespace SG

// Taper1DController: scales the mesh's cross-section across "Axis" (x for 0, y for 1,
// z for any other value) about "Center" by a factor that is "Factor" at one "Radius"
// along the axis and changes linearly with the axis coordinate (see AxisComponents.h).
// "Factor" 0 stops without touching the mesh; "Radius" 0 rewrites no vertex but still
// rebuilds the normals, as does any apply that does not stop.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/core/Controller.h"

namespace SG {

class Taper1DController : public Controller {
public:
    Taper1DController(); // "Taper1D": Axis 1, the others 0

    void apply(float timeSec) override;
    Core::FrameCost frameCost() const override; // deformCost
};

using Taper1DControllerCreator = Core::CreatorOf<Taper1DController>;

} // namespace SG

// Taper2DController: a taper with its own factor for each direction across "Axis":
// "FactorA" scales the first, "FactorB" the second of the other two components (axis 0:
// y, z; 1: x, z; 2: x, y), each ramped as in Taper1DController (see AxisComponents.h).
// Both factors 0 stop without touching the mesh; "Radius" 0 or an axis outside 0..2
// rewrites no vertex but still rebuilds the normals.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/core/Controller.h"

namespace SG {

class Taper2DController : public Controller {
public:
    Taper2DController(); // "Taper2D": Axis 1, the others 0

    void apply(float timeSec) override;
    Core::FrameCost frameCost() const override; // deformCost
};

using Taper2DControllerCreator = Core::CreatorOf<Taper2DController>;

} // namespace SG

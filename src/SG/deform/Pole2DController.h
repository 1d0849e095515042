// Pole2DController: a pole with two pulls. Vertices near "Center" move along the
// normalised "Direction" by "FactorA" and radially away from the centre by "FactorB",
// both times a cosine falloff over "Radius" (see PoleFalloff.h); a vertex at the centre
// has no radial direction. Stops without touching the mesh when "Radius", "FactorA" or
// "FactorB" is 0.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/core/Controller.h"

namespace SG {

class Pole2DController : public Controller {
public:
    Pole2DController(); // "Pole2D": every parameter 0

    void apply(float timeSec) override;
    Core::FrameCost frameCost() const override; // deformCost
};

using Pole2DControllerCreator = Core::CreatorOf<Pole2DController>;

} // namespace SG

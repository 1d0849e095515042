// Pole1DController: a bump or dent. Vertices near "Center" move along "Direction"
// (not normalised: its length scales the move) by "Factor" times a cosine falloff over
// "Radius" (see PoleFalloff.h). Stops without touching the mesh when "Radius" or
// "Factor" is 0.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/core/Controller.h"

namespace SG {

class Pole1DController : public Controller {
public:
    Pole1DController(); // "Pole1D": every parameter 0

    void apply(float timeSec) override;
    Core::FrameCost frameCost() const override; // deformCost
};

using Pole1DControllerCreator = Core::CreatorOf<Pole1DController>;

} // namespace SG

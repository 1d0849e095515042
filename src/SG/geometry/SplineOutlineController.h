// SG::SplineOutlineController ("SplineOutline"): animates a spline outline's morph factor,
// edge angle and origin from the variables "MorphFactor", "EdgeAngle" and "Origin"
// (EdgeNodeVariables.h). On any other owner, or without one, it does nothing. No fields of
// its own in the stream.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/core/Controller.h"

namespace SG {

class SplineOutlineController : public Controller {
public:
    SplineOutlineController();

    // The values at the time, in this order: factor, edge angle, origin. The node's update
    // ran earlier in the frame, so the frame drawn shows the previous apply's values.
    void apply(float timeSec) override;
    // An animated edge angle reselects the owner's edges every frame: its selectionCost.
    Core::FrameCost frameCost() const override;
};

using SplineOutlineControllerCreator = Core::CreatorOf<SplineOutlineController>;

} // namespace SG

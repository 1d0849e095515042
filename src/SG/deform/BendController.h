// BendController: bends its model's mesh around a circle. In the bend frame (the mesh's
// space about "Center", turned by "Direction" about z, then oriented by "Axis" 0..2)
// a length of "Radius" along y is bent through "Angle" about the line x = r, y = 0,
// where r = "Radius" / "Angle"; a negative angle bends to the other side.
// Stops without touching the mesh when |"Angle"| <= 1e-4 or "Radius" is 0.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/core/Controller.h"

namespace SG {

class BendController : public Controller {
public:
    BendController(); // "Bend": Axis 1, Center 0, Radius 1, Angle 0, Direction 0

    void apply(float timeSec) override;
    Core::FrameCost frameCost() const override; // deformCost
};

using BendControllerCreator = Core::CreatorOf<BendController>;

} // namespace SG

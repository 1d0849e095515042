// TwistController: wrings the mesh like a towel. Each vertex turns about "Axis" (x for 0,
// y for 1, z for any other value) through "Center" by "Angle" times its axis coordinate
// in "Radius"es, so the turn grows without limit along the axis, in opposite senses on
// the two sides of the centre. About y it turns as Math::Matrix4::rotationY does; about
// x and z the other way. Stops without touching the mesh when "Angle" or "Radius" is 0.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/core/Controller.h"

namespace SG {

class TwistController : public Controller {
public:
    TwistController(); // "Twist": Axis 1, Center 0, Radius 1, Angle 0

    void apply(float timeSec) override;
    Core::FrameCost frameCost() const override; // deformCost
};

using TwistControllerCreator = Core::CreatorOf<TwistController>;

} // namespace SG

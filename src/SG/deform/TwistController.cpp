/*
 * Turns each vertex about the axis by an angle taken from its own position along it, working on
 * the offset from the centre and adding the centre back afterwards.
 */
#include "SG/deform/TwistController.h"

#include "SG/deform/AxialDeformer.h"
#include "SG/deform/AxisComponents.h"

#include <cmath>

namespace SG {

TwistController::TwistController()
{
    setName("Twist");
    addAxialParameters(*this, 1.0f);
    addFloatParameter(*this, "Angle", "angle", 0.0f);
}

void TwistController::apply(float timeSec)
{
    AxialApply frame(*this, timeSec);
    if (!frame.mesh)
        return;
    const float radius = frame.radius;
    const float angle = frame.parameters.number("Angle");
    const Math::Vector3 center = frame.parameters.vector("Center");
    // A zero radius must stop here, as the loop divides by it.
    if (!frame.parameters.finite() || angle == 0 || radius == 0)
        return;

    withAxisComponents(frame.axis, [&](auto axes) {
        deformPositions(*frame.mesh, [&](Math::Vector3& position) {
            Math::Vector3 d = position - center;
            // In radians: with Angle 1 and Radius 2, coordinates 4 and -4 turn by 2 and -2.
            const float theta = angle * (d[decltype(axes)::along] / radius);
            turnAcross(d, axes, std::cos(theta), std::sin(theta));
            position = d + center;
        });
    });
}

Core::FrameCost TwistController::frameCost() const
{
    return deformCost(*this);
}

} // namespace SG

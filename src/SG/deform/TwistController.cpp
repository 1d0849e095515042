#include "SG/deform/TwistController.h"

#include "SG/deform/AxisComponents.h"
#include "SG/deform/DeformerFrame.h"

#include <cmath>

namespace SG {

TwistController::TwistController()
{
    setName("Twist");
    addIntegerParameter(*this, "Axis", "axis", 1);
    addVectorParameter(*this, "Center", "position");
    addFloatParameter(*this, "Radius", "radius", 1.0f);
    addFloatParameter(*this, "Angle", "angle", 0.0f);
}

void TwistController::apply(float timeSec)
{
    const Core::Ref<Mesh> mesh = deformableMesh(*this);
    if (!mesh)
        return;
    DeformerParameters parameters(*this, timeSec);
    const int32_t axis = parameters.integer("Axis");
    const float radius = parameters.number("Radius");
    const float angle = parameters.number("Angle");
    const Math::Vector3 center = parameters.vector("Center");
    if (!parameters.finite() || angle == 0 || radius == 0)
        return;

    withAxisComponents(axis, [&](auto axes) {
        deformPositions(*mesh, [&](Math::Vector3& position) {
            Math::Vector3 d = position - center;
            const float theta = angle * (d[decltype(axes)::along] / radius);
            turnAcross(d, axes, std::cos(theta), std::sin(theta));
            position = d + center;
        });
    });
}

} // namespace SG

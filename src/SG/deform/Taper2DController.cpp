#include "SG/deform/Taper2DController.h"

#include "SG/deform/DeformerFrame.h"
#include "SG/deform/AxisComponents.h"

namespace SG {

Taper2DController::Taper2DController()
{
    setName("Taper2D");
    addIntegerParameter(*this, "Axis", "axis", 1);
    addVectorParameter(*this, "Center", "position");
    addFloatParameter(*this, "Radius", "radius", 0.0f);
    addFloatParameter(*this, "FactorA", "factor a", 0.0f);
    addFloatParameter(*this, "FactorB", "factor b", 0.0f);
}

void Taper2DController::apply(float timeSec)
{
    const Core::Ref<Mesh> mesh = deformableMesh(*this);
    if (!mesh)
        return;
    DeformerParameters parameters(*this, timeSec);
    const int32_t axis = parameters.integer("Axis");
    const float radius = parameters.number("Radius");
    const float factorA = parameters.number("FactorA");
    const float factorB = parameters.number("FactorB");
    const Math::Vector3 center = parameters.vector("Center");
    if (!parameters.finite() || (factorA == 0 && factorB == 0))
        return;
    if (radius == 0 || axis < 0 || axis > 2) { // no finite ramp, or no axis: the shape stays
        mesh->computeNormals();
        return;
    }

    withAxisComponents(axis, [&](auto axes) {
        using Axes = decltype(axes);
        deformPositions(*mesh, [&](Math::Vector3& position) {
            Math::Vector3 d = position - center;
            const float m = taperRamp(d[Axes::along], radius);
            d[Axes::first] *= (factorA - 1) * m + 1;
            d[Axes::second] *= (factorB - 1) * m + 1;
            position = d + center;
        });
    });
}

} // namespace SG

#include "SG/deform/Taper2DController.h"

#include "SG/deform/AxialParameters.h"
#include "SG/deform/AxisComponents.h"

namespace SG {

Taper2DController::Taper2DController()
{
    setName("Taper2D");
    addAxialParameters(*this, 0.0f);
    addFloatParameter(*this, "FactorA", "factor a", 0.0f);
    addFloatParameter(*this, "FactorB", "factor b", 0.0f);
}

void Taper2DController::apply(float timeSec)
{
    AxialApply frame(*this, timeSec);
    if (!frame.mesh)
        return;
    const float radius = frame.radius;
    const float factorA = frame.parameters.number("FactorA");
    const float factorB = frame.parameters.number("FactorB");
    const Math::Vector3 center = frame.parameters.vector("Center");
    if (!frame.parameters.finite() || (factorA == 0 && factorB == 0))
        return;
    if (radius == 0 || frame.axis < 0 || frame.axis > 2) { // no finite ramp, or no axis: the shape stays
        frame.mesh->computeNormals();
        return;
    }

    withAxisComponents(frame.axis, [&](auto axes) {
        using Axes = decltype(axes);
        deformPositions(*frame.mesh, [&](Math::Vector3& position) {
            Math::Vector3 d = position - center;
            const float m = taperRamp(d[Axes::along], radius);
            d[Axes::first] *= (factorA - 1) * m + 1;
            d[Axes::second] *= (factorB - 1) * m + 1;
            position = d + center;
        });
    });
}

} // namespace SG

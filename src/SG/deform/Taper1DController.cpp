#include "SG/deform/Taper1DController.h"

#include "SG/deform/AxialParameters.h"
#include "SG/deform/AxisComponents.h"

namespace SG {

Taper1DController::Taper1DController()
{
    setName("Taper1D");
    addAxialParameters(*this, 0.0f);
    addFloatParameter(*this, "Factor", "factor", 0.0f);
}

void Taper1DController::apply(float timeSec)
{
    AxialApply frame(*this, timeSec);
    if (!frame.mesh)
        return;
    const float radius = frame.radius;
    const float factor = frame.parameters.number("Factor");
    const Math::Vector3 center = frame.parameters.vector("Center");
    if (!frame.parameters.finite() || factor == 0)
        return;
    if (radius == 0) { // no finite ramp: the shape stays
        frame.mesh->computeNormals();
        return;
    }

    withAxisComponents(frame.axis, [&](auto axes) {
        using Axes = decltype(axes);
        deformPositions(*frame.mesh, [&](Math::Vector3& position) {
            Math::Vector3 d = position - center;
            const float scale = (factor - 1) * taperRamp(d[Axes::along], radius) + 1;
            d[Axes::first] *= scale;
            d[Axes::second] *= scale;
            position = d + center;
        });
    });
}

} // namespace SG

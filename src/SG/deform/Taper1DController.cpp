#include "SG/deform/Taper1DController.h"

#include "SG/deform/DeformerFrame.h"
#include "SG/deform/AxisComponents.h"

namespace SG {

Taper1DController::Taper1DController()
{
    setName("Taper1D");
    addIntegerParameter(*this, "Axis", "axis", 1);
    addVectorParameter(*this, "Center", "position");
    addFloatParameter(*this, "Radius", "radius", 0.0f);
    addFloatParameter(*this, "Factor", "factor", 0.0f);
}

void Taper1DController::apply(float timeSec)
{
    const Core::Ref<Mesh> mesh = deformableMesh(*this);
    if (!mesh)
        return;
    DeformerParameters parameters(*this, timeSec);
    const int32_t axis = parameters.integer("Axis");
    const float radius = parameters.number("Radius");
    const float factor = parameters.number("Factor");
    const Math::Vector3 center = parameters.vector("Center");
    if (!parameters.finite() || factor == 0)
        return;
    if (radius == 0) { // no finite ramp: the shape stays
        mesh->computeNormals();
        return;
    }

    withAxisComponents(axis, [&](auto axes) {
        using Axes = decltype(axes);
        deformPositions(*mesh, [&](Math::Vector3& position) {
            Math::Vector3 d = position - center;
            const float scale = (factor - 1) * taperRamp(d[Axes::along], radius) + 1;
            d[Axes::first] *= scale;
            d[Axes::second] *= scale;
            position = d + center;
        });
    });
}

} // namespace SG

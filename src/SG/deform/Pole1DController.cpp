/*
 * Samples the parameters, leaves early if there is nothing to do, and otherwise shifts each vertex
 * by its own falloff weight, independently of its neighbours.
 */
#include "SG/deform/Pole1DController.h"

#include "SG/deform/DeformerFrame.h"
#include "SG/deform/PoleFalloff.h"

namespace SG {

Pole1DController::Pole1DController()
{
    setName("Pole1D");
    addVectorParameter(*this, "Center", "position");
    addVectorParameter(*this, "Direction", "position");
    addFloatParameter(*this, "Radius", "radius", 0.0f);
    addFloatParameter(*this, "Factor", "factor", 0.0f);
}

void Pole1DController::apply(float timeSec)
{
    const Core::Ref<Mesh> mesh = deformableMesh(*this);
    if (!mesh)
        return;
    DeformerParameters parameters(*this, timeSec);
    const float radius = parameters.number("Radius");
    const float factor = parameters.number("Factor");
    const Math::Vector3 center = parameters.vector("Center");
    const Math::Vector3 direction = parameters.vector("Direction");
    // The radius must be tested before the loop, because poleFalloff divides by it.
    if (!parameters.finite() || radius == 0 || factor == 0)
        return;

    deformPositions(*mesh, [&](Math::Vector3& position) {
        const Math::Vector3 d = position - center;
        const float weight = poleFalloff(d.length(), radius);
        // With Radius 2, Factor 3 and Direction (0, 1, 0), a vertex at distance 1 has weight 0.707
        // and rises by about 2.12.
        if (weight != 0)
            position = d + direction * (weight * factor) + center;
    });
}

Core::FrameCost Pole1DController::frameCost() const
{
    return deformCost(*this);
}

} // namespace SG

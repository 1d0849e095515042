/*
 * Combines a pull shared by the whole mesh, worked out once before the loop, with a radial pull
 * found per vertex, and scales their sum by one falloff weight. Vertices of weight 0 are left
 * unwritten.
 */
#include "SG/deform/Pole2DController.h"

#include "SG/deform/DeformerFrame.h"
#include "SG/deform/PoleFalloff.h"

namespace SG {

Pole2DController::Pole2DController()
{
    setName("Pole2D");
    addVectorParameter(*this, "Center", "position");
    addVectorParameter(*this, "Direction", "position");
    addFloatParameter(*this, "Radius", "radius", 0.0f);
    addFloatParameter(*this, "FactorA", "factor a", 0.0f);
    addFloatParameter(*this, "FactorB", "factor b", 0.0f);
}

void Pole2DController::apply(float timeSec)
{
    const Core::Ref<Mesh> mesh = deformableMesh(*this);
    if (!mesh)
        return;
    DeformerParameters parameters(*this, timeSec);
    const float radius = parameters.number("Radius");
    const float factorA = parameters.number("FactorA");
    const float factorB = parameters.number("FactorB");
    const Math::Vector3 center = parameters.vector("Center");
    const Math::Vector3 direction = parameters.vector("Direction");
    if (!parameters.finite() || radius == 0 || factorA == 0 || factorB == 0)
        return;
    const Math::Vector3 along = direction.normalized() * factorA;

    deformPositions(*mesh, [&](Math::Vector3& position) {
        const Math::Vector3 d = position - center;
        const float length = d.length();
        const float weight = poleFalloff(length, radius);
        if (weight == 0)
            return;
        // The test avoids dividing by zero; a vertex at the centre has weight 1 and so still takes
        // the full pull along the direction.
        const Math::Vector3 radial = length != 0 ? d * (1.0f / length) : Math::Vector3();
        // With Radius 2, FactorA 3, FactorB 1 and Direction (0, 5, 0), an offset of (1, 0, 0) has
        // weight 0.707 and moves by about (0.707, 2.12, 0).
        position = d + (along + radial * factorB) * weight + center;
    });
}

Core::FrameCost Pole2DController::frameCost() const
{
    return deformCost(*this);
}

} // namespace SG

/*
 * Takes the axis, radius and mesh from AxialApply, sorts out the cases that move nothing, and
 * passes one factor per cross direction to taperAcross.
 */
#include "SG/deform/Taper2DController.h"

#include "SG/deform/AxialDeformer.h"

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
    const float factorA = frame.parameters.number("FactorA");
    const float factorB = frame.parameters.number("FactorB");
    const Math::Vector3 center = frame.parameters.vector("Center");
    // One zero factor is not enough to stop, since the other direction may still have to be
    // tapered.
    if (!frame.parameters.finite() || (factorA == 0 && factorB == 0))
        return;
    if (frame.radius == 0 || frame.axis < 0 || frame.axis > 2) { // no finite ramp, or no axis: the shape stays
        frame.mesh->computeNormals();
        return;
    }

    taperAcross(*frame.mesh, frame.axis, center, frame.radius, factorA, factorB);
}

Core::FrameCost Taper2DController::frameCost() const
{
    return deformCost(*this);
}

} // namespace SG

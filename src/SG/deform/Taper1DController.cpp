/*
 * Decides between stopping, rebuilding only the normals and tapering; the vertex work is left to
 * taperAcross, which gets the same factor for both cross directions.
 */
#include "SG/deform/Taper1DController.h"

#include "SG/deform/AxialDeformer.h"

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
    const float factor = frame.parameters.number("Factor");
    const Math::Vector3 center = frame.parameters.vector("Center");
    // Tested before the radius, so a zero factor leaves even the normals alone when the radius is
    // 0 too.
    if (!frame.parameters.finite() || factor == 0)
        return;
    if (frame.radius == 0) { // no finite ramp: the shape stays
        frame.mesh->computeNormals();
        return;
    }

    taperAcross(*frame.mesh, frame.axis, center, frame.radius, factor, factor);
}

Core::FrameCost Taper1DController::frameCost() const
{
    return deformCost(*this);
}

} // namespace SG

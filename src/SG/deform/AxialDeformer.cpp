/*
 * Prepares an axial deformer's apply and runs the tapers' vertex pass. AxialApply is built first
 * and its mesh tested for null; the class then reads its remaining parameters and passes them to
 * taperAcross.
 */
#include "SG/deform/AxialDeformer.h"

#include "SG/core/Controller.h"
#include "SG/deform/AxisComponents.h"

namespace SG {

void addAxialParameters(Core::VariableMap& variables, float radius)
{
    addIntegerParameter(variables, "Axis", "axis", 1);
    addVectorParameter(variables, "Center", "position");
    addFloatParameter(variables, "Radius", "radius", radius);
}

AxialApply::AxialApply(const Controller& controller, float timeSec)
    : mesh(deformableMesh(controller)), parameters(controller, timeSec)
{
    if (!mesh)
        return;
    axis = parameters.integer("Axis");
    radius = parameters.number("Radius");
}

void taperAcross(Mesh& mesh, int32_t axis, const Math::Vector3& center, float radius, float factorA, float factorB)
{
    withAxisComponents(axis, [&](auto axes) {
        using Axes = decltype(axes);
        deformPositions(mesh, [&](Math::Vector3& position) {
            Math::Vector3 d = position - center;
            const float m = taperRamp(d[Axes::along], radius);
            // With factorA 3, radius 2 and a vertex 1 along the axis, m is 0.5 and the offset
            // doubles: (3 - 1) * 0.5 + 1 = 2. The component along the axis is left alone.
            d[Axes::first] *= (factorA - 1) * m + 1;
            d[Axes::second] *= (factorB - 1) * m + 1;
            position = d + center;
        });
    });
}

} // namespace SG

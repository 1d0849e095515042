#include "SG/deform/AxialParameters.h"

#include "SG/core/Controller.h"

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

} // namespace SG

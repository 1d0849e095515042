// The variables shared by the controllers of the edge-drawing nodes (spline outline and
// light shaft): "Origin" (position), "MorphFactor" (factor; the shaft's length) and
// "EdgeAngle" (angle, degrees). Adding them, and evaluating them at a time into values
// that already hold the node's settings: a variable that is missing or of another kind
// leaves its value as it is.
#pragma once

#include "Math/Vector3.h"
#include "SG/core/Controller.h"

namespace SG {

struct EdgeNodeSettings {
    float factor = 0;
    float edgeAngle = 0;
    Math::Vector3 origin;
};

void addEdgeNodeVariables(Controller& controller);
void evaluateEdgeNodeVariables(const Controller& controller, float timeSec, EdgeNodeSettings& settings);

} // namespace SG

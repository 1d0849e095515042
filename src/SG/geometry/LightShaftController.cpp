/*
 * Drives a light shaft's length, edge angle and origin from variables. Each apply reads the node's
 * present values, evaluates over them and sets them back, doing nothing when the owner is not a
 * light shaft.
 */
#include "SG/geometry/LightShaftController.h"

#include "SG/geometry/EdgeNodeVariables.h"
#include "SG/geometry/LightShaft.h"

namespace SG {

LightShaftController::LightShaftController()
{
    setName("LightShaft");
    addEdgeNodeVariables(*this);
}

Core::FrameCost LightShaftController::frameCost() const
{
    const LightShaft* node = ownerAs<LightShaft>();
    return node ? node->selectionCost() : Core::FrameCost{};
}

void LightShaftController::apply(float timeSec)
{
    LightShaft* node = ownerAs<LightShaft>();
    if (!node)
        return;
    EdgeNodeSettings settings{node->getLength(), node->getEdgeAngle(), node->getOrigin()};
    evaluateEdgeNodeVariables(*this, timeSec, settings);
    node->setLength(settings.factor);
    // Only this setter can start a new edge selection; the other two values reach the quads at the
    // next extrusion.
    node->setEdgeAngle(settings.edgeAngle);
    node->setOrigin(settings.origin);
}

} // namespace SG

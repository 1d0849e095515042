/*
 * Reads a spline outline's settings, runs them through the shared edge-node variables and writes
 * them back. The owner is looked up anew for each apply and each cost query, so no pointer to it
 * is held.
 */
#include "SG/geometry/SplineOutlineController.h"

#include "SG/geometry/EdgeNodeVariables.h"
#include "SG/geometry/SplineOutline.h"

namespace SG {

SplineOutlineController::SplineOutlineController()
{
    setName("SplineOutline");
    addEdgeNodeVariables(*this);
}

Core::FrameCost SplineOutlineController::frameCost() const
{
    const SplineOutline* node = ownerAs<SplineOutline>();
    return node ? node->selectionCost() : Core::FrameCost{};
}

void SplineOutlineController::apply(float timeSec)
{
    SplineOutline* node = ownerAs<SplineOutline>();
    if (!node)
        return;
    // Starts from the node's own values, so a setting the evaluation leaves alone goes back
    // unchanged.
    EdgeNodeSettings settings{node->getMorphFactor(), node->getEdgeAngle(), node->getOrigin()};
    evaluateEdgeNodeVariables(*this, timeSec, settings);
    node->setMorphFactor(settings.factor);
    node->setEdgeAngle(settings.edgeAngle);
    node->setOrigin(settings.origin);
}

} // namespace SG

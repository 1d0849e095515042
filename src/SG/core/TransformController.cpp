/*
 * Evaluates four named variables at a given time and either writes the results into the owning
 * node (apply) or hands them back (the getters). Both routes go through evaluateOr, which is given
 * the value to keep when the variable yields none. All evaluations share one scratch value, even
 * in const methods, so calls on the same controller must not overlap.
 */
#include "SG/core/TransformController.h"

#include "Core/variables/VectorVariable.h"
#include "SG/core/Node.h"

namespace SG {

TransformController::TransformController()
{
    setName("Transform");
    addVariable("Position", Core::Ref<Core::Variable>(new Core::Vector3Variable()), "position");
    addVariable("PivotPoint", Core::Ref<Core::Variable>(new Core::Vector3Variable()), "pivot point");
    addVariable("Rotation", Core::Ref<Core::Variable>(new Core::Vector3Variable()), "rotation");
    // Held by its concrete type so that its value can still be set after it is added as a plain
    // Variable. Scale starts at 1 on each axis because 0 would flatten the node's geometry.
    Core::Ref<Core::Vector3Variable> scale(new Core::Vector3Variable());
    addVariable("Scale", scale, "scale");
    scale->setValue({1, 1, 1});
}

Math::Vector3 TransformController::evaluateOr(std::string_view key, float timeSec,
                                              const Math::Vector3& fallback) const
{
    // Seeded with the fallback, so a missing key or a variable of another kind (which
    // leave the value untouched) never hands on the previous key's result.
    scratch_.setValue(fallback);
    evaluate(key, timeSec, &scratch_);
    return scratch_.getValue();
}

void TransformController::apply(float timeSec)
{
    Node* node = ownerAs<Node>();
    if (!node)
        return;
    // Each part falls back on the node's present value: without a "Scale" variable, a node scaled
    // (2, 2, 2) gets (2, 2, 2) written back.
    node->setPosition(evaluateOr("Position", timeSec, node->getPosition()));
    node->setPivotPoint(evaluateOr("PivotPoint", timeSec, node->getPivotPoint()));
    node->setRotation(evaluateOr("Rotation", timeSec, node->getRotation()));
    node->setScale(evaluateOr("Scale", timeSec, node->getScale()));
}

Math::Vector3 TransformController::getPivotPointAt(float timeSec) const
{
    const Node* node = ownerAs<Node>();
    return evaluateOr("PivotPoint", timeSec, node ? node->getPivotPoint() : Math::Vector3());
}

Math::Vector3 TransformController::getPositionAt(float timeSec) const
{
    const Node* node = ownerAs<Node>();
    return evaluateOr("Position", timeSec, node ? node->getPosition() : Math::Vector3());
}

Math::Vector3 TransformController::getScaleAt(float timeSec) const
{
    const Node* node = ownerAs<Node>();
    return evaluateOr("Scale", timeSec, node ? node->getScale() : Math::Vector3(1, 1, 1));
}

Math::Vector3 TransformController::getRotationAt(float timeSec) const
{
    const Node* node = ownerAs<Node>();
    return evaluateOr("Rotation", timeSec, node ? node->getRotation() : Math::Vector3());
}

} // namespace SG

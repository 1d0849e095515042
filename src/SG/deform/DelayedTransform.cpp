/*
 * Takes the node's stored values first, then attaches the controller's variables where there is a
 * transform controller. A lookup that finds nothing leaves its channel on the stored value.
 */
#include "SG/deform/DelayedTransform.h"

#include "SG/core/Node.h"
#include "SG/core/TransformController.h"

namespace SG {

DelayedTransform::DelayedTransform(const Node& node)
    : rotation_{nullptr, node.getRotation()},
      pivotPoint_{nullptr, node.getPivotPoint()},
      position_{nullptr, node.getPosition()}
{
    if (const Core::Ref<TransformController>& controller = node.getTransformController()) {
        rotation_.variable = controller->findVariable("Rotation");
        pivotPoint_.variable = controller->findVariable("PivotPoint");
        position_.variable = controller->findVariable("Position");
    }
}

} // namespace SG

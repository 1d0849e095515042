/*
 * Culls a tree walk against the renderer's frustum and stamps each surviving node with its
 * distance from the eye, the depth that DrawOrder later sorts by.
 */
#include "SG/scene/CameraCollector.h"

#include "Rend/Renderer.h"
#include "SG/core/Node.h"

namespace SG {

CameraCollector::CameraCollector(const Math::Vector3& eye) : eye_(eye) {}

CameraCollector::~CameraCollector() = default;

int CameraCollector::visit(const Core::Ref<Node>& node)
{
    if (!node->isDrawable() || !Rend::currentRenderer ||
        !node->getWorldBounds().isVisible(Rend::currentRenderer->getFrustum()))
        return kDescend;
    node->setDepth(eye_.distance(node->getWorldPosition()));
    return kCollect | kDescend;
}

} // namespace SG

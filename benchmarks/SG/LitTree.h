// LitTree: UpdateScene's tree made into something a scene draws: 100 drawable leaves that
// draw nothing, a number of point lights hung below some of them, and a camera that sees
// every leaf. Shared by the scene-frame benchmarks.
#pragma once

#include "UpdateScene.h"

#include "SG/camera/PerspectiveCamera.h"
#include "SG/light/PointLight.h"

#include <algorithm>
#include <vector>

namespace LitTree {

constexpr int kFirstLeaf = (UpdateScene::kNodes - 2) / UpdateScene::kFanOut + 1; // no child below it
constexpr int kDrawable = 100;

inline std::vector<int> drawableLeaves()
{
    std::vector<int> leaves;
    for (int i = kFirstLeaf; int(leaves.size()) < kDrawable; i += 7)
        leaves.push_back(i);
    return leaves;
}

// Makes the leaves drawable, adds the lights (at most 10) and returns the camera, a child
// of the root looking down −Z at the middle of the leaves from far enough for all of them.
inline Core::Ref<SG::PerspectiveCamera> light(const UpdateScene::Scene& tree, int lights)
{
    const std::vector<int> leaves = drawableLeaves();
    for (int i : leaves)
        tree.nodes[i]->setDrawable(true); // a plain node draws nothing
    for (int k = 0; k < lights; ++k) {
        Core::Ref<SG::PointLight> light(new SG::PointLight);
        light->setPosition({0, 0.5f, 0});
        tree.nodes[leaves[k * 11] + 1]->addChild(light);
    }
    tree.nodes[0]->updateTree(0);
    Math::Vector3 low = tree.nodes[leaves[0]]->getWorldPosition(), high = low;
    for (int i : leaves) {
        const Math::Vector3 p = tree.nodes[i]->getWorldPosition();
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    const float extent = std::max(high.x - low.x, high.y - low.y) + 10;
    Core::Ref<SG::PerspectiveCamera> camera(new SG::PerspectiveCamera);
    camera->setPosition({(low.x + high.x) / 2, (low.y + high.y) / 2, high.z + extent * 1.5f});
    camera->setFieldOfView(60);
    camera->setRange(1, extent * 4);
    tree.nodes[0]->addChild(camera);
    return camera;
}

} // namespace LitTree

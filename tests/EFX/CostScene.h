// CostScene: scenes of the library whose frame cost a test sets, each one node that reports
// the given cost and does nothing. For tests of what a track adds up, whatever the scene
// nodes themselves count.
#pragma once

#include "Core/budget/FrameCost.h"
#include "SG/core/Node.h"
#include "SG/scene/Scene.h"
#include "SG/scene/SceneLibrary.h"

#include <string>

namespace CostScene {

struct CostNode : SG::Node {
    Core::FrameCost cost;
    Core::FrameCost frameCost() const override { return cost; }
};

// Adds a scene of that name to the library, costing `cost` a frame.
inline void add(const std::string& name, const Core::FrameCost& cost)
{
    Core::Ref<CostNode> root(new CostNode);
    root->cost = cost;
    Core::Ref<SG::Scene> scene(new SG::Scene);
    scene->setName(name);
    scene->setRoot(root);
    SG::SceneLibrary::instance().add(scene);
}

inline Core::FrameCost triangles(double count)
{
    Core::FrameCost cost;
    cost.triangles = count;
    return cost;
}

} // namespace CostScene

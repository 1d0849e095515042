// Joint chains for the inverse-kinematics tests, benchmark and fuzz seeds: a root holding
// the IK controller first, then the chain of bones, then the goal node. Plain nodes are
// groups, so a whole chain can be written. Every bone but the tip
// carries a joint that turns about z (limits +-10, damping 1); the goal has weight 1 and
// the tip as its effector.
#pragma once

#include "Core/Ref.h"
#include "Math/Vector3.h"
#include "SG/core/Group.h"
#include "SG/ik/IKController.h"
#include "SG/ik/IKGoal.h"
#include "SG/ik/IKJoint.h"

#include <cmath>
#include <string>
#include <vector>

namespace IKChains {

inline Core::Ref<SG::Node> sceneNode(const std::string& name, const Math::Vector3& position = {})
{
    Core::Ref<SG::Node> node(new SG::Group);
    node->setName(name);
    node->setPosition(position);
    return node;
}

// A joint with every axis disabled, limits +-10 and damping 1 on all of them.
inline Core::Ref<SG::IKJoint> joint(const std::string& name)
{
    Core::Ref<SG::IKJoint> j(new SG::IKJoint);
    j->setName(name);
    for (SG::IKJoint::Axes* axes : {&j->translation(), &j->rotation()}) {
        axes->min = {-10, -10, -10};
        axes->max = {10, 10, 10};
        axes->damping = {1, 1, 1};
    }
    return j;
}

struct Chain {
    Core::Ref<SG::Node> root;
    Core::Ref<SG::IKController> ik;
    std::vector<Core::Ref<SG::Node>> bones; // bones.back() is the tip
    std::vector<Core::Ref<SG::IKJoint>> joints;
    Core::Ref<SG::IKGoal> goal;

    const Core::Ref<SG::Node>& tip() const { return bones.back(); }
    SG::Node& bone(size_t i) const { return *bones[i]; }
    float error() const { return tip()->getWorldPosition().distance(goal->getWorldPosition()); }
    void moveGoal(const Math::Vector3& target) const { goal->setPosition(target); }
};

// offsets[0] places the first bone in the root, each later one in the bone before.
inline Chain chain(const std::vector<Math::Vector3>& offsets, const Math::Vector3& target, bool jointOnTip = false)
{
    Chain c;
    c.root = sceneNode("root");
    c.ik = new SG::IKController;
    c.ik->setName("ik");
    c.root->addChild(c.ik);
    Core::Ref<SG::Node> parent = c.root;
    for (size_t i = 0; i < offsets.size(); ++i) {
        const bool tip = i + 1 == offsets.size();
        Core::Ref<SG::Node> bone = sceneNode(tip ? "tip" : "b" + std::to_string(i), offsets[i]);
        parent->addChild(bone);
        c.bones.push_back(bone);
        if (!tip || jointOnTip) {
            Core::Ref<SG::IKJoint> j = joint("j" + std::to_string(i));
            j->setRotateEnabled(2, true);
            bone->addChild(j);
            c.joints.push_back(j);
            c.ik->addJoint(j.get());
        }
        parent = bone;
    }
    c.goal = new SG::IKGoal;
    c.goal->setName("goal");
    c.goal->setPosition(target);
    c.goal->setWeight(1);
    c.goal->setEffector(c.tip().get());
    c.root->addChild(c.goal);
    c.ik->addGoal(c.goal.get());
    return c;
}

// Two bones of length 1: b0 at the origin, b1 at (1, 0, 0), the tip at (0.8, 0.6, 0) in b1.
inline Chain planar(const Math::Vector3& target, bool jointOnTip = false)
{
    return chain({{0, 0, 0}, {1, 0, 0}, {0.8f, 0.6f, 0}}, target, jointOnTip);
}

// Ten bones of 0.3, each turned 0.1 rad further than the one before: a gentle arc of
// length 3 from the origin.
inline Chain tenBones(const Math::Vector3& target)
{
    std::vector<Math::Vector3> offsets{{0, 0, 0}};
    for (int i = 0; i < 10; ++i)
        offsets.emplace_back(0.3f * std::cos(0.1f * i), 0.3f * std::sin(0.1f * i), 0);
    Chain c = chain(offsets, target);
    c.ik->setOrder(0);
    return c;
}

} // namespace IKChains

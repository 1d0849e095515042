// AnimationBudgetScenes: scenes made in code that grow by one unit of the animation's work
// at a time (a deformer on one model, a goal of a joint solve, a light of a per-pixel-lit
// scene, an operator of a particle system, a clone of a particle system), and the largest
// count the frame budget lets
// through. Shared by the frame budget's tests, fuzz seeds and benchmark.
#pragma once

#include "SG/support/DeformFixtures.h"
#include "SG/support/IKChains.h"
#include "SG/support/ParticleFixtures.h"

#include "Core/budget/FrameBudget.h"
#include "Core/Ref.h"
#include "SG/geometry/Clone.h"
#include "SG/light/PointLight.h"
#include "SG/particles/operators/RadialForce.h"
#include "SG/scene/Scene.h"
#include "SG/scene/ScenePPL.h"

#include <functional>
#include <stdexcept>
#include <string>

namespace AnimationBudget {

using Make = std::function<Core::Ref<SG::Scene>(int count)>;

inline Core::Ref<SG::Scene> sceneOf(const std::string& name, const Core::Ref<SG::Node>& root,
                                    bool perPixelLit = false)
{
    Core::Ref<SG::Scene> scene(perPixelLit ? new SG::ScenePPL : new SG::Scene);
    scene->setName(name);
    scene->setRoot(root);
    return scene;
}

// A model of the mesh carrying `count` deformers of the class, each set to twist it a
// little (a scene read back finds the mesh in the mesh library by its name).
inline Core::Ref<SG::Scene> deformedModel(const Core::Ref<SG::Mesh>& mesh, const char* deformerClass, int count)
{
    Core::Ref<SG::Model> model = SGTest::modelWith(mesh, {});
    model->setName("model");
    for (int i = 0; i < count; ++i) {
        Core::Ref<SG::Controller> deformer = SGTest::makeController(deformerClass);
        if (deformer->findVariable("Angle"))
            SGTest::setFloat(*deformer, "Angle", 0.01f);
        model->addController(deformer);
    }
    Core::Ref<SG::Node> root = IKChains::sceneNode("root");
    root->addChild(model);
    return sceneOf("deformed", root);
}

// A chain of the most joints a solve takes, each turning and sliding on every axis, and
// `count` goals, each with the tip as its effector.
inline Core::Ref<SG::Scene> jointSolve(int count)
{
    std::vector<Math::Vector3> offsets(SG::IKController::kMaxJoints + 1, Math::Vector3(0.1f, 0.02f, 0));
    IKChains::Chain c = IKChains::chain(offsets, {1, 1, 0});
    for (SG::IKJoint* joint : c.ik->getJoints())
        for (int axis = 0; axis < 3; ++axis) {
            joint->setTranslateEnabled(axis, true);
            joint->setRotateEnabled(axis, true);
        }
    c.ik->removeGoal(c.goal.get());
    for (int i = 0; i < count; ++i) {
        Core::Ref<SG::IKGoal> goal(new SG::IKGoal);
        goal->setName("goal " + std::to_string(i));
        goal->setPosition({1 - 0.01f * float(i), 1, 0});
        goal->setWeight(1);
        goal->setEffector(c.tip().get());
        c.root->addChild(goal);
        c.ik->addGoal(goal.get());
    }
    return sceneOf("reaching", c.root);
}

// `count` point lights in a per-pixel-lit scene: every pass draws every light.
inline Core::Ref<SG::Scene> litScene(int count)
{
    Core::Ref<SG::Node> root = IKChains::sceneNode("root");
    for (int i = 0; i < count; ++i) {
        Core::Ref<SG::PointLight> light(new SG::PointLight);
        light->setName("light " + std::to_string(i));
        root->addChild(light);
    }
    return sceneOf("lit", root, true);
}

// A particle system with an emitter that fills the particle budget, and `count` radial forces.
inline Core::Ref<SG::Scene> particleOperators(int count)
{
    // A system keeps kMaxListEntries operators: `count` of them take as many systems as
    // that needs, all fed by one emitter.
    Core::Ref<SG::Node> root = IKChains::sceneNode("root");
    auto emitter = SGFixtures::namedNode<SG::BubbleEmitter>("bubbles");
    SGFixtures::fillThePool(*emitter);
    root->addChild(emitter);
    Core::Ref<SG::Particles> system;
    for (int i = 0; i < count; ++i) {
        if (i % SG::Particles::kMaxListEntries == 0) {
            system = SGFixtures::namedNode<SG::Particles>("system " + std::to_string(i));
            system->addEmitter(emitter);
            root->addChild(system);
        }
        auto force = SGFixtures::namedNode<SG::RadialForce>("force " + std::to_string(i));
        root->addChild(force);
        system->addOperator(force);
    }
    return sceneOf("sparks", root);
}

// A particle system whose emitter fills the particle budget, drawn again by `count`
// clones: each draw sorts the whole budget.
inline Core::Ref<SG::Scene> clonedParticles(int count)
{
    Core::Ref<SG::Node> root = IKChains::sceneNode("root");
    auto emitter = SGFixtures::namedNode<SG::BubbleEmitter>("bubbles");
    SGFixtures::fillThePool(*emitter);
    root->addChild(emitter);
    auto system = SGFixtures::namedNode<SG::Particles>("system");
    system->addEmitter(emitter);
    root->addChild(system);
    for (int i = 0; i < count; ++i) {
        auto clone = SGFixtures::namedNode<SG::Clone>("copy " + std::to_string(i));
        clone->setTargetName("system");
        root->addChild(clone);
    }
    root->resolveTree(Core::Ref<Core::Node>(root.get()));
    return sceneOf("cloned sparks", root);
}

inline bool withinBudget(const SG::Scene& scene)
{
    try {
        Core::FrameBudget::check(scene.frameCost(), scene.getName());
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

// The largest count whose scene is within the budget: the scene of one more is over it.
// Throws when even one unit is over, or no count below 2^24 is.
inline int largestWithinBudget(const Make& make)
{
    if (!withinBudget(*make(1)))
        throw std::logic_error("one unit is over the budget");
    int within = 1, over = 2;
    while (withinBudget(*make(over))) {
        within = over;
        over *= 2;
        if (over > (1 << 24))
            throw std::logic_error("no count is over the budget");
    }
    while (over - within > 1) {
        const int middle = within + (over - within) / 2;
        (withinBudget(*make(middle)) ? within : over) = middle;
    }
    return within;
}

} // namespace AnimationBudget

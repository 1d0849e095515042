// Particle content a demo maker writes often, made in code: sparks beside a lit model
// under three point lights, a fire and its clones, smoke, sparks and mesh particles in one
// scene, a fountain, rain. Each scene has a camera eight units back, keyed at 0; the meshes
// it names are put in the mesh library by addMeshes. Shared by the tests that play them and
// the frame budget's benchmark.
#pragma once

#include "SG/support/GeometryFixtures.h"
#include "SG/support/ParticleFixtures.h"

#include "Core/Ref.h"
#include "SG/camera/PerspectiveCamera.h"
#include "SG/core/Group.h"
#include "SG/geometry/Clone.h"
#include "SG/light/PointLight.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/mesh/Model.h"
#include "SG/particles/emitters/FireEmitter.h"
#include "SG/particles/emitters/RainEmitter.h"
#include "SG/particles/emitters/SmokeEmitter.h"
#include "SG/particles/emitters/SphereEmitter.h"
#include "SG/particles/operators/Force.h"
#include "SG/particles/operators/ForceToVelocity.h"
#include "SG/scene/Scene.h"
#include "SG/scene/ScenePPL.h"

#include <functional>
#include <string>
#include <vector>

namespace ParticleContent {

using Core::Ref;

inline constexpr const char* kPebble = "pebble.msh"; // a small cube
inline constexpr const char* kBlock = "block.msh";

// An emitter of `rate` particles a second, each living `lifeSec` and fading over it.
template <class Emitter>
Ref<Emitter> stream(const std::string& name, float rate, float lifeSec, Math::Vector3 position = {})
{
    Ref<Emitter> emitter = SGFixtures::namedNode<Emitter>(name);
    SGFixtures::setSteady(*emitter, rate, lifeSec, SG::ParticleEmitterProps::kRecycle);
    SG::ParticleEmitterProps& props = emitter->getProps();
    props.lifeDecay = 1 / lifeSec;
    props.size = {0.1f, 0.05f};
    props.sizeChange = 0;
    props.speed = {2, 1};
    props.turbulence = 0.5f;
    props.wind = {0, 1, 0};
    emitter->setPosition(position);
    return emitter;
}

// A system of the emitter, named `name`, with its operators; drawn with `mesh` when given.
inline Ref<SG::Group> systemOf(const std::string& name, const Ref<SG::ParticleEmitter>& emitter,
                               const std::vector<Ref<SG::ParticleOperator>>& operators = {}, const char* mesh = nullptr)
{
    Ref<SG::Group> group = SGFixtures::namedNode<SG::Group>(name + " group");
    group->addChild(emitter);
    auto system = SGFixtures::namedNode<SG::Particles>(name);
    system->addEmitter(emitter);
    for (const Ref<SG::ParticleOperator>& op : operators) {
        group->addChild(op);
        system->addOperator(op);
    }
    if (mesh)
        system->setMesh(SG::MeshLibrary::instance().find(mesh));
    group->addChild(system);
    return group;
}

// A pull along the operator node's Z axis, then the forces turned into velocity.
inline std::vector<Ref<SG::ParticleOperator>> falling(const std::string& name)
{
    auto gravity = SGFixtures::namedNode<SG::Force>(name + " gravity");
    gravity->strength = -2;
    return {gravity, SGFixtures::namedNode<SG::ForceToVelocity>(name + " velocity")};
}

inline void addClones(SG::Node& root, const std::string& target, int clones)
{
    for (int i = 0; i < clones; ++i) {
        Ref<SG::Clone> clone = GeometryFixtures::clone(target + " copy " + std::to_string(i), target);
        clone->setPosition({float(i + 1) * 1.5f, 0, 0});
        root.addChild(clone);
    }
}

// The scene named `name` of the content, with a camera eight units back, resolved.
inline Ref<SG::Scene> sceneOf(const std::string& name, const Ref<SG::Group>& root, bool perPixelLit = false)
{
    auto eye = SGFixtures::namedNode<SG::PerspectiveCamera>("eye");
    eye->setPosition({0, 1, 8});
    eye->setFieldOfView(60);
    eye->setRange(0.1f, 100);
    root->addChild(eye);
    root->resolveTree(Core::Ref<Core::Node>(root.get()));
    Ref<SG::Scene> scene(perPixelLit ? new SG::ScenePPL : new SG::Scene);
    scene->setName(name);
    scene->setRoot(root);
    scene->addCameraKey(0, eye);
    return scene;
}

inline Ref<SG::Scene> sparksUnderThreeLights()
{
    Ref<SG::Group> root = SGFixtures::namedNode<SG::Group>("root");
    auto block = SGFixtures::namedNode<SG::Model>("block");
    block->setMesh(SG::MeshLibrary::instance().find(kBlock));
    root->addChild(block);
    for (int i = 0; i < 3; ++i)
        root->addChild(SGFixtures::namedNode<SG::PointLight>("lamp " + std::to_string(i)));
    root->addChild(systemOf("sparks", stream<SG::SphereEmitter>("spark emitter", 100, 1.5f), falling("sparks")));
    return sceneOf("lit sparks", root, true);
}

inline Ref<SG::Scene> fireWithClones(int clones)
{
    Ref<SG::Group> root = SGFixtures::namedNode<SG::Group>("root");
    root->addChild(systemOf("fire", stream<SG::FireEmitter>("fire emitter", 200, 1)));
    addClones(*root, "fire", clones);
    return sceneOf("fires", root);
}

inline Ref<SG::Scene> smokeSparksAndPebbles()
{
    Ref<SG::Group> root = SGFixtures::namedNode<SG::Group>("root");
    root->addChild(systemOf("smoke", stream<SG::SmokeEmitter>("smoke emitter", 50, 4)));
    root->addChild(systemOf("sparks", stream<SG::SphereEmitter>("spark emitter", 100, 1.5f), falling("sparks")));
    root->addChild(systemOf("pebbles", stream<SG::SphereEmitter>("pebble emitter", 20, 3), falling("pebbles"), kPebble));
    return sceneOf("smoke sparks pebbles", root);
}

inline Ref<SG::Scene> fountain()
{
    Ref<SG::Group> root = SGFixtures::namedNode<SG::Group>("root");
    Ref<SG::SphereEmitter> jet = stream<SG::SphereEmitter>("jet", 300, 2);
    jet->getProps().speed = {5, 1};
    root->addChild(systemOf("fountain", jet, falling("fountain")));
    return sceneOf("fountain", root);
}

inline Ref<SG::Scene> rain()
{
    Ref<SG::Group> root = SGFixtures::namedNode<SG::Group>("root");
    Ref<SG::RainEmitter> clouds = stream<SG::RainEmitter>("clouds", 1000, 1.5f, {-5, 0, -5});
    SG::ParticleEmitterProps& props = clouds->getProps();
    props.size = {10, 0}; // the spread
    props.speed = {-5, 0};
    props.upper = 5;
    props.lower = -5;
    root->addChild(systemOf("rain", clouds));
    return sceneOf("rain", root);
}

// The meshes the scenes name.
inline void addMeshes()
{
    for (const Ref<SG::Mesh>& mesh : {GeometryFixtures::cube(kPebble, 0.05f), GeometryFixtures::cube(kBlock, 1)})
        SG::MeshLibrary::instance().add(mesh);
}

struct Content {
    const char* name;
    std::function<Ref<SG::Scene>()> make;
    int effects; // 0: the scene drawn by itself; more: drawn by as many scene effects
};

inline const Content kContent[] = {
    {"SparksBesideALitModelUnderThreePointLights", sparksUnderThreeLights, 0},
    {"FireWithTwoClones", [] { return fireWithClones(2); }, 0},
    {"FireWithThreeClones", [] { return fireWithClones(3); }, 0},
    {"SmokeSparksAndMeshParticles", smokeSparksAndPebbles, 0},
    {"RainOfAThousandASecond", rain, 0},
    {"ParticleSceneDrawnByThreeSceneEffects", smokeSparksAndPebbles, 3},
    {"FountainDrawnByTwoSceneEffects", fountain, 2},
};

} // namespace ParticleContent

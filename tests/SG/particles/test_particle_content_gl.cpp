// Particle content a demo maker writes often, as a show plays it: each scene is written and
// read back (so its frame cost passes the budget where the show loads it), its systems
// are stepped for two seconds so that they hold what they will, and its frame is then
// drawn without a cut. A scene drawn by several scene effects loads as their track and is
// drawn by each of them.
#include "SG/support/PPLPrograms.h"
#include "SG/support/ParticleFixtures.h"
#include "SG/support/SphereMesh.h"
#include "SG/support/StreamFixtures.h"
#include "SG/support/FrameRenderer.h"

#include "Core/budget/FrameBudget.h"
#include "Core/stream/ClassRegistry.h"
#include "Core/variables/StringVariable.h"
#include "EFX/EFXRegistration.h"
#include "EFX/scene/SceneEffect.h"
#include "EFX/track/Sequence.h"
#include "EFX/track/TrackBudget.h"
#include "Math/MathRegistration.h"
#include "Rend/GLTest.h"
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
#include "SG/scene/CameraCollector.h"
#include "SG/scene/SceneLibrary.h"
#include "SG/scene/ScenePPL.h"
#include "SG/SGRegistration.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using Core::Ref;

constexpr const char* kPebble = "pebble.msh"; // 64 triangles
constexpr const char* kBall = "ball.msh"; // about 4,000 triangles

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
Ref<SG::Group> systemOf(const std::string& name, const Ref<SG::ParticleEmitter>& emitter,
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
std::vector<Ref<SG::ParticleOperator>> falling(const std::string& name)
{
    auto gravity = SGFixtures::namedNode<SG::Force>(name + " gravity");
    gravity->strength = -2;
    return {gravity, SGFixtures::namedNode<SG::ForceToVelocity>(name + " velocity")};
}

void addClones(SG::Node& root, const std::string& target, int clones)
{
    for (int i = 0; i < clones; ++i) {
        auto clone = SGFixtures::namedNode<SG::Clone>(target + " copy " + std::to_string(i));
        clone->setTargetName(target);
        clone->setPosition({float(i + 1) * 1.5f, 0, 0});
        root.addChild(clone);
    }
}

// The scene named `name` of the content, with a camera eight units back, resolved.
Ref<SG::Scene> sceneOf(const std::string& name, const Ref<SG::Group>& root, bool perPixelLit = false)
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

Ref<SG::Scene> sparksUnderThreeLights()
{
    Ref<SG::Group> root = SGFixtures::namedNode<SG::Group>("root");
    auto ball = SGFixtures::namedNode<SG::Model>("ball");
    ball->setMesh(SG::MeshLibrary::instance().find(kBall));
    root->addChild(ball);
    for (int i = 0; i < 3; ++i)
        root->addChild(SGFixtures::namedNode<SG::PointLight>("lamp " + std::to_string(i)));
    root->addChild(systemOf("sparks", stream<SG::SphereEmitter>("spark emitter", 100, 1.5f), falling("sparks")));
    return sceneOf("lit sparks", root, true);
}

Ref<SG::Scene> fireWithClones(int clones)
{
    Ref<SG::Group> root = SGFixtures::namedNode<SG::Group>("root");
    root->addChild(systemOf("fire", stream<SG::FireEmitter>("fire emitter", 200, 1)));
    addClones(*root, "fire", clones);
    return sceneOf("fires", root);
}

Ref<SG::Scene> smokeSparksAndPebbles()
{
    Ref<SG::Group> root = SGFixtures::namedNode<SG::Group>("root");
    root->addChild(systemOf("smoke", stream<SG::SmokeEmitter>("smoke emitter", 50, 4)));
    root->addChild(systemOf("sparks", stream<SG::SphereEmitter>("spark emitter", 100, 1.5f), falling("sparks")));
    root->addChild(systemOf("pebbles", stream<SG::SphereEmitter>("pebble emitter", 20, 3), falling("pebbles"), kPebble));
    return sceneOf("smoke sparks pebbles", root);
}

Ref<SG::Scene> fountain()
{
    Ref<SG::Group> root = SGFixtures::namedNode<SG::Group>("root");
    Ref<SG::SphereEmitter> jet = stream<SG::SphereEmitter>("jet", 300, 2);
    jet->getProps().speed = {5, 1};
    root->addChild(systemOf("fountain", jet, falling("fountain")));
    return sceneOf("fountain", root);
}

Ref<SG::Scene> rain()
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

struct Content {
    const char* name;
    std::function<Ref<SG::Scene>()> make;
    int effects; // 0: the scene drawn by itself; more: drawn by as many scene effects
};

const Content kContent[] = {
    {"SparksBesideALitBallUnderThreePointLights", sparksUnderThreeLights, 0},
    {"FireWithTwoClones", [] { return fireWithClones(2); }, 0},
    {"FireWithThreeClones", [] { return fireWithClones(3); }, 0},
    {"SmokeSparksAndMeshParticles", smokeSparksAndPebbles, 0},
    {"RainOfAThousandASecond", rain, 0},
    {"ParticleSceneDrawnByThreeSceneEffects", smokeSparksAndPebbles, 3},
    {"FountainDrawnByTwoSceneEffects", fountain, 2},
};

class ParticleContent : public RendTest::GLTest, public testing::WithParamInterface<Content> {
protected:
    void SetUp() override
    {
        RendTest::GLTest::SetUp();
        Core::ClassRegistry::destroyInstance();
        Core::ClassRegistry::instance().registerCoreClasses();
        Math::registerClasses();
        SG::registerClasses();
        EFX::registerClasses();
        renderer().applyDefaultStates();
        programs = std::make_unique<SGFixtures::PPLPrograms>(renderer());
        Ref<SG::Mesh> pebble = SGTest::makeSphere(8, 5, 0.1f);
        pebble->setName(kPebble);
        Ref<SG::Mesh> ball = SGTest::makeSphere(64, 33, 1);
        ball->setName(kBall);
        for (const Ref<SG::Mesh>& mesh : {pebble, ball}) {
            mesh->buildBatches();
            SG::MeshLibrary::instance().add(mesh);
        }
    }
    void TearDown() override
    {
        programs.reset();
        renderer().resetStateMask();
        SG::SceneLibrary::destroyInstance();
        SG::MeshLibrary::destroyInstance();
        renderer().setCamera(nullptr);
        renderer().removeAllLights();
        renderer().resetViewport();
        Core::ClassRegistry::destroyInstance();
    }

    // Two seconds of updates at 30 a second, stepped by a renderer of that frame time.
    static void stepTwoSeconds(SG::Scene& scene)
    {
        Rend::Renderer* const drawing = Rend::currentRenderer;
        {
            SGFixtures::FrameRenderer stepper(1.0 / 30);
            Rend::currentRenderer = &stepper;
            for (int frame = 1; frame <= 60; ++frame)
                scene.update(float(frame) / 30);
        }
        Rend::currentRenderer = drawing;
    }

    std::unique_ptr<SGFixtures::PPLPrograms> programs;
};

TEST_P(ParticleContent, LoadsAndItsFrameIsDrawnWithoutACut)
{
    const Content& content = GetParam();
    Ref<SG::Scene> scene;
    ASSERT_NO_THROW(scene = SGFixtures::readFrame<SG::Scene>(SGFixtures::frameOf(content.make())));
    stepTwoSeconds(*scene);

    renderer().resetStatistics();
    if (content.effects == 0) {
        SG::CameraCollector collector(Math::Vector3{0, 1, 8});
        scene->render(&collector, &renderer(), false);
    } else {
        SG::SceneLibrary::instance().add(scene);
        Ref<EFX::Sequence> track = SGFixtures::namedNode<EFX::Sequence>("track");
        track->setTimeInterval(EFX::TimeInterval(0, 10));
        std::vector<Ref<EFX::SceneEffect>> effects;
        for (int i = 0; i < content.effects; ++i) {
            Ref<EFX::SceneEffect> effect = SGFixtures::namedNode<EFX::SceneEffect>("view " + std::to_string(i));
            effect->setTimeInterval(EFX::TimeInterval(0, 10));
            Core::refCast<Core::StringVariable>(effect->findVariable("Scene"))->setValue(scene->getName());
            track->addChild(effect);
            effects.push_back(effect);
        }
        ASSERT_NO_THROW(EFX::TrackBudget::initWithinMemory(*track));
        ASSERT_NO_THROW(EFX::TrackBudget::check(*track));
        for (const Ref<EFX::SceneEffect>& effect : effects)
            effect->render(&renderer(), 2);
    }
    EXPECT_FALSE(renderer().isFrameCut());
    EXPECT_GT(renderer().getStatistics().particles, 0);
    EXPECT_EQ(glError(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Rows, ParticleContent, testing::ValuesIn(kContent),
                         [](const testing::TestParamInfo<Content>& info) { return std::string(info.param.name); });

} // namespace

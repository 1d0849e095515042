// Ordinary content the frame budget lets through, read back as a show loads it: a terrain
// from a large height map, eight particle systems of eight operators, 100 particles drawn
// with a 2,000-triangle mesh, a per-pixel-lit scene of 300,000 triangles under 8 lights.
// And the particle systems of a scene counted together: the shared budget once, the mesh
// copies at most their share, each clone's draw again until the budget refuses it.
#include "SG/support/AnimationBudgetScenes.h"
#include "SG/support/LibraryFixture.h"
#include "SG/support/MeshFixtures.h"
#include "SG/support/ParticleFixtures.h"
#include "SG/support/SphereMesh.h"
#include "SG/support/StreamFixtures.h"
#include "SG/support/TerrainFixtures.h"

#include "Core/budget/FrameBudget.h"
#include "Img/ImageLibrary.h"
#include "Rend/programs/ShaderLibrary.h"
#include "SG/core/Group.h"
#include "SG/geometry/Clone.h"
#include "SG/light/PointLight.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/mesh/Model.h"
#include "SG/particles/ParticleBudget.h"
#include "SG/particles/ParticleSceneCost.h"
#include "SG/particles/Particles.h"
#include "SG/particles/emitters/SphereEmitter.h"
#include "SG/particles/operators/RadialForce.h"
#include "SG/scene/Scene.h"
#include "SG/scene/ScenePPL.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

using Core::FrameBudget;
using Core::FrameCost;
using Core::Ref;

constexpr const char* kGround = "ground";
constexpr const char* kBall = "ball.msh"; // 2,000 triangles
constexpr const char* kGlobe = "globe.msh"; // 10,000 triangles

Ref<SG::Scene> sceneOf(const std::string& name, const Ref<SG::Node>& content, bool perPixelLit = false)
{
    Ref<SG::Group> root(new SG::Group);
    root->setName("root");
    root->addChild(content);
    root->resolveTree(Core::Ref<Core::Node>(root.get()));
    return AnimationBudget::sceneOf(name, root, perPixelLit);
}

Ref<SG::Node> terrainOf(int32_t width, int32_t patchSize)
{
    Ref<SG::Terrain> terrain = TerrainFixtures::terrainOf(
        Core::refCast<Img::Image2D>(Img::ImageLibrary::instance().findImage("hills" + std::to_string(width))), patchSize);
    terrain->setName("terrain");
    terrain->setShader(Rend::ShaderLibrary::instance().findShader(kGround));
    return terrain;
}

// `count` systems of `operators` radial forces each, each system with its own emitter: 300
// particles a second living a second, or as many as fill the particle budget.
Ref<SG::Node> systems(int count, int operators, bool fillThePool = false)
{
    Ref<SG::Group> group(new SG::Group);
    group->setName("systems");
    for (int s = 0; s < count; ++s) {
        const std::string n = std::to_string(s);
        auto emitter = SGFixtures::namedNode<SG::SphereEmitter>("emitter " + n);
        SGFixtures::setSteady(*emitter, 300, 1, SG::ParticleEmitterProps::kRecycle);
        if (fillThePool)
            SGFixtures::fillThePool(*emitter);
        group->addChild(emitter);
        auto system = SGFixtures::namedNode<SG::Particles>("system " + n);
        system->addEmitter(emitter);
        for (int o = 0; o < operators; ++o) {
            auto force = SGFixtures::namedNode<SG::RadialForce>("force " + n + " " + std::to_string(o));
            group->addChild(force);
            system->addOperator(force);
        }
        group->addChild(system);
    }
    return group;
}

Ref<SG::Node> meshParticles(const char* mesh, int count)
{
    auto system = SGFixtures::namedNode<SG::Particles>("balls");
    system->setMesh(SG::MeshLibrary::instance().find(mesh));
    auto emitter = SGFixtures::namedNode<SG::SphereEmitter>("thrower");
    SGFixtures::setSteady(*emitter, float(count), 1, SG::ParticleEmitterProps::kRecycle);
    system->addEmitter(emitter);
    Ref<SG::Group> group(new SG::Group);
    group->setName("throw");
    group->addChild(emitter);
    group->addChild(system);
    return group;
}

Ref<SG::Node> litModels(int models, int pointLights)
{
    Ref<SG::Group> group(new SG::Group);
    group->setName("lit");
    for (int i = 0; i < models; ++i) {
        auto model = SGFixtures::namedNode<SG::Model>("globe " + std::to_string(i));
        model->setMesh(SG::MeshLibrary::instance().find(kGlobe));
        group->addChild(model);
    }
    for (int i = 0; i < pointLights; ++i)
        group->addChild(SGFixtures::namedNode<SG::PointLight>("lamp " + std::to_string(i)));
    return group;
}

class OrdinaryContent : public SGTest::LibraryFixture {
protected:
    void SetUp() override
    {
        SGTest::LibraryFixture::SetUp();
        Rend::ShaderLibrary::instance().addShader(Ref<Rend::Shader>(new Rend::Shader(kGround)));
        for (int32_t width : {1024, 1025}) {
            Ref<Img::Image2D> hills = TerrainFixtures::hillsImage(width);
            hills->setName("hills" + std::to_string(width));
            Img::ImageLibrary::instance().addImage(hills);
        }
        Ref<SG::Mesh> ball = SGTest::makeSphere(40, 26, 1), globe = SGTest::makeSphere(100, 51, 1);
        ball->setName(kBall);
        globe->setName(kGlobe);
        SG::MeshLibrary::instance().add(ball);
        SG::MeshLibrary::instance().add(globe);
    }
    void TearDown() override
    {
        Img::ImageLibrary::destroyInstance();
        SGTest::LibraryFixture::TearDown();
    }

    static Ref<SG::Scene> readBack(const Ref<SG::Scene>& scene)
    {
        return SGFixtures::readFrame<SG::Scene>(SGFixtures::frameOf(scene));
    }
};

struct Ordinary {
    const char* name;
    std::function<Ref<SG::Scene>()> make;
};

class OrdinaryRow : public OrdinaryContent, public testing::WithParamInterface<Ordinary> {};

TEST_P(OrdinaryRow, LoadsWithinTheBudget)
{
    const Ref<SG::Scene> made = GetParam().make();
    Ref<SG::Scene> read;
    ASSERT_NO_THROW(read = readBack(made));
    const FrameCost cost = read->frameCost();
    EXPECT_LE(cost.triangles, FrameBudget::triangles());
    EXPECT_LE(cost.draws, FrameBudget::draws());
    EXPECT_LE(cost.updates, FrameBudget::updates());
    EXPECT_LE(cost.fill, FrameBudget::fill());
}

const Ordinary kOrdinary[] = {
    {"TerrainOf1024", [] { return sceneOf("terrain", terrainOf(1024, 9)); }},
    {"TerrainOf1025", [] { return sceneOf("terrain", terrainOf(1025, 17)); }},
    {"EightSystemsOfEightOperators", [] { return sceneOf("systems", systems(8, 8)); }},
    {"HundredParticlesOfA2000TriangleMesh", [] { return sceneOf("balls", meshParticles(kBall, 100)); }},
    // 30 models of 10,000 triangles; 7 point lights and the scene's own make 8 passes.
    {"PerPixelLitScene", [] {
         Ref<SG::Node> content = litModels(30, 7);
         content->addChild(SGFixtures::namedNode<SG::PointLight>("sun"));
         return sceneOf("lit", content, true);
     }},
};

INSTANTIATE_TEST_SUITE_P(Rows, OrdinaryRow, testing::ValuesIn(kOrdinary),
                         [](const testing::TestParamInfo<Ordinary>& info) { return std::string(info.param.name); });

TEST_F(OrdinaryContent, TerrainCountsFarFewerTrianglesThanItsGrid)
{
    for (int32_t width : {1024, 1025}) {
        const FrameCost cost = sceneOf("terrain", terrainOf(width, 9))->frameCost();
        EXPECT_LT(cost.triangles, 2.0 * (width - 1) * (width - 1) / 10) << width;
    }
}

// Each system counts what it can hold: 300 a second for a second and a step, a step's
// worth brought to life. Systems that could each fill the budget hold it between them:
// eight of eight operators cost what one of eight does, but for the spawns each may make.
TEST_F(OrdinaryContent, SystemsShareOneParticleBudget)
{
    const FrameCost one = sceneOf("one", systems(1, 8))->frameCost();
    const FrameCost eight = sceneOf("eight", systems(8, 8))->frameCost();
    const double held = 300 * 1.25 + 1, born = 300 * 0.25 + 1;
    EXPECT_EQ(one.updates, held * (8 + 1 + 9 + 2) + born * SG::ParticleSceneCost::kSpawnUpdates);
    EXPECT_EQ(eight.updates, 8 * one.updates);
    EXPECT_EQ(eight.triangles, 8 * one.triangles) << "their quads";

    const FrameCost full = sceneOf("one", systems(1, 8, true))->frameCost();
    const FrameCost fullEight = sceneOf("eight", systems(8, 8, true))->frameCost();
    const double spawns = double(SG::Particles::kMaxSpawnPerFrame) * SG::ParticleSceneCost::kSpawnUpdates;
    EXPECT_EQ(fullEight.updates, full.updates + 7 * spawns);
    EXPECT_EQ(fullEight.triangles, full.triangles) << "the frame's quads";
    EXPECT_EQ(fullEight.draws, full.draws + 7) << "a flush each";
    EXPECT_EQ(full.updates, double(SG::ParticleBudget::kParticles) * (8 + 1 + 22) + spawns);
}

// However many systems draw a mesh, and however often they are drawn, their copies stop
// at the share the renderer draws in a frame; below it, each copy counts.
TEST_F(OrdinaryContent, MeshCopiesCountAtMostTheirShare)
{
    const double share = SG::Particles::kMeshCopyShare;
    const FrameCost hundred = sceneOf("ball", meshParticles(kBall, 100))->frameCost();
    EXPECT_EQ(hundred.triangles, (100 * 1.25 + 1) * 2000) << "a copy of each particle it holds";
    const FrameCost ball = sceneOf("ball", meshParticles(kBall, 4000))->frameCost();
    EXPECT_EQ(ball.triangles, share * FrameBudget::triangles());
    EXPECT_EQ(ball.draws, SG::Particles::kMeshCopyDrawShare * FrameBudget::draws()); // 4,096 copies would pass it

    Ref<SG::Mesh> cube = SGTest::makeCube();
    cube->setName("cube.msh");
    cube->buildBatches();
    SG::MeshLibrary::instance().add(cube);
    const auto diceWithClones = [](int clones) {
        Ref<SG::Node> dice = meshParticles("cube.msh", 4000); // a draw's most copies
        for (int i = 0; i < clones; ++i) {
            auto clone = SGFixtures::namedNode<SG::Clone>("more dice " + std::to_string(i));
            clone->setTargetName("balls");
            dice->addChild(clone);
        }
        return sceneOf("dice", dice)->frameCost();
    };
    const double copies = double(SG::Particles::kMaxMeshParticles);
    EXPECT_EQ(diceWithClones(0).triangles, 12 * copies);
    EXPECT_EQ(diceWithClones(1).triangles, 2 * 12 * copies) << "the clone draws them again";
    EXPECT_EQ(diceWithClones(9).triangles, share * FrameBudget::triangles());
    EXPECT_EQ(diceWithClones(9).draws, SG::Particles::kMeshCopyDrawShare * FrameBudget::draws());
}

// Each clone of a system sorts the whole budget again: a few clones pass the update budget.
TEST_F(OrdinaryContent, ClonesOfAParticleSystemAreRefusedPastTheBudget)
{
    const AnimationBudget::Make make = AnimationBudget::clonedParticles;
    const int within = AnimationBudget::largestWithinBudget(make);
    EXPECT_GE(within, 1);
    EXPECT_NO_THROW(readBack(make(within)));
    const Ref<SG::Scene> over = make(within + 1);
    const FrameCost cost = over->frameCost();
    EXPECT_EQ(cost.updates - make(within)->frameCost().updates, double(SG::ParticleBudget::kParticles) * 22);
    char expected[200];
    std::snprintf(expected, sizeof expected,
                  "scene \"cloned sparks\": a frame would make %.0f element updates, over the budget of %.0f",
                  cost.updates, FrameBudget::updates());
    try {
        readBack(over);
        FAIL() << "the scene loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(e.what(), std::string(expected));
    }
}

} // namespace

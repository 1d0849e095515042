// The animation's part of the frame budget: what deformers, joint solves, per-pixel-lit
// scenes and particle systems count as one frame's work, and scenes refused when read once
// their count passes the budget (one unit below it, they load).
#include "SG/support/AnimationBudgetScenes.h"
#include "SG/support/LibraryFixture.h"
#include "SG/support/MeshFixtures.h"
#include "SG/support/StreamFixtures.h"

#include "Core/budget/FrameBudget.h"
#include "SG/deform/edit/BevelController.h"
#include "SG/deform/edit/ExtrudeController.h"
#include "SG/deform/edit/MorphController.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/particles/ParticleBudget.h"
#include "SG/particles/ParticleSceneCost.h"
#include "Rend/Renderer.h"
#include "SG/particles/operators/ForceToVelocity.h"
#include "SG/particles/operators/ReflectionMesh.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using Core::FrameBudget;
using Core::FrameCost;

constexpr double kParticles = double(SG::ParticleBudget::kParticles);

class AnimationCost : public SGTest::LibraryFixture {};

template <class Case>
std::string caseName(const testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

// A flat sheet of cells x cells (two faces a cell), named for the mesh library.
Core::Ref<SG::Mesh> sheet(uint32_t cells, bool faces = true)
{
    Core::Ref<SG::Mesh> mesh = SGTest::makeFlatSheet(cells);
    mesh->setName("sheet" + std::to_string(cells) + (faces ? "" : " points"));
    if (!faces)
        mesh->getFaces().clear();
    return mesh;
}

// --- A scene one unit over the budget is refused when read, naming it and its count.

struct Row {
    const char* name;
    Core::Ref<SG::Mesh> (*mesh)(); // put in the mesh library first; null for none
    Core::Ref<SG::Scene> (*make)(const Core::Ref<SG::Mesh>& mesh, int count);
    double FrameCost::*counted;
    const char* what; // as the error names it
    double limit;
};

const Row kRows[] = {
    {"Deformers_on_one_model", [] { return sheet(128); },
     [](const Core::Ref<SG::Mesh>& mesh, int n) { return AnimationBudget::deformedModel(mesh, "TwistController", n); },
     &FrameCost::vertices, "rebuild %.0f vertices", FrameBudget::kVertices},
    {"Noise_octaves_on_one_model", [] { return sheet(128, false); },
     [](const Core::Ref<SG::Mesh>& mesh, int n) { return AnimationBudget::deformedModel(mesh, "PerlinController", n); },
     &FrameCost::updates, "make %.0f element updates", FrameBudget::kUpdates},
    {"Goals_of_a_joint_solve", nullptr, [](const Core::Ref<SG::Mesh>&, int n) { return AnimationBudget::jointSolve(n); },
     &FrameCost::updates, "make %.0f element updates", FrameBudget::kUpdates},
    {"Lights_of_a_per_pixel_lit_scene", nullptr,
     [](const Core::Ref<SG::Mesh>&, int n) { return AnimationBudget::litScene(n); }, &FrameCost::draws,
     "make %.0f draw calls", FrameBudget::kDraws},
    {"Operators_of_a_particle_system", nullptr,
     [](const Core::Ref<SG::Mesh>&, int n) { return AnimationBudget::particleOperators(n); }, &FrameCost::updates,
     "make %.0f element updates", FrameBudget::kUpdates},
};

class AnimationBudgetRow : public SGTest::LibraryFixture, public testing::WithParamInterface<Row> {};

TEST_P(AnimationBudgetRow, LoadsAtTheBudgetAndNotOneUnitOver)
{
    const Row& row = GetParam();
    const Core::Ref<SG::Mesh> mesh = row.mesh ? row.mesh() : nullptr;
    if (mesh)
        SG::MeshLibrary::instance().add(mesh);
    const AnimationBudget::Make make = [&](int n) { return row.make(mesh, n); };
    const int within = AnimationBudget::largestWithinBudget(make);

    // Read back, the scene counts what it did in code: its cost is taken after resolve.
    const Core::Ref<SG::Scene> at = make(within);
    const Core::Ref<SG::Scene> read = SGFixtures::readFrame<SG::Scene>(SGFixtures::frameOf(at));
    EXPECT_EQ(read->frameCost().*row.counted, at->frameCost().*row.counted);
    EXPECT_GT(read->frameCost().*row.counted, row.limit * 0.9) << "a unit is a small part of the budget";

    const Core::Ref<SG::Scene> over = make(within + 1);
    char figures[128];
    std::snprintf(figures, sizeof figures, row.what, over->frameCost().*row.counted);
    const std::string expected = "scene \"" + over->getName() + "\": a frame would " + figures +
                                 ", over the budget of " + std::to_string(int64_t(row.limit));
    try {
        SGFixtures::readFrame<SG::Scene>(SGFixtures::frameOf(over));
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(e.what(), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, AnimationBudgetRow, testing::ValuesIn(kRows), caseName<Row>);

// --- What a deformer counts: the vertices it moves and the normals it rebuilds.

struct Deformer {
    const char* name;
    double updates; // per vertex, past the vertex itself
    double bytes;   // per vertex
};

// On a sheet of 5 x 5 vertices and 32 faces: each vertex moved, each normal cleared and
// normalised, each face's three corners summed.
constexpr double kSheetVertices = 25, kSheetCost = 2 * kSheetVertices + 3 * 32;

const Deformer kDeformers[] = {
    {"BendController", 0, 0},         {"Pole1DController", 0, 0},  {"Pole2DController", 0, 0},
    {"Taper1DController", 0, 0},      {"Taper2DController", 0, 0}, {"TwistController", 0, 0},
    {"VortexController", 0, 0},       {"WaveController", 0, 0},    {"SinWaveController", 0, 0},
    {"SinNormalController", 0, 0},    {"MeltController", 0, 0},    {"PerlinController", 127, 0},
    {"LazyPointsController", 0, 16},  {"VectorSlimeController", 0, 16},
};

class DeformerCost : public SGTest::LibraryFixture, public testing::WithParamInterface<Deformer> {};

TEST_P(DeformerCost, CountsItsModelsMeshAndNothingWithoutOne)
{
    const Core::Ref<SG::Controller> deformer = SGTest::makeController(GetParam().name);
    const Core::Ref<SG::Model> model = SGTest::modelWith(SGTest::makeFlatSheet(4), {deformer});
    const FrameCost cost = deformer->frameCost();
    EXPECT_EQ(cost.vertices, kSheetCost);
    EXPECT_EQ(cost.updates, GetParam().updates * kSheetVertices);
    EXPECT_EQ(cost.bytes, GetParam().bytes * kSheetVertices);
    // The model's tree adds the deformer to the model's own passes over its mesh.
    EXPECT_EQ(model->treeFrameCost().vertices, model->frameCost().vertices + kSheetCost);

    // A mesh drawn from buffer objects is never deformed; nor is a model without a mesh.
    Core::Ref<SG::Mesh> buffers = SGTest::makeFlatSheet(4);
    buffers->setFlags(buffers->getFlags() | SG::Mesh::kBuffers);
    model->setMesh(buffers);
    EXPECT_EQ(deformer->frameCost().vertices, 0);
    model->setMesh(nullptr);
    EXPECT_EQ(deformer->frameCost().vertices, 0);
}

INSTANTIATE_TEST_SUITE_P(Classes, DeformerCost, testing::ValuesIn(kDeformers), caseName<Deformer>);

TEST_F(AnimationCost, MorphCountsTheVerticesEveryTargetHas)
{
    const Core::Ref<SG::Mesh> mesh = SGTest::makeFlatSheet(4);
    Core::Ref<SG::MorphController> morph(new SG::MorphController);
    const Core::Ref<SG::Model> model = SGTest::modelWith(mesh, {morph});
    SG::MorphTarget short10{"short", std::vector<SG::MeshVertex>(mesh->getVertices().begin(), mesh->getVertices().begin() + 10)};
    morph->addTarget(short10);
    EXPECT_EQ(morph->frameCost().vertices, 0) << "one target morphs nothing";
    morph->addTarget(SG::MorphTarget{"whole", mesh->getVertices()});
    EXPECT_EQ(morph->frameCost().vertices, 10 + kSheetCost - kSheetVertices);
}

TEST_F(AnimationCost, FaceOperationsCountTheCopiesTheyMove)
{
    const Core::Ref<SG::Mesh> mesh = SGTest::makeFlatSheet(4);
    Core::Ref<SG::BevelController> bevel(new SG::BevelController);
    Core::Ref<SG::ExtrudeController> extrude(new SG::ExtrudeController);
    const Core::Ref<SG::Model> model = SGTest::modelWith(mesh, {bevel, extrude});
    Core::Ref<Math::Envelope> envelope(new Math::Envelope);
    ASSERT_GE(bevel->addOperation(0, envelope, envelope, {0, 0, 1}), 0);
    ASSERT_GE(bevel->addOperation(5, envelope, envelope, {0, 0, 1}), 0);
    ASSERT_GE(extrude->addOperation(3, envelope, {0, 0, 1}), 0);
    EXPECT_EQ(bevel->frameCost().vertices, 6);
    EXPECT_EQ(extrude->frameCost().vertices, 3);
    EXPECT_EQ(bevel->frameCost().updates + extrude->frameCost().updates, 0);
}

// --- A joint solve grows with its goals, their effectors' depth and the joints' axes.

TEST_F(AnimationCost, JointSolveCountsGoalsAxesAndEffectorDepth)
{
    IKChains::Chain c = IKChains::tenBones({1, 1, 0}); // one axis a joint, the tip as effector
    const double one = c.ik->frameCost().updates;
    c.goal->setEffector(&c.bone(2));
    const double shallower = c.ik->frameCost().updates;
    EXPECT_LT(shallower, one);
    c.joints[0]->setTranslateEnabled(1, true);
    const double moreAxes = c.ik->frameCost().updates;
    EXPECT_NEAR(moreAxes / shallower, 11.0 / 10, 0.01) << "a tenth more steps";
    Core::Ref<SG::IKGoal> second(new SG::IKGoal);
    second->setEffector(c.tip().get());
    c.root->addChild(second);
    c.ik->addGoal(second.get());
    EXPECT_GT(c.ik->frameCost().updates, moreAxes);

    c.ik->setIterations(64);
    const double halfPasses = c.ik->frameCost().updates;
    c.ik->setIterations(128);
    EXPECT_NEAR(c.ik->frameCost().updates / halfPasses, 2, 0.01);
}

// --- A per-pixel-lit scene draws its tree once per light; it updates it once.

// One update of a system of one emitter and `operators` plain operators: each operator and
// the advance over every particle, and a frame's most spawns; and each draw's depth, sort
// and quad measure over every particle.
double particleUpdates(double operators)
{
    return kParticles * (operators + 1) + double(SG::Particles::kMaxSpawnPerFrame) * SG::ParticleSceneCost::kSpawnUpdates;
}
constexpr double kParticleDraw = kParticles * (20 + 2);

TEST_F(AnimationCost, PerPixelLightingDrawsEveryNodeOncePerLight)
{
    for (int lights : {0, 1, 3}) {
        const Core::Ref<SG::Scene> lit = AnimationBudget::litScene(lights);
        const Core::Ref<SG::Node> sparks = AnimationBudget::particleOperators(1)->getRoot();
        lit->getRoot()->addChild(sparks); // a group, an emitter, a force and a system
        const double nodes = 1 + lights + 4;
        const FrameCost plain = AnimationBudget::sceneOf("plain", lit->getRoot())->frameCost();
        const FrameCost cost = lit->frameCost();
        // Each pass draws every node and the system's quads in one flush; the quads of all
        // passes stop at the frame's count and fill.
        EXPECT_EQ(cost.draws, (nodes + 1) * lights) << lights << " lights";
        EXPECT_EQ(cost.triangles, lights > 0 ? 2.0 * SG::Particles::kMaxQuadsPerFrame : 0) << lights << " lights";
        EXPECT_EQ(cost.fill, 0) << "the quads' fill is counted where they are drawn";
        EXPECT_EQ(cost.updates, particleUpdates(1) + lights * kParticleDraw) << "updated once, sorted per pass";
        EXPECT_EQ(plain.updates, particleUpdates(1) + kParticleDraw);
    }
}

// --- A scene's particle systems count their operators over every particle they may hold:
// a system whose emitter fills the particle budget, all of it.

TEST_F(AnimationCost, ParticleSystemCountsOperatorsOverAllParticles)
{
    const Core::Ref<SG::Scene> sparks = AnimationBudget::particleOperators(2);
    EXPECT_EQ(sparks->frameCost().updates, particleUpdates(2) + kParticleDraw);

    // A reflecting mesh tests each particle against the faces it may try (every face of a
    // small mesh, at most kFaceTestsPerParticle); a system without an emitter holds no particle.
    Core::Ref<SG::Particles> system(new SG::Particles);
    Core::Ref<SG::ReflectionMesh> reflector(new SG::ReflectionMesh);
    reflector->setMesh(SGTest::makeFlatSheet(4));
    system->addOperator(reflector);
    system->addOperator(Core::Ref<SG::ParticleOperator>(new SG::ForceToVelocity));
    const auto updatesOf = [&system] { return SG::ParticleSceneCost(*system).frameCost(1).updates; };
    EXPECT_EQ(updatesOf(), 0);
    Core::Ref<SG::ParticleEmitter> bubbles(new SG::BubbleEmitter);
    system->addEmitter(bubbles);
    EXPECT_EQ(updatesOf(), 0) << "an emitter of no rate and no credit brings nothing to life";
    SGFixtures::fillThePool(*bubbles);
    EXPECT_EQ(system->operatorUpdatesPerParticle(), SG::ReflectionMesh::kFaceTestsPerParticle + 1);
    EXPECT_EQ(updatesOf(), particleUpdates(SG::ReflectionMesh::kFaceTestsPerParticle + 1) + kParticleDraw);
    reflector->setMesh(SGTest::makeFlatSheet(2)); // 8 faces
    EXPECT_EQ(system->operatorUpdatesPerParticle(), 8 + 1);
}

} // namespace

// The frame cost of the nodes that draw geometry, without a window: what one frame of each can
// ask for, from what it holds after resolve; and for each geometry row of Core::FrameBudget
// a scene at the budget that loads and one a copy over it refused when it is read, with the
// scene and the count named.
#include "SG/support/BudgetScenes.h"
#include "SG/support/LibraryFixture.h"
#include "SG/support/MeshFixtures.h"
#include "SG/support/PipeFixtures.h"
#include "SG/support/StreamFixtures.h"
#include "SG/support/TerrainFixtures.h"

#include "Core/budget/FrameBudget.h"
#include "Core/stream/Stream.h"
#include "Img/ImageLibrary.h"
#include "Rend/programs/Shader.h"
#include "Rend/programs/ShaderLibrary.h"
#include "SG/core/Group.h"
#include "SG/geometry/Array.h"
#include "SG/geometry/Billboard.h"
#include "SG/geometry/Clone.h"
#include "SG/geometry/LightShaft.h"
#include "SG/geometry/SoftMesh.h"
#include "SG/geometry/SplineOutline.h"
#include "SG/geometry/SplineOutlineController.h"
#include "SG/geometry/TerrainController.h"
#include "SG/light/PointLight.h"
#include "SG/mesh/MSHFormat.h"
#include "SG/mesh/MeshCopy.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/mesh/Model.h"
#include "SG/particles/ParticleMesh.h"
#include "SG/particles/Particles.h"
#include "SG/scene/Scene.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Core::FrameCost;
using Core::Ref;

// The cube fixture with its one batch: 12 triangles in one draw, 8 vertices.
Ref<SG::Mesh> cube(const std::string& name = "cube", uint16_t flags = SG::Mesh::kDefaultFlags)
{
    // The bounds come last. The array cases need them, since the fill they expect is worked out
    // from the radius of this mesh's sphere.
    Ref<SG::Mesh> mesh = SGTest::makeCube();
    mesh->setName(name);
    mesh->buildBatches();
    mesh->setFlags(flags);
    mesh->computeBounds();
    return mesh;
}

// The cube with its edges (18), and the flags a shadow caster has.
Ref<SG::Mesh> edgedCube(uint16_t flags)
{
    // The flags are given a second time with the edge bit added, so the finished mesh carries the
    // caller's flags and kEdges together. The cube's 18 edges are what the shadow, soft mesh,
    // outline and light shaft cases multiply.
    Ref<SG::Mesh> mesh = cube("edged cube", flags);
    mesh->buildEdges();
    mesh->setFlags(flags | SG::Mesh::kEdges);
    return mesh;
}

// Triangles and draws come first because they are the two parts the simplest cases need. A part
// left out is not ignored: it stays zero here and expectCost compares it, so costOf(12, 1) also
// claims that the node rebuilds no vertices, makes no updates, moves no bytes and has no fill.
FrameCost costOf(double triangles, double draws, double vertices = 0, double updates = 0, double bytes = 0,
                 double fill = 0)
{
    FrameCost cost;
    cost.fill = fill;
    cost.triangles = triangles;
    cost.draws = draws;
    cost.vertices = vertices;
    cost.updates = updates;
    cost.bytes = bytes;
    return cost;
}

// The node is made by a function and not held in the table, because the table is built when the
// tests are registered, before a fixture's SetUp has run. Each test makes its own node and shares
// none with another case.
struct CostCase {
    const char* name;
    std::function<Ref<SG::Node>()> make; // the node whose own frameCost is checked
    FrameCost expected;
};

// Spacing is left at the array's default, which the expected fill of 64 relies on. The counts go
// through setters that raise anything below one to one, so a grid without cells cannot be made
// this way.
Ref<SG::Array> arrayOf(const Ref<SG::Mesh>& mesh, int32_t x, int32_t y, int32_t z)
{
    Ref<SG::Array> array(new SG::Array);
    array->setMesh(mesh);
    array->setCountX(x);
    array->setCountY(y);
    array->setCountZ(z);
    return array;
}

// A clone under a root that also holds its target; the clone is returned.
Ref<SG::Node> cloneOf(const Ref<SG::Node>& target)
{
    // The root is held by this function alone and goes when it returns. The costs expected of the
    // clone afterwards therefore depend on the clone itself keeping its target, which here is a
    // sibling and not an ancestor.
    Ref<SG::Group> root(new SG::Group);
    root->setName("root");
    // Any name the target had is replaced, since the clone finds it by this one.
    target->setName("target");
    root->addChild(target);
    Ref<SG::Clone> clone(new SG::Clone);
    clone->setTargetName("target");
    root->addChild(clone);
    // Resolving has to wait until both nodes hang under the root: the search for the name starts
    // there. The count lives in the object, so a second Ref made from the raw pointer shares it.
    root->resolveTree(Core::Ref<Core::Node>(root.get()));
    return clone;
}

// The table is a local static, built at the first call and kept to the end of the program, so the
// reference handed to the test registration stays valid.
const std::vector<CostCase>& costCases()
{
    static const std::vector<CostCase> cases = {
        {"ModelDrawsItsBatches", [] {
             Ref<SG::Model> model(new SG::Model);
             model->setMesh(cube());
             return Ref<SG::Node>(model);
         }, costOf(12, 1)},
        {"DeformableModelRestoresAndBoundsItsVertices", [] {
             // The 16 vertices are the cube's 8 counted twice, once for the restore and once for
             // the bounds. The bytes are one position for each of the 8.
             Ref<SG::Model> model(new SG::Model);
             model->setMesh(cube("soft cube", SG::Mesh::kNormals | SG::Mesh::kClientArrays));
             model->addController(Ref<SG::Controller>(new SG::SplineOutlineController)); // any one: the restore runs
             return Ref<SG::Node>(model);
         }, costOf(12, 1, 16, 0, 8 * sizeof(Math::Vector3))},
        // Its volume's triangles depend on the light: counted where they are built. Sure are
        // its two draws and the look at each of the 12 faces and 18 edges.
        {"ShadowCasterDrawsItsVolumeTwice", [] {
             Ref<SG::Model> model(new SG::Model);
             model->setCastsShadows(true);
             model->setMesh(edgedCube(SG::Mesh::kDefaultFlags | SG::Mesh::kCastsShadows));
             return Ref<SG::Node>(model);
         }, costOf(12, 1 + 2, 12 + 18)},
        {"ModelWithoutMesh", [] { return Ref<SG::Node>(new SG::Model); }, costOf(0, 0)},
        // Each cell draws the cube's batch in a frame of its own (kMeshCopyDraws more). The
        // cube's sphere (radius √3) reaches over 3 cells of spacing 1: 4 cells a side can hold
        // one point, each covering the view from inside.
        {"ArrayDrawsTheMeshPerCell", [] { return Ref<SG::Node>(arrayOf(cube(), 10, 20, 5)); },
         costOf(12 * 1000, 1000 * (1 + SG::kMeshCopyDraws), 0, 0, 0, 64)},
        {"ArrayApartCoversAViewAtATime", [] {
             // The sphere is 2√3, about 3.46, across, so at a distance of 4 no two cells' spheres
             // overlap and the view can lie in one at most: fill 1. The negative y spacing shows
             // that only the size of the step matters, not its sign.
             Ref<SG::Array> array = arrayOf(cube(), 10, 20, 5);
             array->setSpacing({4, -4, 4});
             return Ref<SG::Node>(array);
         }, costOf(12 * 1000, 1000 * (1 + SG::kMeshCopyDraws), 0, 0, 0, 1)},
        {"ArrayOfCoincidentCellsCoversAViewEach", [] {
             // With no spacing all cells lie on one point, so the number that can cover the view
             // is bounded by the counts alone: 10 · 20 · 5 = 1000. This is also the case where
             // dividing the sphere's width by the spacing would divide by zero.
             Ref<SG::Array> array = arrayOf(cube(), 10, 20, 5);
             array->setSpacing({0, 0, 0});
             return Ref<SG::Node>(array);
         }, costOf(12 * 1000, 1000 * (1 + SG::kMeshCopyDraws), 0, 0, 0, 1000)},
        {"ArrayOverTheCellLimitDrawsNothing", [] { return Ref<SG::Node>(arrayOf(cube(), 1000, 1000, 2)); },
         costOf(0, 0)},
        {"CloneOfAnArrayDrawsItsGrid", [] { return cloneOf(arrayOf(cube(), 4, 5, 6)); },
         costOf(12 * 120, 120 * (1 + SG::kMeshCopyDraws), 0, 0, 0, 64)},
        {"CloneOfItsOwnRootDrawsNothingMore", [] {
             Ref<SG::Group> root(new SG::Group);
             root->setName("root");
             root->addChild(arrayOf(cube(), 4, 4, 4));
             Ref<SG::Clone> clone(new SG::Clone);
             clone->setTargetName("root");
             root->addChild(clone);
             root->resolveTree(Core::Ref<Core::Node>(root.get()));
             return Ref<SG::Node>(clone);
         }, costOf(0, 0)},
        {"CloneOfACloneHasNoTarget", [] {
             // The two clones name each other. A clone is not accepted as a target, so neither
             // gets one, and asking for the cost cannot run round the pair for ever.
             Ref<SG::Group> root(new SG::Group);
             root->setName("root");
             Ref<SG::Clone> first(new SG::Clone), second(new SG::Clone);
             first->setName("first");
             first->setTargetName("second");
             second->setName("second");
             second->setTargetName("first");
             root->addChild(first);
             root->addChild(second);
             root->resolveTree(Core::Ref<Core::Node>(root.get()));
             return Ref<SG::Node>(first);
         }, costOf(0, 0)},
        {"CloneDoesNotCopyTheBytesOfItsTarget", [] {
             // The same cloud as in ParticleMeshDrawsAQuadPerVertex, with the same triangles,
             // draws, vertices and updates expected. Only the bytes drop to zero, because the
             // buffers belong to the target and are counted there.
             Ref<SG::ParticleMesh> cloud(new SG::ParticleMesh);
             cloud->setMesh(cube());
             cloud->setShader(Ref<Rend::Shader>(new Rend::Shader("dots")));
             return cloneOf(cloud);
         }, costOf(16, 1, 4 * 8, 8 * 3)},
        {"ParticleMeshDrawsAQuadPerVertex", [] {
             // Each of the 8 vertices becomes a quad: 8 · 2 = 16 triangles and 8 · 4 = 32
             // vertices, all in one draw.
             Ref<SG::ParticleMesh> cloud(new SG::ParticleMesh);
             cloud->setMesh(cube());
             cloud->setShader(Ref<Rend::Shader>(new Rend::Shader("dots")));
             return Ref<SG::Node>(cloud);
         }, costOf(16, 1, 4 * 8, 8 * 3, 8 * (sizeof(Math::Vector3) + sizeof(float) + sizeof(int32_t)))},
        // A scene counts its systems together (test_particle_scene_cost).
        {"ParticlesWithAMeshCountNothingOfTheirOwn", [] {
             Ref<SG::Particles> particles(new SG::Particles);
             particles->setMesh(cube());
             return Ref<SG::Node>(particles);
         }, costOf(0, 0)},
        {"CloneOfADeformableModelDrawsItWithoutRebuildingIt", [] {
             // The model itself costs 16 vertices and the bytes of 8 positions on top of this.
             // Those are counted once, with the model, so its clone adds the 12 triangles and the
             // draw only.
             Ref<SG::Model> model(new SG::Model);
             model->setMesh(cube("soft cube", SG::Mesh::kNormals | SG::Mesh::kClientArrays));
             model->addController(Ref<SG::Controller>(new SG::SplineOutlineController));
             return cloneOf(model);
         }, costOf(12, 1)},
        {"CloneOfAShadowCasterBuildsItsVolumeAgain", [] {
             // Unlike the restore of a deformable model, the volume's work is not shared: the
             // clone is expected to cost exactly what the caster costs, 3 draws and 30 vertices
             // looked at.
             Ref<SG::Model> model(new SG::Model);
             model->setCastsShadows(true);
             model->setMesh(edgedCube(SG::Mesh::kDefaultFlags | SG::Mesh::kCastsShadows));
             return cloneOf(model);
         }, costOf(12, 1 + 2, 12 + 18)},
        // Its fill depends on the eye: counted where the flare is drawn.
        {"PointLightWithAFlareIsOneDraw", [] {
             // The shader is what gives the light a flare; the next case leaves it out and expects
             // nothing. The flare is one quad, hence 2 triangles.
             Ref<SG::PointLight> light(new SG::PointLight);
             light->setShader(Ref<Rend::Shader>(new Rend::Shader("flare")));
             return Ref<SG::Node>(light);
         }, costOf(2, 1)},
        {"PointLightWithoutAFlare", [] { return Ref<SG::Node>(new SG::PointLight); }, costOf(0, 0)},
        {"ParticlesWithoutMesh", [] { return Ref<SG::Node>(new SG::Particles); }, costOf(0, 0)},
        {"PipeAtItsEnd", [] { return Ref<SG::Node>(PipeFixtures::pipe(0, 2, 10, 8)); },
         // 20 steps, 21 rings of 8, two caps of 9 vertices; 20 · 16 side and 16 cap triangles;
         // 23 path samples, one counted with the controller
         costOf(336, 1, 186, 22, 2 * 12 * 186 + 6 * 4 * 8 * 22)},
        {"PipeAtItsVertexLimit", [] { return Ref<SG::Node>(PipeFixtures::pipe(0, 1e6f, 1000, 1000)); },
         costOf(2 * 1000 * (4192 - 1) + 2000, 1, 4192 * 1000 + 2002, 4193,
                2 * 12 * (4192.0 * 1000 + 2002) + 6 * 4 * 1000 * 4193.0)},
        {"PipeOverItsVertexLimitBuildsNothing",
         [] { return Ref<SG::Node>(PipeFixtures::pipe(0, 1e6f, 1000, 1 << 23)); },
         costOf(0, 0)},
        {"TerrainAllAtLevelZero", [] {
             // A 17 x 17 grid has 289 vertices and 16 · 16 = 256 squares of two triangles. Patches
             // of 9 vertices a side span 8 squares and share their borders, so 2 · 2 = 4 patches
             // cover it. The bytes are 32 a vertex, six 4-byte indices a square and the patch
             // records.
             Ref<SG::Terrain> terrain = TerrainFixtures::terrainOf(TerrainFixtures::hillsImage(17), 9);
             terrain->setShader(Ref<Rend::Shader>(new Rend::Shader("ground")));
             return Ref<SG::Node>(terrain);
         }, costOf(2 * 256, 1, 289, 4, 289 * 32 + 6 * 256 * 4 + 4 * sizeof(SG::TerrainPatch))},
        {"Billboard", [] { return Ref<SG::Node>(new SG::Billboard); }, costOf(2, 1)},
        {"SoftMeshStepsItsPointsAndConstraints", [] {
             // The 28 vertices are the 8 points counted twice and the 12 triangles once. The 18
             // updates are the constraints, one for each edge of the cube.
             Ref<SG::SoftMesh> soft(new SG::SoftMesh);
             soft->setMesh(edgedCube(SG::Mesh::kNormals | SG::Mesh::kClientArrays));
             return Ref<SG::Node>(soft);
         }, costOf(12, 1, 2 * 8 + 12, 18, 8 * sizeof(SG::SoftPoint) + 18 * sizeof(SG::SoftConstraint))},
        {"SplineOutlineDrawsEveryEdge", [] {
             // The 18 edges give two triangles and two vertices each, 36 of both, and the bytes
             // hold 16 for each of those vertices.
             Ref<SG::SplineOutline> outline(new SG::SplineOutline);
             outline->setMesh(edgedCube(SG::Mesh::kDefaultFlags));
             return Ref<SG::Node>(outline);
         }, costOf(36, 1, 36, 0, 36 * (4 + 12))},
        {"LightShaftDrawsAQuadPerEdge", [] {
             // The 18 edges become 18 quads, so 36 triangles. The vertices count two for an edge
             // while the bytes count all four corners of its quad: 72 of 20 bytes each.
             Ref<SG::LightShaft> shaft(new SG::LightShaft);
             shaft->setMesh(edgedCube(SG::Mesh::kDefaultFlags));
             return Ref<SG::Node>(shaft);
         }, costOf(36, 1, 36, 0, 72 * (12 + 8))},
    };
    return cases;
}

// The checks do not stop at the first mismatch, so one run shows each part that is off. The
// comparison allows a few units in the last place, enough for sums and products of doubles.
void expectCost(const FrameCost& expected, const FrameCost& actual)
{
    EXPECT_DOUBLE_EQ(expected.triangles, actual.triangles);
    EXPECT_DOUBLE_EQ(expected.draws, actual.draws);
    EXPECT_DOUBLE_EQ(expected.vertices, actual.vertices);
    EXPECT_DOUBLE_EQ(expected.updates, actual.updates);
    EXPECT_DOUBLE_EQ(expected.bytes, actual.bytes);
    EXPECT_DOUBLE_EQ(expected.fill, actual.fill);
}

class GeometryCostTest : public SGTest::LibraryFixture, public ::testing::WithParamInterface<CostCase> {};

TEST_P(GeometryCostTest, OwnCostIsTheWorkOfItsFrame)
{
    // The Ref that make returns is a temporary, alive until the whole statement ends, so the node
    // outlasts the call to frameCost.
    expectCost(GetParam().expected, GetParam().make()->frameCost());
}

// The case names become parts of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Nodes, GeometryCostTest, ::testing::ValuesIn(costCases()),
                         [](const ::testing::TestParamInfo<CostCase>& tested) {
                             return std::string(tested.param.name);
                         });

using FrameCostTest = SGTest::LibraryFixture; // empty mesh and shader libraries

TEST_F(FrameCostTest, TerrainControllerRebuildsTheGridWithTheMostPatches)
{
    // The controller has to be added to the terrain before it is asked: its cost comes from the
    // grid it would rebuild. Of the 16² = 256 patches at the smallest size 4 exist already, so the
    // bytes count the 252 still to be had.
    Ref<SG::Terrain> terrain = TerrainFixtures::terrainOf(TerrainFixtures::hillsImage(17), 9);
    Ref<SG::TerrainController> controller(new SG::TerrainController);
    terrain->addController(controller);
    // 17² vertices; patch size 2 makes 16² patches, 4 of them held now.
    expectCost(costOf(0, 0, 289, 256, 252 * sizeof(SG::TerrainPatch)), controller->frameCost());
    // On no terrain there is nothing to rebuild, and asking must still work.
    expectCost(costOf(0, 0), SG::TerrainController().frameCost());
}

TEST_F(FrameCostTest, EdgeControllersReselectEveryEdge)
{
    Ref<SG::SplineOutline> outline(new SG::SplineOutline);
    outline->setMesh(edgedCube(SG::Mesh::kDefaultFlags));
    Ref<SG::SplineOutlineController> controller(new SG::SplineOutlineController);
    outline->addController(controller);
    // Both ends of each of the 18 edges are looked at, 36 vertices, and each edge is one update.
    expectCost(costOf(0, 0, 36, 18), controller->frameCost());
    // The tree adds one evaluation of the controller's parameters.
    expectCost(outline->frameCost() + controller->frameCost() + controller->evaluationCost(), outline->treeFrameCost());
}

TEST_F(FrameCostTest, MeshDrawCountsBatchesAsDraws)
{
    Ref<SG::Mesh> mesh = cube();
    // Empty batches add draws but no triangles, so the draws go from 1 to 3 while the triangles
    // stay at 12.
    mesh->getBatches().resize(3); // two more, empty
    expectCost(costOf(12, 3), mesh->drawCost());
    mesh->getBatches().clear();
    expectCost(costOf(0, 1), mesh->drawCost()); // the arrays are still bound
    // A mesh without any arrays differs from one without batches: there is nothing to bind, so not
    // even one draw is counted.
    expectCost(costOf(0, 0), Ref<SG::Mesh>(new SG::Mesh)->drawCost());
}

TEST_F(FrameCostTest, MshReaderRefusesMoreBatchesThanTheLimit)
{
    // The writer sets no limit, which lets the test make a stream one batch too long. The reader
    // answers it with a null mesh and not with an exception.
    Ref<SG::Mesh> mesh = cube("many batches.msh");
    std::ostringstream atLimit, overLimit;
    mesh->getBatches().resize(SG::Mesh::kMaxBatches);
    SG::writeMSH(atLimit, *mesh);
    mesh->getBatches().resize(SG::Mesh::kMaxBatches + 1);
    SG::writeMSH(overLimit, *mesh);
    // The strings need names of their own: readMSH is given a bare pointer and a size, so the
    // bytes must live until the calls are done.
    const std::string at = atLimit.str(), over = overLimit.str();
    const Ref<SG::Mesh> read = SG::readMSH("at.msh", reinterpret_cast<const uint8_t*>(at.data()), at.size());
    ASSERT_TRUE(read);
    EXPECT_EQ(SG::Mesh::kMaxBatches, read->getBatches().size());
    EXPECT_FALSE(SG::readMSH("over.msh", reinterpret_cast<const uint8_t*>(over.data()), over.size()));
}

// A scene of a budget row written and read back, as a show loads it.
Ref<SG::Scene> readBack(const BudgetScenes::Row& row, int copies, const std::string& name)
{
    // Going through a stream is the point: the budget is checked as the scene is read, and one
    // that is over it leaves here as a std::runtime_error from readFrame.
    std::ostringstream out;
    Core::writeObject(out, BudgetScenes::scene(row, copies, name));
    return SGFixtures::readFrame<SG::Scene>(out.str());
}

// Builds the whole error text expected for a row. For a row of triangles with a limit of 1000, a
// count of 1200 gives "a frame would draw 1200 triangles, over the budget of 1000".
std::string overMessage(const std::string& scene, const BudgetScenes::Row& row, double count)
{
    struct Wording {
        double FrameCost::*part;
        const char* verb;
        const char* noun;
    };
    static const Wording kWordings[] = {{&FrameCost::triangles, "draw", "triangles"},
                                        {&FrameCost::fill, "cover", "views of the screen"},
                                        {&FrameCost::vertices, "rebuild", "vertices"},
                                        {&FrameCost::draws, "make", "draw calls"}};
    // Draw calls are the wording to fall back on, for a row whose part is not in the table. The
    // loop replaces it when the row's member pointer equals an entry's.
    const Wording* wording = &kWordings[3];
    for (const Wording& w : kWordings)
        if (w.part == row.part)
            wording = &w;
    char figures[160];
    std::snprintf(figures, sizeof figures, "%s %.0f %s, over the budget of %.0f", wording->verb, count, wording->noun,
                  row.limit);
    return "scene \"" + scene + "\": a frame would " + figures;
}

class BudgetRowTest : public SGTest::LibraryFixture, public ::testing::WithParamInterface<BudgetScenes::Row> {
protected:
    void SetUp() override
    {
        // The base fixture goes first because it leaves the libraries empty; meshes added before
        // it would be lost.
        SGTest::LibraryFixture::SetUp();
        BudgetScenes::addMeshes();
        Ref<Img::Image2D> hills = TerrainFixtures::hillsImage(33);
        hills->setName(BudgetScenes::kHeightMap);
        Img::ImageLibrary::instance().addImage(hills);
    }
    void TearDown() override
    {
        // The base fixture looks after the mesh and shader libraries only, so the images are
        // dropped here, or the hills would stay for later tests.
        Img::ImageLibrary::destroyInstance();
        SGTest::LibraryFixture::TearDown();
    }
};

TEST_P(BudgetRowTest, SceneAtTheBudgetLoads)
{
    const BudgetScenes::Row& row = GetParam();
    // The member pointer picks the one part this row is about, and binds more loosely than the
    // calls before it: it applies to the cost that frameCost returns.
    const double each = row.make(0)->frameCost().*row.part;
    const int copies = BudgetScenes::copiesAtBudget(row);
    // With a single copy the test could not tell a sum over the scene from the cost of one node.
    ASSERT_GT(copies, 1);
    const Ref<SG::Scene> scene = readBack(row, copies, "at budget");
    // Equality also says that nothing else in the scene, its root included, adds to this part.
    EXPECT_DOUBLE_EQ(copies * each, scene->frameCost().*row.part);
    EXPECT_GT(copies * each + each, row.limit); // one more would not fit
}

TEST_P(BudgetRowTest, SceneOneCopyOverFailsNamingItAndTheCount)
{
    const BudgetScenes::Row& row = GetParam();
    const double each = row.make(0)->frameCost().*row.part;
    // One more than fits, the smallest count that must be refused.
    const int copies = BudgetScenes::copiesAtBudget(row) + 1;
    try {
        readBack(row, copies, "over budget");
        FAIL() << "the scene loaded";
    } catch (const std::runtime_error& e) {
        // The complete text is compared, so the scene's name, the count and the limit must all be
        // right. The count is that of the full scene, not the point at which the budget ran out.
        EXPECT_EQ(overMessage("over budget", row, copies * each), e.what());
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, BudgetRowTest, ::testing::ValuesIn(BudgetScenes::rows()),
                         [](const ::testing::TestParamInfo<BudgetScenes::Row>& tested) {
                             return std::string(tested.param.name);
                         });

} // namespace

// What every mesh deformer shares: the early stops that leave the vertex array exactly as it
// was, the applies that rebuild the normals without moving anything, the owners and meshes
// they leave alone, the chain of deformers on one model, and one evaluation per apply.
#include "SG/support/DeformFixtures.h"
#include "SG/support/LibraryFixture.h"
#include "SG/support/MeshFixtures.h"

#include "Core/variables/FloatVariable.h"
#include "Core/variables/Function.h"
#include "SG/core/Group.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using Core::Ref;
using SGTest::makeController;
using SGTest::setFloat;
using SGTest::setInteger;
using SGTest::setVector;

// Runs mesh deformers on small lattices and sheets and compares the vertices before and after. Two
// tables of cases go through one helper that deforms a fresh lattice once: the first suite demands
// unchanged bytes, the second unchanged positions with rebuilt unit normals. The tests after them
// build models by hand to check which owners and meshes are skipped, whether frames start from
// rest, how deformers combine in list order, and what bounds and normals result. Variables must be
// set before the update, which is when they take effect.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Also chosen as a bend angle, where it gives a quarter cylinder, and halved for two twists that
// add up to a quarter turn.
constexpr float kHalfPi = 1.5707964f;

// The lattice with every normal preset to (0, 0, 7), which no rebuild leaves.
Ref<SG::Mesh> presetLattice()
{
    // Each call makes a new mesh, so a case cannot see what another one did to its vertices.
    Ref<SG::Mesh> mesh = SGTest::makeLattice();
    for (SG::MeshVertex& v : mesh->getVertices())
        v.normal = Math::Vector3(0, 0, 7);
    return mesh;
}

// Comparing memory instead of floats is stricter: 0 and -0 count as different, and a NaN equals
// itself if its bits are the same. The size test comes first, so that memcmp reads no more than
// both arrays hold.
bool sameBytes(const std::vector<SG::MeshVertex>& a, const std::vector<SG::MeshVertex>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(SG::MeshVertex)) == 0;
}

// Looks at positions only, so that rebuilt normals do not count as a difference; the positions
// themselves must still match bit for bit.
bool samePositions(const std::vector<SG::MeshVertex>& a, const std::vector<SG::MeshVertex>& b)
{
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i].position, &b[i].position, sizeof(Math::Vector3)) != 0)
            return false;
    return a.size() == b.size();
}

// One row of either table. The setup is a plain function pointer, so its lambdas cannot capture,
// and it changes only the variables that the case is about; the others stay as created.
struct FrameCase {
    const char* name;
    const char* className;
    void (*setup)(SG::Controller&);
    float timeSec;
    friend void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }
};

// Stops leave even the preset normals in place. An angle of 1e-4 still counts as none, while 2e-4
// is above that limit and needs the huge radius to stop: 3e38 / 2e-4 is 1.5e42, beyond the largest
// float of about 3.4e38. Cases at a bad time set working parameters where the created ones would
// stop the deformer anyway.
const FrameCase kEarlyStops[] = {
    {"BendAngle0", "BendController", [](SG::Controller&) {}, 0.5f},
    {"BendAngleAtTheLimit", "BendController", [](SG::Controller& c) { setFloat(c, "Angle", 1e-4f); }, 0.5f},
    {"BendRadius0", "BendController",
     [](SG::Controller& c) { setFloat(c, "Angle", 1); setFloat(c, "Radius", 0); }, 0.5f},
    {"BendAngleNaN", "BendController", [](SG::Controller& c) { setFloat(c, "Angle", kNaN); }, 0.5f},
    {"BendRadiusOverflowsOverASmallAngle", "BendController",
     [](SG::Controller& c) { setFloat(c, "Angle", 2e-4f); setFloat(c, "Radius", 3e38f); }, 0.5f},
    {"BendAtANaNTime", "BendController", [](SG::Controller& c) { setFloat(c, "Angle", 1); }, kNaN},
    {"Pole1DRadius0", "Pole1DController",
     [](SG::Controller& c) { setFloat(c, "Factor", 1); setVector(c, "Direction", {0, 1, 0}); }, 0.5f},
    {"Pole1DFactor0", "Pole1DController",
     [](SG::Controller& c) { setFloat(c, "Radius", 1); setVector(c, "Direction", {0, 1, 0}); }, 0.5f},
    {"Pole1DInfiniteCentre", "Pole1DController",
     [](SG::Controller& c) {
         // Radius and Factor are given working values, because the two rows above stop with one of
         // them left as created.
         setFloat(c, "Radius", 1);
         setFloat(c, "Factor", 1);
         setVector(c, "Center", {kInfinity, 0, 0});
     },
     0.5f},
    {"Pole2DRadius0", "Pole2DController",
     [](SG::Controller& c) { setFloat(c, "FactorA", 1); setFloat(c, "FactorB", 1); }, 0.5f},
    {"Pole2DFactorB0", "Pole2DController",
     [](SG::Controller& c) { setFloat(c, "Radius", 1); setFloat(c, "FactorA", 1); }, 0.5f},
    {"Taper1DFactor0", "Taper1DController", [](SG::Controller& c) { setFloat(c, "Radius", 1); }, 0.5f},
    {"Taper2DBothFactors0", "Taper2DController", [](SG::Controller& c) { setFloat(c, "Radius", 1); }, 0.5f},
    {"TwistAngle0", "TwistController", [](SG::Controller&) {}, 0.5f},
    {"TwistRadius0", "TwistController",
     [](SG::Controller& c) { setFloat(c, "Angle", 1); setFloat(c, "Radius", 0); }, 0.5f},
    {"VortexRadiusNaN", "VortexController",
     [](SG::Controller& c) { setFloat(c, "Angle", 1); setFloat(c, "Radius", kNaN); }, 0.5f},
    {"VortexAtAnInfiniteTime", "VortexController",
     [](SG::Controller& c) { setFloat(c, "Angle", 1); setFloat(c, "Radius", 2); }, -kInfinity},
    {"SinWaveAtANaNTime", "SinWaveController", [](SG::Controller& c) { setFloat(c, "Flex", 1); }, kNaN},
    {"SinWaveInfiniteDecay", "SinWaveController",
     [](SG::Controller& c) { setFloat(c, "Flex", 1); setFloat(c, "Decay", kInfinity); }, 0.5f},
    {"WaveAtAnInfiniteTime", "WaveController", [](SG::Controller&) {}, kInfinity},
    {"SinNormalAsCreated", "SinNormalController", [](SG::Controller&) {}, 0.5f},
    {"SinNormalAxis0", "SinNormalController",
     [](SG::Controller& c) { setInteger(c, "Axis", 0); setFloat(c, "Wavelength", 1); setFloat(c, "Amplitude", 1); },
     0.5f},
    {"SinNormalAxisNegative", "SinNormalController",
     [](SG::Controller& c) { setInteger(c, "Axis", -3); setFloat(c, "Wavelength", 1); setFloat(c, "Amplitude", 1); },
     0.5f},
    {"SinNormalWavelength0", "SinNormalController", [](SG::Controller& c) { setFloat(c, "Amplitude", 1); }, 0.5f},
    {"SinNormalAmplitude0", "SinNormalController", [](SG::Controller& c) { setFloat(c, "Wavelength", 1); }, 0.5f},
    {"PerlinOffsetNaN", "PerlinController", [](SG::Controller& c) { setVector(c, "Offset", {0, kNaN, 0}); }, 0.5f},
    {"MeltSizeInfinite", "MeltController", [](SG::Controller& c) { setVector(c, "Size", {kInfinity, 1, 1}); }, 0.5f},
    {"VectorSlimeLagRate0", "VectorSlimeController", [](SG::Controller& c) { setFloat(c, "LagRate", 0); }, 0.5f},
    {"LazyPointsAtANaNTime", "LazyPointsController", [](SG::Controller&) {}, kNaN},
};

// The case's deformer, set up, applied once to a fresh lattice at its time; `before` gets
// the lattice's vertices as they were.
Ref<SG::Mesh> deformLattice(const FrameCase& c, std::vector<SG::MeshVertex>& before)
{
    const Ref<SG::Mesh> mesh = presetLattice();
    // Copies the vertices before the update; taken later, the copy would already hold the deformed
    // ones.
    before = mesh->getVertices();
    const Ref<SG::Controller> deformer = makeController(c.className);
    c.setup(*deformer);
    // The model is a temporary that ends with this statement, while the mesh lives on through the
    // reference held here.
    SGTest::modelWith(mesh, {deformer})->updateTree(c.timeSec);
    return mesh;
}

class DeformerEarlyStop : public SGTest::LibraryFixture, public testing::WithParamInterface<FrameCase> {};

TEST_P(DeformerEarlyStop, LeavesTheVertexArrayBitwiseAsItWas)
{
    std::vector<SG::MeshVertex> before;
    const Ref<SG::Mesh> mesh = deformLattice(GetParam(), before);
    // Covers positions, normals and texture coordinates together, so a normal rebuild alone is
    // enough to fail a case.
    EXPECT_TRUE(sameBytes(before, mesh->getVertices()));
}

INSTANTIATE_TEST_SUITE_P(Table, DeformerEarlyStop, testing::ValuesIn(kEarlyStops),
                         [](const testing::TestParamInfo<FrameCase>& c) { return std::string(c.param.name); });

// Near neighbours of the early stops that behave differently, so the two tables must be kept
// apart. A zero angle stops a twist but not a vortex, a zero radius stops a pole but not a taper,
// and an axis of 0 or -3 stops SinNormal while 7 or 9 lets it run on without moving a vertex.
const FrameCase kStillRebuilds[] = {
    {"Taper1DFactor1", "Taper1DController",
     [](SG::Controller& c) { setFloat(c, "Radius", 1); setFloat(c, "Factor", 1); }, 0.5f},
    {"Taper1DRadius0", "Taper1DController", [](SG::Controller& c) { setFloat(c, "Factor", 2); }, 0.5f},
    {"Taper2DAxis7", "Taper2DController",
     [](SG::Controller& c) { setInteger(c, "Axis", 7); setFloat(c, "Radius", 1); setFloat(c, "FactorA", 2); },
     0.5f},
    {"Taper2DRadius0", "Taper2DController", [](SG::Controller& c) { setFloat(c, "FactorB", 2); }, 0.5f},
    {"VortexAngle0", "VortexController", [](SG::Controller& c) { setFloat(c, "Radius", 2); }, 0.5f},
    {"VortexAsCreated", "VortexController", [](SG::Controller&) {}, 0.5f},
    {"VortexRadius0", "VortexController", [](SG::Controller& c) { setFloat(c, "Angle", 2); }, 0.5f},
    {"SinWaveAsCreated", "SinWaveController", [](SG::Controller&) {}, 0.5f}, // "Flex" 0
    {"WaveAmplitude0", "WaveController", [](SG::Controller& c) { setFloat(c, "Amplitude", 0); }, 0.5f},
    {"SinNormalAxis7", "SinNormalController",
     [](SG::Controller& c) { setInteger(c, "Axis", 7); setFloat(c, "Wavelength", 1); setFloat(c, "Amplitude", 1); },
     0.5f},
    {"SinNormalAxis9", "SinNormalController",
     [](SG::Controller& c) { setInteger(c, "Axis", 9); setFloat(c, "Wavelength", 1); setFloat(c, "Amplitude", 1); },
     0.5f},
    {"PerlinDisplace0", "PerlinController",
     [](SG::Controller& c) { setInteger(c, "Displace", 0); setInteger(c, "Type", 2); }, 0.5f},
};

class DeformerStillRebuilds : public SGTest::LibraryFixture, public testing::WithParamInterface<FrameCase> {};

// Both halves are needed: equal positions alone would also pass for a deformer that stopped early,
// and the preset normals of length 7 rule that out.
TEST_P(DeformerStillRebuilds, MovesNothingButRebuildsUnitNormals)
{
    std::vector<SG::MeshVertex> before;
    const Ref<SG::Mesh> mesh = deformLattice(GetParam(), before);
    EXPECT_TRUE(samePositions(before, mesh->getVertices()));
    for (const SG::MeshVertex& v : mesh->getVertices())
        ASSERT_NEAR(v.normal.length(), 1.0f, 1e-6f);
    // An infinite or NaN radius would mean that a bad number reached the bounds although the
    // positions look unchanged.
    EXPECT_TRUE(std::isfinite(mesh->getBounds().getRadius()));
}

INSTANTIATE_TEST_SUITE_P(Table, DeformerStillRebuilds, testing::ValuesIn(kStillRebuilds),
                         [](const testing::TestParamInfo<FrameCase>& c) { return std::string(c.param.name); });

// Gives a new controller on each call with only the angle set; radius and axis stay as created
// unless the test changes them.
Ref<SG::Controller> bend(float angle)
{
    Ref<SG::Controller> c = makeController("BendController");
    setFloat(*c, "Angle", angle);
    return c;
}

// Axis 2 turns about z, and the turn grows with z, so a vertex at z = 1 gets the full angle with
// the created radius.
Ref<SG::Controller> twist(float angle)
{
    Ref<SG::Controller> c = makeController("TwistController");
    setInteger(*c, "Axis", 2);
    setFloat(*c, "Angle", angle);
    return c;
}

class DeformerFrame : public SGTest::LibraryFixture {};

TEST_F(DeformerFrame, LeavesAloneWhatIsNoDeformableModel)
{
    // Under a group, beside a model of the mesh; on a buffer mesh; not attached at all.
    const Ref<SG::Mesh> mesh = presetLattice();
    const std::vector<SG::MeshVertex> before = mesh->getVertices();
    const Ref<SG::Model> model = SGTest::modelWith(mesh, {});
    Ref<SG::Group> group(new SG::Group);
    group->addChild(model);
    // The bend belongs to the group and not to the model below it. A deformer works on the mesh of
    // its owner, and a group has none of its own.
    group->addController(bend(1));
    group->updateTree(0);
    EXPECT_TRUE(sameBytes(before, mesh->getVertices())) << "group owner";

    // A model without a mesh must survive the update and still have none afterwards.
    const Ref<SG::Model> empty = SGTest::modelWith(Ref<SG::Mesh>(), {bend(1)});
    empty->updateTree(0);
    EXPECT_FALSE(empty->getMesh());

    // The same mesh is used again, which works because the group left it unchanged, so `before`
    // still describes it. The two deformers have angles that would move it.
    mesh->setFlags(SG::Mesh::kNormals | SG::Mesh::kBuffers);
    SGTest::modelWith(mesh, {bend(1), twist(1)})->updateTree(0);
    EXPECT_TRUE(sameBytes(before, mesh->getVertices())) << "buffer mesh";

    // No owner at all. There is nothing to compare, so these calls pass by returning.
    bend(1)->apply(0);
    twist(1)->apply(0);
}

TEST_F(DeformerFrame, EachFrameStartsFromRestUnlessTheMeshIsNotDeformable)
{
    const Ref<SG::Mesh> mesh = SGTest::makeLattice();
    const Ref<SG::Model> model = SGTest::modelWith(mesh, {twist(0.7f)});
    model->updateTree(0.25f);
    const std::vector<SG::MeshVertex> first = mesh->getVertices();
    // The same time as before, so the result may differ only if the second update began from the
    // twisted shape; it would then be turned by up to 1.4 instead of 0.7.
    model->updateTree(0.25f);
    EXPECT_TRUE(sameBytes(first, mesh->getVertices()));

    // Neither buffers nor client arrays: no restore, so each frame twists the last one's
    // shape again; two eighth turns about z make a quarter turn.
    const Ref<SG::Mesh> plain(new SG::Mesh({SGTest::vertexAt(1, 0, 1)}, {}));
    // Clears the flags, so that neither kind of array is set and the mesh falls outside the
    // restore.
    plain->setFlags(0);
    const Ref<SG::Model> again = SGTest::modelWith(plain, {twist(kHalfPi / 2)});
    again->updateTree(0);
    again->updateTree(0);
    // Starting at (1, 0), the first update gives about (0.707, 0.707) and the second (0, 1). With
    // a restore in between, it would end at the first of these.
    EXPECT_NEAR(plain->getVertex(0).position.x, 0, 1e-6);
    EXPECT_NEAR(plain->getVertex(0).position.y, 1, 1e-6);
}

TEST_F(DeformerFrame, AChainEqualsTheComposedFormulasInListOrder)
{
    // Both deformers work in one update, the second on the vertices that the first has just
    // written.
    const Ref<SG::Mesh> chained = SGTest::makeLattice();
    SGTest::modelWith(chained, {bend(1.2f), twist(0.8f)})->updateTree(0);

    // The same two steps, one model each, the second starting where the first ended.
    const Ref<SG::Mesh> bent = SGTest::makeLattice();
    SGTest::modelWith(bent, {bend(1.2f)})->updateTree(0);
    // The bent vertices become the starting shape of a new mesh, so its own restore returns to the
    // bent shape and not to the flat lattice.
    const Ref<SG::Mesh> composed(new SG::Mesh(bent->getVertices(), bent->getFaces()));
    // The flags decide whether and how a mesh is deformed, so the copy needs those of the original
    // to go through the same steps.
    composed->setFlags(bent->getFlags());
    SGTest::modelWith(composed, {twist(0.8f)})->updateTree(0);
    EXPECT_TRUE(samePositions(composed->getVertices(), chained->getVertices()));

    // The reverse order must give a clearly different shape. Without this check, the test above
    // would also pass for a pair of deformers whose order does not matter.
    const Ref<SG::Mesh> swapped = SGTest::makeLattice();
    SGTest::modelWith(swapped, {twist(0.8f), bend(1.2f)})->updateTree(0);
    float largest = 0;
    for (uint32_t i = 0; i < swapped->getVertexCount(); ++i)
        largest = std::max(largest, swapped->getVertex(i).position.distance(chained->getVertex(i).position));
    EXPECT_GT(largest, 0.1f);
}

TEST_F(DeformerFrame, BoundsAfterTheUpdateEncloseTheDeformedShape)
{
    const Ref<SG::Mesh> mesh = SGTest::makeLattice();
    // The pole follows the bend in the list, so the bounds have to reflect the last deformer and
    // not just the first.
    Ref<SG::Controller> pole = makeController("Pole1DController");
    setFloat(*pole, "Radius", 1.5f);
    setFloat(*pole, "Factor", 3);
    setVector(*pole, "Direction", {0, 0, 1});
    const Ref<SG::Model> model = SGTest::modelWith(mesh, {bend(2), pole});
    model->updateTree(0);
    // Read from the model after the update, since bounds taken earlier would describe the rest
    // shape.
    const Vis::BoundingSphere& bounds = model->getBoundingSphere();
    // The small factor on the radius allows for rounding at vertices that lie on the sphere
    // itself.
    for (const SG::MeshVertex& v : mesh->getVertices())
        EXPECT_LE(v.position.distance(bounds.getCenter()), bounds.getRadius() * 1.00001f);
    EXPECT_GT(bounds.getRadius(), 2.5f); // the pole pushed the centre out to z = 3
}

TEST_F(DeformerFrame, BendingASheetGivesRadialNormals)
{
    const Ref<SG::Mesh> sheet = SGTest::makeSheet(8);
    Ref<SG::Controller> c = bend(kHalfPi);
    // The axis is set explicitly, because the expected cylinder below depends on it.
    setInteger(*c, "Axis", 2);
    SGTest::modelWith(sheet, {c})->updateTree(0);

    // A quarter cylinder of radius 2/pi about the line x = 2/pi, y = 0.
    const float r = 2 / 3.1415927f;
    // Rows have 9 vertices for 8 steps, hence the index z * 9 + y. Border vertices are left out:
    // they have faces on one side only, which tilts their averaged normal away from the radial
    // direction.
    for (uint32_t z = 1; z < 8; ++z)
        for (uint32_t y = 1; y < 8; ++y) {
            const SG::MeshVertex& v = sheet->getVertex(z * 9 + y);
            const Math::Vector3 radial(v.position.x - r, v.position.y, 0);
            EXPECT_NEAR(radial.length(), r, 1e-5f);
            // The absolute value accepts normals that point towards the axis or away from it, as
            // the winding of the sheet decides which. A value of 0.999 allows an angle of about
            // 2.6 degrees.
            EXPECT_GT(std::fabs(v.normal.dot(radial.normalized())), 0.999f) << "vertex " << z * 9 + y;
        }
}

// Counts its calls; adds nothing.
class CountingFunction : public Core::Function {
public:
    // Returns 0 so that the angle stays at its own value of 1; the bend then runs in full instead
    // of stopping on a zero angle.
    float evaluate(float) override
    {
        ++calls;
        return 0;
    }
    // Public, so that the test can read it through the reference it keeps after handing the
    // function to the variable.
    int calls = 0;
};

TEST_F(DeformerFrame, EvaluatesEachParameterOncePerApply)
{
    const Ref<SG::Controller> c = bend(1);
    Ref<CountingFunction> counter(new CountingFunction);
    // The cast to a reference throws if "Angle" is not a float variable, so the test cannot go on
    // with a wrong type.
    dynamic_cast<Core::FloatVariable&>(*c->findVariable("Angle")).setFunction(counter);
    const Ref<SG::Model> model = SGTest::modelWith(SGTest::makeLattice(), {c});
    for (float t : {0.0f, 0.1f, 0.2f})
        model->updateTree(t);
    // Three updates, three calls. Evaluating the angle again for each vertex would give a much
    // larger count, and would let a function with a state of its own change the angle in the
    // middle of a mesh.
    EXPECT_EQ(counter->calls, 3);
}

} // namespace

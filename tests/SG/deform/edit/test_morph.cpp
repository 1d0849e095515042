// The morph controller: the closed Catmull-Rom blend against a double-precision oracle and
// hand values, the amounts that stop it, short targets, and its stream (layout, round
// trip, counts that the stream cannot hold). Also the three classes' names and keys.
#include "SG/support/ByteWriter.h"
#include "SG/support/DeformFixtures.h"
#include "SG/support/LibraryFixture.h"
#include "SG/support/MeshFixtures.h"
#include "SG/support/MorphFixtures.h"
#include "SG/support/StreamFixtures.h"

#include "Core/stream/ClassRegistry.h"
#include "Core/variables/FloatVariable.h"
#include "SG/deform/edit/MorphController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using Core::Ref;
using Math::Vector3;

// Checks the blend of closed Catmull-Rom morph targets, first on one-vertex meshes whose results
// can be worked out by hand, then on a whole sheet against a double-precision formula. A mesh at
// rest is given a morph, the amount is set, the model's tree is updated and the vertices are read
// back. The stream tests write a controller to a frame and read it back, or build frames by hand
// with counts that do not match their data. A last table-driven test compares names and variables
// of three controller classes.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

SG::MeshVertex at(float x, float y, float z) { return SGTest::vertexAt(x, y, z); } // normal and texture 0

// A morph with one-vertex targets on a one-vertex mesh whose normal is preset to (0, 0, 7).
struct PointMorph {
    // The mesh is kept here as well as in the model, so that tests can read the deformed vertex
    // straight from it.
    Ref<SG::Mesh> mesh{new SG::Mesh};
    Ref<SG::MorphController> morph{new SG::MorphController};
    Ref<SG::Model> model;

    // Each point becomes one target, in list order, so the index of a point is the whole amount at
    // which the morph reaches it.
    explicit PointMorph(std::initializer_list<Vector3> points)
    {
        // The rest position (9, 9, 9) is far from the points the tests use, so a morph that did
        // nothing cannot be mistaken for one that hit a target.
        SG::MeshVertex rest = at(9, 9, 9);
        // A rebuilt normal would have length 1 or so, hence a length of 7 still in place shows
        // that the normals were not touched.
        rest.normal = Vector3(0, 0, 7);
        mesh->addVertex(rest);
        // Client arrays make the mesh one that the morph works on; with kBuffers instead, the same
        // setup stays at rest, as a later test shows.
        mesh->setFlags(SG::Mesh::kClientArrays);
        int i = 0;
        for (const Vector3& p : points)
            morph->addTarget({"t" + std::to_string(i++), {at(p.x, p.y, p.z)}});
        model = SGTest::modelWith(mesh, {morph});
    }
    // Sets the amount, runs one update at time 0 and returns the only vertex. It can be called
    // repeatedly on one object, because an update starts from the rest shape and not from the last
    // result.
    Vector3 shapeAt(float amount)
    {
        SGTest::setFloat(*morph, "Amount", amount);
        model->updateTree(0);
        return mesh->getVertex(0).position;
    }
};

// Compares with EXPECT_EQ and no tolerance, which suits whole amounts: there the blend weights are
// exactly 1 and 0, so a target must come back unrounded.
void expectExactly(const Vector3& expected, const Vector3& actual, const std::string& what)
{
    EXPECT_EQ(expected.x, actual.x) << what;
    EXPECT_EQ(expected.y, actual.y) << what;
    EXPECT_EQ(expected.z, actual.z) << what;
}

class Morph : public SGTest::LibraryFixture {};

TEST_F(Morph, HandValuesOfThreeTargets)
{
    PointMorph m({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    expectExactly({0, 0, 0}, m.shapeAt(0), "amount 0 is target 0");
    // A second object whose "Amount" is never set, so that the value the controller was created
    // with is what gets tested.
    PointMorph byDefault({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    byDefault.model->updateTree(0);
    expectExactly({1, 0, 0}, byDefault.mesh->getVertex(0).position, "the default amount is target 1");
    // Amount 2.5 runs from target 2 to target 0, with target 1 as both outer neighbours. The
    // weights are 0.5, 0.5, 0.125 and -0.125, so x = -0.5 * 0.125 + 0.5 * -0.125 = -0.125 and y =
    // 0.5 + (-0.5) * (-0.125) = 0.5625.
    const Vector3 half = m.shapeAt(2.5f);
    EXPECT_FLOAT_EQ(half.x, -0.125f);
    EXPECT_FLOAT_EQ(half.y, 0.5625f);
    EXPECT_EQ(half.z, 0.0f);
    const Vector3 quarter = m.shapeAt(0.25f);
    // Exact equality is possible because 0.25 and 3.25 are both exact floats, so wrapping by 3
    // loses nothing of the fraction.
    expectExactly(quarter, m.shapeAt(3.25f), "3.25 wraps to 0.25");
    expectExactly({0, 1, 0}, m.shapeAt(5), "5 is target 2");
}

TEST_F(Morph, TwoTargetsMeetHalfway)
{
    // With two targets the neighbour before and the neighbour after are the same one, so both
    // tangents are zero. What remains at 0.5 is half of each target: (1, 2, -3).
    PointMorph m({{0, 0, 0}, {2, 4, -6}});
    const Vector3 mid = m.shapeAt(0.5f);
    EXPECT_FLOAT_EQ(mid.x, 1);
    EXPECT_FLOAT_EQ(mid.y, 2);
    EXPECT_FLOAT_EQ(mid.z, -3);
}

TEST_F(Morph, AmountsThatStopLeaveTheRestShapeAndItsNormals)
{
    // Negative, infinite and NaN amounts must stop the morph before it writes positions or
    // rebuilds normals. A new object per amount keeps one case from hiding the effect of another.
    for (float amount : {-0.5f, -kInfinity, kInfinity, kNaN}) {
        PointMorph m({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        expectExactly({9, 9, 9}, m.shapeAt(amount), "amount " + std::to_string(amount));
        expectExactly({0, 0, 7}, m.mesh->getVertex(0).normal, "normal at " + std::to_string(amount));
    }
    PointMorph m({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // The amount is a good one here and would give (1, 0, 0), so only the NaN time can be the
    // cause of the rest shape.
    SGTest::setFloat(*m.morph, "Amount", 1);
    m.model->updateTree(kNaN);
    expectExactly({9, 9, 9}, m.mesh->getVertex(0).position, "a NaN time");
}

TEST_F(Morph, AHugeAmountIsAWholeTarget)
{
    // Floats this large have no fraction, so the result must be one target exactly. 1e30 does not
    // fit a 64-bit integer either, so the wrap has to be taken in floating point before any
    // conversion to an index.
    PointMorph m({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // 1e30 as a float is 1000000015047466219876688855040, a multiple of 3.
    expectExactly({0, 0, 0}, m.shapeAt(1e30f), "1e30");
    // 16777220 = 3 * 5592406 + 2, and it is an exact float although spacing is already 2 at this
    // size.
    expectExactly({0, 1, 0}, m.shapeAt(16777220.0f), "2^24 + 4, which is 2 modulo 3");
}

TEST_F(Morph, FewerThanTwoTargetsOrNoModelDoNothing)
{
    PointMorph one({{1, 2, 3}});
    expectExactly({9, 9, 9}, one.shapeAt(0), "one target");

    // Passes if the call returns: two targets are present, so the lack of an owner is what must
    // end it.
    Ref<SG::MorphController> detached(new SG::MorphController);
    detached->addTarget({"a", {at(1, 1, 1)}});
    detached->addTarget({"b", {at(2, 2, 2)}});
    detached->apply(0); // no owner, nothing to reach

    PointMorph buffers({{1, 0, 0}, {0, 1, 0}});
    // The flag changes after the model was built, and apply is called directly. With the created
    // amount of 1 a working morph would give (0, 1, 0).
    buffers.mesh->setFlags(SG::Mesh::kBuffers);
    buffers.morph->apply(0.5f);
    expectExactly({9, 9, 9}, buffers.mesh->getVertex(0).position, "buffer mesh");
}

// The Part's formula in double precision.
Vector3 oracle(const std::vector<SG::MorphTarget>& targets, double amount, size_t v)
{
    const int64_t n = int64_t(targets.size());
    const double whole = std::floor(amount);
    const double f = amount - whole;
    // The wrap is done on doubles, and the index is made an integer only once it is below n. The
    // amount must not be negative, since fmod would then return a negative index.
    const int64_t i1 = int64_t(std::fmod(whole, double(n)));
    // Adding n before taking the remainder keeps the predecessor of target 0 from being -1; with n
    // = 5 it is 4.
    const int64_t i0 = (i1 + n - 1) % n, i2 = (i1 + 1) % n, i3 = (i2 + 1) % n;
    // Cubic Hermite weights: h1 and h2 for the two end points, h3 and h4 for their tangents. At f
    // = 0 they are 1, 0, 0, 0, which gives target i1 itself.
    const double h1 = 2 * f * f * f - 3 * f * f + 1, h2 = -2 * f * f * f + 3 * f * f;
    const double h3 = f * f * f - 2 * f * f + f, h4 = f * f * f - f * f;
    Vector3 result;
    for (int c = 0; c < 3; ++c) {
        const double p0 = targets[size_t(i0)].vertices[v].position[c], p1 = targets[size_t(i1)].vertices[v].position[c];
        const double p2 = targets[size_t(i2)].vertices[v].position[c], p3 = targets[size_t(i3)].vertices[v].position[c];
        // A tangent is half the difference between the two neighbours of its target, and rounding
        // to float happens once, at the end.
        result[c] = float(p1 * h1 + (p2 - p0) * 0.5 * h3 + (p3 - p1) * 0.5 * h4 + p2 * h2);
    }
    return result;
}

TEST_F(Morph, MatchesTheFormulaOverRandomTargetsAndRebuildsUnitNormals)
{
    // The fixed seed makes the targets the same on each run, so a failure can be repeated.
    std::mt19937 random(29);
    std::uniform_real_distribution<float> jitter(-0.1f, 0.1f);
    const Ref<SG::Mesh> mesh = SGTest::makeSheet(6);
    mesh->setFlags(SG::Mesh::kClientArrays);
    Ref<SG::MorphController> morph(new SG::MorphController);
    for (int t = 0; t < 5; ++t)
        morph->addTarget(SGTest::targetOf("t" + std::to_string(t), *mesh, [&](const Vector3& p) {
            // The x of the sheet is replaced by jitter, while y is stretched by 20 percent more
            // per target, so the targets differ clearly from each other.
            return Vector3(jitter(random), p.y * (1 + 0.2f * t) + jitter(random), p.z + jitter(random));
        }));
    const Ref<SG::Model> model = SGTest::modelWith(mesh, {morph});
    // With five targets, 4.5 blends across the closing step from target 4 to 0, 7.25 wraps to 2.25
    // and 123.875 to 3.875.
    for (float amount : {0.0f, 0.3f, 1.0f, 1.75f, 2.5f, 3.99f, 4.5f, 7.25f, 123.875f}) {
        SGTest::setFloat(*morph, "Amount", amount);
        model->updateTree(1);
        for (size_t v = 0; v < mesh->getVertexCount(); ++v) {
            const Vector3 expected = oracle(morph->getTargets(), amount, v);
            const Vector3& actual = mesh->getVertex(uint32_t(v)).position;
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(expected[c], actual[c], 1e-5) << "amount " << amount << ", vertex " << v;
            ASSERT_NEAR(mesh->getVertex(uint32_t(v)).normal.length(), 1.0f, 1e-5);
        }
        EXPECT_TRUE(mesh->hasFlags(SG::Mesh::kNormals));
    }
}

TEST_F(Morph, ShortTargetsMorphOnlyTheVerticesTheyHave)
{
    const Ref<SG::Mesh> quad = SGTest::makeQuad();
    Ref<SG::MorphController> morph(new SG::MorphController);
    // Three vertices per target against the quad's four. Amount 2 selects the third target, whose
    // z is 3.
    for (float z : {1.0f, 2.0f, 3.0f})
        morph->addTarget({"short", {at(0, 0, z), at(1, 0, z), at(1, 1, z)}});
    const Ref<SG::Model> model = SGTest::modelWith(quad, {morph});
    SGTest::setFloat(*morph, "Amount", 2);
    model->updateTree(0);
    for (uint32_t v = 0; v < 3; ++v)
        EXPECT_EQ(quad->getVertex(v).position.z, 3.0f) << v;
    expectExactly({0, 1, 0}, quad->getVertex(3).position, "the fourth keeps its rest position");
}

// Stream.
Ref<SG::MorphController> richMorph()
{
    Ref<SG::MorphController> morph(new SG::MorphController);
    SGTest::setFloat(*morph, "Amount", 2.75f);
    morph->setName("shapes");
    for (int t = 0; t < 3; ++t) {
        SG::MorphTarget target{"shape " + std::to_string(t), {}};
        for (int v = 0; v < 4; ++v) {
            SG::MeshVertex vertex = SGTest::vertexAt(float(t), float(v), -1.5f, 0.25f * float(v), 1 - 0.5f * float(t));
            vertex.normal = Vector3(0.6f, -0.8f, float(t));
            target.vertices.push_back(vertex);
        }
        morph->addTarget(target);
    }
    return morph;
}

TEST_F(Morph, StreamLayoutAndByteExactRoundTrip)
{
    const std::string frame = SGFixtures::frameOf(richMorph());
    const Ref<SG::MorphController> back = SGFixtures::readFrame<SG::MorphController>(frame);
    ASSERT_TRUE(back);
    // Writing the copy again and comparing frames also checks the parts that have no assertion of
    // their own, such as the name and the amount.
    EXPECT_EQ(SGFixtures::frameOf(back), frame);
    ASSERT_EQ(back->getTargets().size(), 3u);
    EXPECT_EQ(back->getTargets()[2].name, "shape 2");
    const SG::MeshVertex& v = back->getTargets()[2].vertices[3];
    EXPECT_EQ(v.normal.z, 2.0f);
    EXPECT_EQ(v.u, 0.75f);
    EXPECT_EQ(v.v, 0.0f);

    // After the controller part: V, T, then per target its name and V 32-byte records.
    SGFixtures::ByteWriter expected;
    // The vertex count comes first and is shared by all targets; it is not repeated per target.
    expected.u32(4).u32(3);
    for (int t = 0; t < 3; ++t) {
        expected.str("shape " + std::to_string(t));
        for (int i = 0; i < 4; ++i)
            expected.vec3(float(t), float(i), -1.5f).vec3(0.6f, -0.8f, float(t)).f32(0.25f * float(i)).f32(1 - 0.5f * float(t));
    }
    // Compared from the end, so the test does not depend on the length of the controller part
    // before it.
    EXPECT_EQ(frame.substr(frame.size() - expected.bytes().size()), expected.bytes());
}

TEST_F(Morph, WithoutTargetsItWritesNoVertices)
{
    Ref<SG::MorphController> empty(new SG::MorphController);
    const std::string frame = SGFixtures::frameOf(empty);
    // Two 32-bit counts, both zero.
    EXPECT_EQ(frame.substr(frame.size() - 8), std::string(8, '\0'));

    Ref<SG::MorphController> uneven(new SG::MorphController);
    // One shared count cannot describe targets of 3 and 2 vertices, so the first is written with 2
    // and loses its third vertex.
    uneven->addTarget({"three", {at(0, 0, 0), at(1, 0, 0), at(2, 0, 0)}});
    uneven->addTarget({"two", {at(5, 0, 0), at(6, 0, 0)}});
    const Ref<SG::MorphController> back = SGFixtures::readFrame<SG::MorphController>(SGFixtures::frameOf(uneven));
    ASSERT_EQ(back->getTargets().size(), 2u);
    EXPECT_EQ(back->getTargets()[0].vertices.size(), 2u) << "the stream holds what it declares";
}

// Counts that the frame declares, while its data hold one target with one vertex record.
struct BadCounts {
    const char* name;
    uint32_t vertexCount, targetCount;
    friend void PrintTo(const BadCounts& c, std::ostream* os) { *os << c.name; }
};

// 0x08000000 * 32 is 0 in 32 bits, so a size check in that width would let the case through;
// "OneRecordShort" is the smallest mismatch.
const BadCounts kBadCounts[] = {
    {"AllTargets", 1, 0xFFFFFFFFu},
    {"AllVertices", 0xFFFFFFFFu, 1},
    {"Both", 0xFFFFFFFFu, 0xFFFFFFFFu},
    {"ProductWrapsIn32Bits", 0x08000000u, 2}, // 32 V is 2^32
    {"OneRecordShort", 2, 1},
};

class MorphBadCounts : public SGTest::LibraryFixture, public testing::WithParamInterface<BadCounts> {};

TEST_P(MorphBadCounts, AreAnErrorBeforeAnyBigAllocation)
{
    const std::string frame = SGFixtures::ByteWriter()
                                  .str("MorphController").u32(0).str("Morph")
                                  .u32(GetParam().vertexCount).u32(GetParam().targetCount)
                                  .str("t").vec3(1, 2, 3).vec3(0, 0, 1).f32(0).f32(0)
                                  .bytes();
    // The exception type matters: std::bad_alloc and std::length_error are not runtime errors, so
    // a reader that tried to allocate first would fail here.
    EXPECT_THROW(SGFixtures::readFrame<SG::MorphController>(frame), std::runtime_error);
}

INSTANTIATE_TEST_SUITE_P(Table, MorphBadCounts, testing::ValuesIn(kBadCounts),
                         [](const testing::TestParamInfo<BadCounts>& c) { return std::string(c.param.name); });

TEST_F(Morph, HugeVerticesWithoutTargetsAreInertAndEveryCutIsAnError)
{
    // A vertex count without targets describes no data, so even the largest one must be read
    // without error.
    const std::string inert = SGFixtures::ByteWriter().str("MorphController").u32(0).str("Morph")
                                  .u32(0xFFFFFFFFu).u32(0).bytes();
    const Ref<SG::MorphController> morph = SGFixtures::readFrame<SG::MorphController>(inert);
    EXPECT_TRUE(morph->getTargets().empty());

    const std::string frame = SGFixtures::frameOf(richMorph());
    // Cuts the frame at each length from 0 to one byte short, so a missing end must be noticed in
    // each field.
    for (size_t keep = 0; keep < frame.size(); ++keep)
        EXPECT_THROW(SGFixtures::readFrame<SG::MorphController>(frame.substr(0, keep)), std::runtime_error) << keep;
}

// Names, controller names and variables of the three classes.
struct ClassCase {
    const char* className;
    const char* controllerName;
    size_t variables;
    friend void PrintTo(const ClassCase& c, std::ostream* os) { *os << c.controllerName; }
};

const ClassCase kClasses[] = {
    {"BevelController", "Bevel", 0},
    {"ExtrudeController", "Extrude", 0},
    {"MorphController", "Morph", 1},
};

class MeshControllerClass : public SGTest::LibraryFixture, public testing::WithParamInterface<ClassCase> {};

TEST_P(MeshControllerClass, NamesAndVariables)
{
    const ClassCase& c = GetParam();
    const Ref<SG::Controller> controller = SGTest::makeController(c.className);
    EXPECT_EQ(controller->getName(), c.controllerName);
    EXPECT_EQ(controller->getVariables().size(), c.variables);
    // The length includes the closing zero, so a longer class name with the same beginning would
    // not match.
    EXPECT_EQ(SGFixtures::frameOf(controller).substr(0, strlen(c.className) + 1), std::string(c.className) + '\0');
    if (c.variables == 0)
        return;
    // Reached only by classes with variables, which in this table is the morph alone.
    const Ref<Core::Variable> amount = controller->findVariable("Amount");
    auto* number = dynamic_cast<Core::FloatVariable*>(amount.get());
    ASSERT_TRUE(number);
    EXPECT_EQ(number->getValue(), 1.0f);
    EXPECT_EQ(number->getDescription(), "morph amount");
    EXPECT_EQ(number->getFlag1(), 0);
    EXPECT_EQ(number->getNotify(), 0);
    EXPECT_EQ(number->getFlag3(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, MeshControllerClass, testing::ValuesIn(kClasses),
                         [](const testing::TestParamInfo<ClassCase>& c) { return std::string(c.param.controllerName); });

} // namespace

// The pipe: the tube worked by hand, growth over time, the superformula, the stream part,
// paths the sweep frame must survive, the bounding sphere, and hostile values.
#include "Core/variables/FloatVariable.h"
#include "Core/stream/Stream.h"
#include "Rend/programs/Shader.h"
#include "Rend/programs/ShaderLibrary.h"
#include "SG/geometry/Pipe.h"
#include "SG/support/PipeFixtures.h"
#include "SG/support/Probes.h"
#include "SG/support/SGFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

using Math::Vector3;

namespace {

constexpr float kPi = 3.14159265f;

// A tolerance of 0 demands equal components, and a NaN fails at any tolerance. These are EXPECT
// checks, so a mismatch is reported with its label and the caller's loop goes on.
void expectNear(const Vector3& actual, const Vector3& expected, float tolerance, const std::string& what = "")
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

TEST(Pipe, HandComputedTubeAtTheEndOfItsWindow)
{
    const Core::Ref<SG::Pipe> pipe = PipeFixtures::handTube();
    const Core::Ref<SG::TransformController> transform = PipeFixtures::transformOf(pipe);
    // Rotation and scale are set on the controller so that the end of the test can tell them
    // apart: the rotation must leave no trace in the vertices or the world matrix, while the scale
    // must still act on drawing.
    Core::refCast<Core::Vector3Variable>(transform->findVariable("Rotation"))->setValue({0.3f, 0, 0});
    Core::refCast<Core::Vector3Variable>(transform->findVariable("Scale"))->setValue({2, 2, 2});
    pipe->updateTree(10);

    ASSERT_EQ(pipe->getRingCount(), 10);
    const auto& v = pipe->getVertices();
    const auto& n = pipe->getNormals();
    // Ten rings of 4 make 40 tube vertices. Each cap adds a centre and its own copy of the 4 rim
    // vertices, 2 · 5 = 10, because a rim vertex needs an axial normal there and a radial one on
    // the tube.
    ASSERT_EQ(v.size(), 50u);
    ASSERT_EQ(n.size(), 50u);
    // The 9 gaps between rings hold 4 quads of 6 indices each, 216 in all, and the two caps hold 4
    // triangles each, 24 more.
    ASSERT_EQ(pipe->getIndices().size(), 240u);
    for (int ring = 0; ring < 10; ++ring) {
        // With t = 10 and dt = 1, ring 8 stands at x = 9 and ring 9 at x = 11. No ring stands at x
        // = 10, so the last gap is twice as long as the others.
        const float x = ring < 9 ? static_cast<float>(ring + 1) : 11; // the last ring sits at P(t + dt)
        for (int j = 0; j < 4; ++j) {
            const float phi = static_cast<float>(j) * kPi / 2;
            const std::string at = "ring " + std::to_string(ring) + " vertex " + std::to_string(j);
            expectNear(v[size_t(ring * 4 + j)], {x, 5 + std::cos(phi), std::sin(phi)}, 1e-5f, at);
            // Radial normals are asserted for rings 1 to 7 only. Both end rings and ring 8, which
            // borders the longer last gap, are left out of this check.
            if (ring >= 1 && ring <= 7)
                expectNear(n[size_t(ring * 4 + j)], {0, std::cos(phi), std::sin(phi)}, 1e-6f, at);
        }
    }
    // The caps' triangles come first, then the tube's; their own vertices face outwards.
    expectNear(v[40], {1, 5, 0}, 1e-6f, "first cap centre");
    expectNear(v[45], {11, 5, 0}, 1e-6f, "second cap centre");
    for (size_t i = 40; i < 45; ++i)
        expectNear(n[i], {-1, 0, 0}, 1e-6f, "first cap");
    for (size_t i = 45; i < 50; ++i)
        expectNear(n[i], {1, 0, 0}, 1e-6f, "second cap");
    // A cap has 4 triangles, so the first fills indices 0 to 11 starting at its centre 40, the
    // second fills 12 to 23 starting at its centre 45, and the tube begins at 24 with vertices
    // below 40.
    const auto& indices = pipe->getIndices();
    EXPECT_EQ(indices[0], 40u);
    EXPECT_EQ(indices[12], 45u);
    EXPECT_LT(indices[24], 40u);

    // The sphere follows the path, not the rings: the path runs from x = 0 to 11, so the centre is
    // at 5.5, and the half length 5.5 plus twice the radius 1 gives 7.5.
    expectNear(pipe->getBoundingSphere().getCenter(), {5.5f, 5, 0}, 1e-6f);
    EXPECT_FLOAT_EQ(pipe->getBoundingSphere().getRadius(), 7.5f);
    // The vertices already stand where the animation put the node: only scale and pivot act.
    expectNear(pipe->getPosition(), {}, 0);
    expectNear(pipe->getRotation(), {}, 0);
    // v[0] is (1, 6, 0) and has to come out as (2, 12, 0). A second use of the node's position or
    // of the 0.3 rotation would move it away from there.
    const Vector3 drawn = pipe->getWorldMatrix() * v[0];
    expectNear(drawn, v[0] * 2, 1e-5f);
}

// With 4 sides, a built tube of n rings has 4n + 10 vertices and 24n indices, so 5 rings give 30
// and 120. A count of 0 rings stands for a tube that was not built.
struct Growth {
    const char* name;
    float t;
    int32_t rings;
    size_t vertices, indices;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name in messages
    // instead of the struct's raw bytes.
    friend void PrintTo(const Growth& c, std::ostream* os) { *os << c.name; }
};

const Growth kGrowth[] = {
    {"Before_the_window", -1, 0, 0, 0},
    {"At_its_start", 0, 0, 0, 0},
    {"One_ring_due", 1, 0, 0, 0},
    {"Two_rings_due", 1.0001f, 2, 18, 48},
    {"Halfway", 5, 5, 30, 120},
    {"Past_its_end", 13, 10, 50, 240},
};

class PipeGrowth : public testing::TestWithParam<Growth> {};

TEST_P(PipeGrowth, RingsVerticesAndIndices)
{
    const Core::Ref<SG::Pipe> pipe = PipeFixtures::handTube();
    pipe->updateTree(10); // a full build first: a later, smaller one leaves nothing of it
    pipe->updateTree(GetParam().t);
    EXPECT_EQ(pipe->getVertices().size(), GetParam().vertices);
    EXPECT_EQ(pipe->getNormals().size(), GetParam().vertices);
    EXPECT_EQ(pipe->getIndices().size(), GetParam().indices);
    // When nothing is built, only the empty arrays are required; the ring count is left
    // unasserted.
    if (GetParam().rings > 0) {
        EXPECT_EQ(pipe->getRingCount(), GetParam().rings);
    }
}

INSTANTIATE_TEST_SUITE_P(Window, PipeGrowth, testing::ValuesIn(kGrowth), caseName<Growth>);

TEST(PipeGrowth, PastTheWindowOnlyTheLastRingMoves)
{
    const Core::Ref<SG::Pipe> pipe = PipeFixtures::handTube();
    pipe->updateTree(10);
    // Taken by value, so that the second update cannot change what the later vertices are compared
    // with.
    const std::vector<Vector3> atEnd = pipe->getVertices();
    pipe->updateTree(20);
    const auto& later = pipe->getVertices();
    ASSERT_EQ(later.size(), atEnd.size());
    // Vertices 0 to 35 are rings 0 to 8 and must match exactly. The last ring, 36 to 39, goes on
    // following the path to P(20 + 1), x = 21, although the window ended at 10.
    for (size_t i = 0; i < 36; ++i)
        expectNear(later[i], atEnd[i], 0, std::to_string(i));
    for (size_t i = 36; i < 40; ++i)
        EXPECT_FLOAT_EQ(later[i].x, 21);
}

// Counts and step in single precision: duration · samples and samples · elapsed are float
// products, so a window of 0.7 s or 1.4 s at 10 a second is 7 or 14 steps of 0.1, and a
// tenth of a second at 10 a second is exactly one ring, too few to draw.
struct SinglePrecision {
    const char* name;
    float end, t;
    int32_t rings; // 0: nothing built
};

// As floats, 0.7 lies just below its decimal value and 0.1 just above. The exact products with 10
// are about 6.9999999 and 1.00000001; rounded to float they become 7 and 1. In double precision
// the last case would be past one ring and could count a second.
const SinglePrecision kSinglePrecision[] = {
    {"Window_of_0_7s", 0.7f, 0.7f, 7},
    {"Window_of_1_4s", 1.4f, 1.4f, 14},
    {"Window_of_1_4s_half_grown", 1.4f, 0.7f, 7},
    {"Exactly_one_ring_due", 1, 0.1f, 0},
};

class PipeCounts : public testing::TestWithParam<SinglePrecision> {};

TEST_P(PipeCounts, StepATenthOfASecond)
{
    const SinglePrecision& c = GetParam();
    constexpr int32_t kSides = 4;
    const Core::Ref<SG::Pipe> pipe = PipeFixtures::pipe(0, c.end, 10, kSides);
    PipeFixtures::moveAlongX(pipe, {0, 5, 0});
    pipe->updateTree(c.t);
    if (c.rings == 0) {
        EXPECT_TRUE(pipe->getVertices().empty());
        EXPECT_TRUE(pipe->getIndices().empty());
        return;
    }
    ASSERT_EQ(pipe->getRingCount(), c.rings);
    const auto& v = pipe->getVertices();
    // Each cap adds its 4 rim vertices and a centre, so 7 rings give 28 + 8 + 2 = 38.
    ASSERT_EQ(v.size(), size_t(c.rings * kSides + 2 * kSides + 2));
    // Ring i lies at P(ti + dt) with ti = i · dt, the last one at P(t + dt); the path runs
    // along x at one unit a second, so every vertex of a ring has the path's x.
    for (int32_t ring = 0; ring < c.rings; ++ring) {
        // For 7 rings at t = 0.7, rings 0 to 5 stand at 0.1 to 0.6 and the last at 0.8.
        const float x = ring + 1 < c.rings ? 0.1f * static_cast<float>(ring + 1) : c.t + 0.1f;
        for (int32_t j = 0; j < kSides; ++j)
            EXPECT_NEAR(v[size_t(ring * kSides + j)].x, x, 1e-5f) << "ring " << ring;
    }
}

INSTANTIATE_TEST_SUITE_P(Window, PipeCounts, testing::ValuesIn(kSinglePrecision), caseName<SinglePrecision>);

// Three ways to have no usable path: no controller named Transform, one whose Position is a float,
// and a real transform controller without a Position. The update at 5 lies inside the window, so
// the time is not what keeps them empty.
TEST(Pipe, WithoutAVectorPositionOnATransformControllerItStaysEmpty)
{
    SGProbes::registerProbes();
    Core::Ref<SG::Pipe> bare = PipeFixtures::pipe(0, 10, 1, 4);
    bare->removeController(bare->findController("Transform"));

    Core::Ref<SG::Pipe> floatPosition = PipeFixtures::pipe(0, 10, 1, 4);
    floatPosition->removeController(floatPosition->findController("Transform"));
    Core::Ref<SGProbes::ProbeController> transform = SGProbes::probeController("Transform");
    transform->addVariable("Position", Core::Ref<Core::Variable>(new Core::FloatVariable), "position");
    floatPosition->addController(transform);

    Core::Ref<SG::Pipe> noPosition = PipeFixtures::pipe(0, 10, 1, 4);
    const Core::Ref<SG::TransformController> tc = PipeFixtures::transformOf(noPosition);
    tc->removeVariable(tc->findVariable("Position"));

    for (const auto& pipe : {bare, floatPosition, noPosition}) {
        pipe->updateTree(5);
        EXPECT_TRUE(pipe->getVertices().empty());
        EXPECT_TRUE(pipe->getIndices().empty());
    }
}

struct Shape {
    const char* name;
    float a, b, m, n1, n2, n3;
    // A plain function pointer is enough, as the lambdas in the table capture nothing.
    bool (*onCurve)(float x, float y);
    friend void PrintTo(const Shape& c, std::ostream* os) { *os << c.name; }
};

// The radius is (|cos(mφ/4)/a|^n2 + |sin(mφ/4)/b|^n3)^(-1/n1). With m = 0 the sum is 1 at every
// angle, a circle; with m = 4 and exponents 1 it is |cos φ| + |sin φ|, a diamond. In the last row
// even the largest term, 0.1^100, is below the smallest float, so the sum is 0 and the radius
// would be infinite; the centre is expected instead.
const Shape kShapes[] = {
    {"Unit_circle", 1, 1, 0, 1, 1, 1, [](float x, float y) { return std::fabs(std::hypot(x, y) - 1) < 1e-5f; }},
    {"Diamond", 1, 1, 4, 1, 1, 1, [](float x, float y) { return std::fabs(std::fabs(x) + std::fabs(y) - 1) < 1e-5f; }},
    {"Circle_of_squares", 1, 1, 4, 2, 2, 2, [](float x, float y) { return std::fabs(std::hypot(x, y) - 1) < 1e-5f; }},
    {"Underflow_to_the_centre", 10, 10, 4, 1, 100, 100, [](float x, float y) { return x == 0 && y == 0; }},
};

class Superformula : public testing::TestWithParam<Shape> {};

TEST_P(Superformula, PointsLieOnTheCurve)
{
    const Shape& s = GetParam();
    for (int i = 0; i < 16; ++i) {
        const float phi = static_cast<float>(i) * 2 * kPi / 16;
        // (-1, -1) lies on none of the curves, so a call that leaves its outputs unwritten fails
        // in every row.
        float x = -1, y = -1;
        SG::superformula(s.a, s.b, s.m, s.n1, s.n2, s.n3, phi, x, y);
        EXPECT_TRUE(s.onCurve(x, y)) << phi << ": " << x << ", " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, Superformula, testing::ValuesIn(kShapes), caseName<Shape>);

class PipeStream : public SGTest {
protected:
    // The test puts a shader into the shared library, which would otherwise outlive it and be
    // found by name in later tests.
    void TearDown() override
    {
        Rend::ShaderLibrary::destroyInstance();
        SGTest::TearDown();
    }
};

// Copies the value in the machine's own byte order, with no demand on the offset's alignment. The
// string must already reach 4 bytes past the offset.
void putFloat(std::string& bytes, size_t offset, float value) { std::memcpy(&bytes[offset], &value, 4); }
void putInt(std::string& bytes, size_t offset, int32_t value) { std::memcpy(&bytes[offset], &value, 4); }

TEST_F(PipeStream, FieldsAtTheirOffsetsStoredAsTheyStandAndWrittenBackByteForByte)
{
    // Has to come before the read, which looks the shader up by name.
    Rend::ShaderLibrary::instance().addShader(Core::Ref<Rend::Shader>(new Rend::Shader("chrome")));
    const std::string node = SGFixtures::frameOf(Core::Ref<SG::Pipe>(new SG::Pipe));
    const std::string nodePart = node.substr(0, node.size() - 45); // less the 44 bytes and an empty name

    std::string fields(44, '\0');
    const float values[] = {2, 9, 1.5f, 0.5f, 5, 0.25f, 3, 4, 0}; // startTime ... radius (0: unclamped)
    for (size_t i = 0; i < 9; ++i)
        putFloat(fields, 4 * i, values[i]);
    putInt(fields, 36, -2); // sides
    putInt(fields, 40, 0);  // samples
    // The explicit length 7 keeps the terminating zero, which the stream part includes; built from
    // the literal alone, the string would stop before it.
    const std::string bytes = nodePart + fields + std::string("chrome\0", 7);

    const Core::Ref<SG::Pipe> pipe = SGFixtures::readFrame<SG::Pipe>(bytes);
    float start, end, a, b, m, n1, n2, n3, radius;
    pipe->getTimeRange(start, end);
    pipe->getShape(a, b, m, n1, n2, n3, radius);
    const float read[] = {start, end, a, b, m, n1, n2, n3, radius};
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(read[i], values[i]) << i;
    // Reading keeps -2 sides, 0 samples and radius 0 as they are, whereas the setters would raise
    // each of them to its minimum. Clamping on read would also break the byte-for-byte comparison
    // below.
    EXPECT_EQ(pipe->getSides(), -2);
    EXPECT_EQ(pipe->getSamples(), 0);
    ASSERT_TRUE(pipe->getShader());
    EXPECT_EQ(pipe->getShader()->getName(), "chrome");
    EXPECT_TRUE(pipe->isDrawable());
    EXPECT_EQ(SGFixtures::frameOf(pipe), bytes);

    // No shader of this name is in the library, so the pipe ends up without one and writes an
    // empty name: the unknown name does not survive a round trip.
    const std::string unknown = nodePart + fields + std::string("velvet\0", 7);
    const Core::Ref<SG::Pipe> unshaded = SGFixtures::readFrame<SG::Pipe>(unknown);
    EXPECT_FALSE(unshaded->getShader());
    EXPECT_EQ(SGFixtures::frameOf(unshaded), nodePart + fields + std::string("\0", 1));
}

TEST(Pipe, SettersClamp)
{
    SG::Pipe pipe;
    // Pairs of input and expected value. Sides have a lower limit of 3, samples of 1 and the
    // radius of 0.0001; values at or above the limit pass unchanged.
    const int32_t counts[][2] = {{-5, 3}, {0, 3}, {2, 3}, {3, 3}, {17, 17}};
    for (const auto& c : counts) {
        pipe.setSides(c[0]);
        EXPECT_EQ(pipe.getSides(), c[1]);
    }
    const int32_t rates[][2] = {{-1, 1}, {0, 1}, {1, 1}, {60, 60}};
    for (const auto& c : rates) {
        pipe.setSamples(c[0]);
        EXPECT_EQ(pipe.getSamples(), c[1]);
    }
    const float radii[][2] = {{-1, 0.0001f}, {0, 0.0001f}, {0.0001f, 0.0001f}, {2, 2}};
    for (const auto& c : radii) {
        pipe.setShape(1, 1, 0, 1, 1, 1, c[0]);
        float a, b, m, n1, n2, n3, radius;
        pipe.getShape(a, b, m, n1, n2, n3, radius);
        EXPECT_EQ(radius, c[1]);
    }
}

// Every ring of a round pipe keeps its full radius about its own centre.
void expectFullRadius(const SG::Pipe& pipe, float radius)
{
    const auto& v = pipe.getVertices();
    const size_t sides = static_cast<size_t>(pipe.getSides());
    // A failed ASSERT leaves only this helper, not the calling test. Without it, a pipe that built
    // nothing would pass, as the loop would have no rings to check.
    ASSERT_GT(pipe.getRingCount(), 1);
    for (size_t ring = 0; ring < size_t(pipe.getRingCount()); ++ring) {
        // The mean of evenly spaced points on a round ring is its centre, so no knowledge of the
        // path is needed. If the two frame axes were not of unit length and perpendicular, some
        // vertex would miss the radius.
        Vector3 centre;
        for (size_t j = 0; j < sides; ++j)
            centre += v[ring * sides + j];
        centre *= 1.0f / static_cast<float>(sides);
        for (size_t j = 0; j < sides; ++j)
            EXPECT_NEAR(v[ring * sides + j].distance(centre), radius, 1e-4f) << "ring " << ring << " vertex " << j;
    }
}

TEST(PipeFrame, APathFromTheOriginKeepsItsRadius)
{
    // The first two samples sum to a vector along the tangent: no reference to start from.
    const Core::Ref<SG::Pipe> pipe = PipeFixtures::pipe(0, 10, 2, 6, 0.5f);
    PipeFixtures::moveAlongX(pipe, {0, 0, 0});
    pipe->updateTree(10);
    expectFullRadius(*pipe, 0.5f);
}

TEST(PipeFrame, AHoldAndATurnOntoTheReferenceKeepTheRadius)
{
    // x runs to 4 by 4 s, holds for a second, then runs on; later the path turns up.
    const Core::Ref<SG::Pipe> pipe = PipeFixtures::pipe(0, 10, 1, 8, 0.5f);
    // Keys are pairs of time and value, for x, y and z in turn. At one sample a second, the
    // samples at 4 and 5 s coincide at (4, 1, 0), so their difference gives the sweep no
    // direction.
    PipeFixtures::followKeys(pipe, {{0, 0}, {4, 4}, {5, 4}, {7, 6}}, {{0, 1}, {7, 1}, {10, 4}}, {{0, 0}});
    pipe->updateTree(10);
    expectFullRadius(*pipe, 0.5f);

    const Core::Ref<SG::Pipe> paused = PipeFixtures::pipe(0, 10, 1, 8, 0.5f);
    // Here the hold comes first, with x = 2 keyed at both 0 and 2 s, so the frame has to start
    // where the path is not yet moving.
    PipeFixtures::followKeys(paused, {{0, 2}, {2, 2}, {10, 8}}, {{0, 1}}, {{0, 0}});
    paused->updateTree(10);
    expectFullRadius(*paused, 0.5f);
}

struct Reach {
    const char* name;
    float a, b, m, n1, n2, n3;
    friend void PrintTo(const Reach& c, std::ostream* os) { *os << c.name; }
};

const Reach kReaches[] = {
    {"Round", 1, 1, 0, 1, 1, 1},
    {"Wide_divisors", 4, 4, 0, 1, 1, 1},
    {"Spiky_star", 1, 1, 4, 0.5f, 4, 4},
    {"Five_points", 1, 1, 5, 0.3f, 0.3f, 0.3f},
};

class PipeBounds : public testing::TestWithParam<Reach> {};

TEST_P(PipeBounds, TheLocalSphereEnclosesEveryVertex)
{
    const Reach& r = GetParam();
    const Core::Ref<SG::Pipe> pipe = PipeFixtures::handTube();
    // Sixteen sides put a vertex every 22.5 degrees and so right on the star's tips at 45 degrees.
    pipe->setSides(16);
    pipe->setShape(r.a, r.b, r.m, r.n1, r.n2, r.n3, 1);
    pipe->updateTree(2); // two rings, at x = 1 and 3: a short tube, its ends far out
    const Vis::BoundingSphere& sphere = pipe->getBoundingSphere();
    expectNear(sphere.getCenter(), {1.5f, 5, 0}, 1e-6f);
    EXPECT_GE(sphere.getRadius(), 3.5f); // the path's box and twice the radius
    // The relative margin only absorbs float rounding in the distance.
    for (const Vector3& v : pipe->getVertices())
        EXPECT_LE(v.distance(sphere.getCenter()), sphere.getRadius() * (1 + 1e-6f));
}

INSTANTIATE_TEST_SUITE_P(Shapes, PipeBounds, testing::ValuesIn(kReaches), caseName<Reach>);

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct Hostile {
    const char* name;
    float start, end, t;
    int32_t samples, sides;
    size_t vertices; // 0: nothing built
    friend void PrintTo(const Hostile& c, std::ostream* os) { *os << c.name; }
};

// The two small side counts still build: one side gives 10 ring vertices, 2 rim copies and 2
// centres. Endless_window has just 5 rings due at its time, yet nothing may be built, so the count
// of the whole window matters too. In the last row, 2 rings and 2 caps of 1 << 20 sides would need
// 4194306 vertices.
const Hostile kHostile[] = {
    {"Zero_sides", 0, 10, 10, 1, 0, 0},
    {"Negative_sides", 0, 10, 10, 1, -7, 0},
    {"Lowest_sides", 0, 10, 10, 1, INT_MIN, 0},
    {"One_side", 0, 10, 10, 1, 1, 10 + 2 + 2},
    {"Two_sides", 0, 10, 10, 1, 2, 20 + 4 + 2},
    {"Zero_samples", 0, 10, 10, 0, 4, 0},
    {"Negative_samples", 0, 10, 10, -3, 4, 0},
    {"Samples_beyond_an_int_of_rings", 0, 10, 10, INT_MAX, 4, 0},
    {"Endless_window", 0, 1e30f, 5, 1, 4, 0},
    {"NaN_start", kNaN, 10, 5, 1, 4, 0},
    {"NaN_end", 0, kNaN, 5, 1, 4, 0},
    {"NaN_time", 0, 10, kNaN, 1, 4, 0},
    {"Infinite_end", 0, kInf, 5, 1, 4, 0},
    {"Infinite_time", -kInf, 10, kInf, 1, 4, 0},
    {"Past_the_vertex_limit", 0, 1, 1, 2, 1 << 20, 0},
};

// WithParamInterface adds the parameter to a fixture that already derives from a test class;
// TestWithParam would bring in testing::Test a second time.
class HostilePipe : public SGTest, public testing::WithParamInterface<Hostile> {};

TEST_P(HostilePipe, BuildsNothingOrABoundedTube)
{
    // Values as a stream brings them, unclamped.
    const Hostile& h = GetParam();
    const Core::Ref<SG::Pipe> made = PipeFixtures::handTube();
    std::string bytes = SGFixtures::frameOf(made);
    // The last 45 bytes are the 44 of the fields and the zero of an empty shader name. If the hand
    // tube carried a named shader, every offset below would be off by the name's length.
    const size_t fields = bytes.size() - 45;
    putFloat(bytes, fields, h.start);
    putFloat(bytes, fields + 4, h.end);
    putInt(bytes, fields + 36, h.sides);
    putInt(bytes, fields + 40, h.samples);
    const Core::Ref<SG::Pipe> pipe = SGFixtures::readFrame<SG::Pipe>(bytes);
    pipe->updateTree(h.t);
    EXPECT_EQ(pipe->getVertices().size(), h.vertices);
    EXPECT_EQ(pipe->getNormals().size(), h.vertices);
    // With no vertices, no unsigned index can be below 0, so this also requires the index list to
    // be empty whenever nothing is built.
    for (uint32_t index : pipe->getIndices())
        EXPECT_LT(index, pipe->getVertices().size());
}

INSTANTIATE_TEST_SUITE_P(Values, HostilePipe, testing::ValuesIn(kHostile), caseName<Hostile>);

} // namespace

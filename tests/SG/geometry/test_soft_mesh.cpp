// The soft mesh: points and constraints from an LWO2 mesh's edges, steps worked by hand
// from the Verlet and constraint formulas, properties over a few moves, turning, the
// stream part, and meshes that would break the step (no edges, zero-length edges, edge
// records outside the mesh, a mesh that shrinks).
#include "SG/support/DeformFixtures.h"
#include "SG/support/EdgeFixtures.h"
#include "SG/support/FrameRenderer.h"
#include "SG/support/LibraryFixture.h"
#include "SG/support/MeshFixtures.h"
#include "SG/support/StreamFixtures.h"

#include "Math/Matrix4.h"
#include "SG/geometry/SoftMesh.h"
#include "SG/mesh/MeshLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

using Core::Ref;
using Math::Vector3;

void expectNear(const Vector3& actual, const Vector3& expected, float tolerance, const std::string& what = "")
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

bool isFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

class SoftMeshTest : public SGTest::LibraryFixture {
protected:
    static Ref<SG::SoftMesh> softOf(const Ref<SG::Mesh>& mesh)
    {
        Ref<SG::SoftMesh> soft(new SG::SoftMesh);
        soft->setName("soft");
        soft->setMesh(mesh);
        return soft;
    }
    static Ref<SG::Mesh> triangle() { return EdgeFixtures::load(EdgeFixtures::triangle(), 0x50, "triangle.lwo"); }
    static Vector3 at(const Ref<SG::Mesh>& mesh, uint32_t i) { return mesh->getVertex(i).position; }

    SGFixtures::FrameRenderer renderer_{1.0 / 60};
};

TEST_F(SoftMeshTest, PointsAndConstraintsComeFromTheVerticesAndEdges)
{
    const Ref<SG::Mesh> ribbon = EdgeFixtures::load(EdgeFixtures::ribbon(3, 0.5f, 1), 0x50, "ribbon.lwo");
    const Ref<SG::SoftMesh> soft = softOf(ribbon);
    ASSERT_EQ(soft->getPoints().size(), ribbon->getVertexCount());
    for (uint32_t i = 0; i < ribbon->getVertexCount(); ++i) {
        const SG::SoftPoint& p = soft->getPoints()[i];
        EXPECT_EQ(p.pinned, 0);
        expectNear(p.pinPosition, at(ribbon, i), 0);
        expectNear(p.previousPosition, at(ribbon, i), 0);
        expectNear(p.acceleration, {}, 0);
    }
    ASSERT_EQ(soft->getConstraints().size(), ribbon->getEdges().size());
    for (size_t e = 0; e < ribbon->getEdges().size(); ++e) {
        const SG::SoftConstraint& c = soft->getConstraints()[e];
        EXPECT_EQ(uint32_t(c.a), ribbon->getEdges()[e].a);
        EXPECT_EQ(uint32_t(c.b), ribbon->getEdges()[e].b);
        const Vector3 d = at(ribbon, uint32_t(c.b)) - at(ribbon, uint32_t(c.a));
        EXPECT_FLOAT_EQ(c.restLengthSquared, d.dot(d));
    }
    expectNear(soft->getBoundingSphere().getCenter(), ribbon->getBounds().getCenter(), 0);
}

// The oracle is the formulas worked by hand: first step pins vertex 0 at (0.5, 0, 0) and
// pulls the others through the edges (0, 1), (1, 2), (2, 0) in that order.
TEST_F(SoftMeshTest, HandComputedStepsOfATriangle)
{
    const Ref<SG::Mesh> mesh = triangle();
    const std::vector<SG::MeshEdge>& edges = mesh->getEdges();
    ASSERT_EQ(edges.size(), 3u);
    EXPECT_TRUE(edges[0].a == 0 && edges[0].b == 1 && edges[1].a == 1 && edges[1].b == 2 && edges[2].a == 2 &&
                edges[2].b == 0);
    for (double frameTime : {1.0 / 60, 0.5}) { // no turn: the frame time does not matter
        SCOPED_TRACE(frameTime);
        const Ref<SG::Mesh> fresh = EdgeFixtures::load(EdgeFixtures::triangle(), 0x50, "fresh.lwo");
        renderer_.setFrameTime(frameTime);
        const Ref<SG::SoftMesh> soft = softOf(fresh);
        soft->setPosition({0.5f, 0, 0});
        soft->updateTree(0);
        expectNear(at(fresh, 0), {0.5f, 0, 0}, 1e-6f);
        expectNear(at(fresh, 1), {1.064936f, 0.009362f, 0}, 1e-5f);
        expectNear(at(fresh, 2), {0.022272f, 0.965954f, 0}, 1e-5f);
    }
}

TEST_F(SoftMeshTest, ASecondStepWithTheNodeStillCarriesTheVelocityOn)
{
    const Ref<SG::Mesh> mesh = triangle();
    const Ref<SG::SoftMesh> soft = softOf(mesh);
    soft->setPosition({0.5f, 0, 0});
    soft->updateTree(0);
    soft->setPosition({0.5f, 0, 0}); // what its transform controller would set again
    soft->updateTree(1.0f / 60);
    expectNear(at(mesh, 0), {0.5f, 0, 0}, 1e-6f);
    expectNear(at(mesh, 1), {1.186718f, 0.029521f, 0}, 1e-5f);
    expectNear(at(mesh, 2), {0.058341f, 0.917546f, 0}, 1e-5f);
}

TEST_F(SoftMeshTest, ATurnRotatesTheShapeAboutTheMeshOriginAndBecomesVelocity)
{
    const Ref<SG::Mesh> mesh = triangle();
    const Ref<SG::SoftMesh> soft = softOf(mesh);
    renderer_.setFrameTime(0.5);
    soft->setRotation({0.6f, 0, 0});
    soft->updateTree(0);
    expectNear(at(mesh, 0), {0, 0, 0}, 1e-6f);
    expectNear(at(mesh, 1), {0.884941f, 0.007918f, 0.574340f}, 1e-5f);
    expectNear(at(mesh, 2), {0.007076f, 0.994045f, 0.004593f}, 1e-5f);
    // The turn was velocity: integration started from the turned place and went on by the
    // same amount.
    Math::Matrix4 spin;
    Math::Matrix4::rotationYXZ(spin, 0.3f, 0, 0);
    expectNear(soft->getPoints()[1].previousPosition, Vector3(1, 0, 0) * spin, 1e-6f);
    expectNear(soft->getLastRotation(), {0.6f, 0, 0}, 0);
    expectNear(soft->getRotation(), {0, 0, 0}, 0);
}

struct Move {
    const char* name;
    std::vector<Vector3> positions; // the node's position frame by frame
    friend void PrintTo(const Move& c, std::ostream* os) { *os << c.name; }
};

const Move kMoves[] = {
    {"Still", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    {"Sideways", {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 0, 0}}},
    {"Zigzag", {{0.5f, 0.2f, 0}, {-0.3f, 0.8f, 0.4f}, {1, -1, 2}, {0, 0, 0}, {0.25f, 0.5f, 0.75f}}},
};

class SoftMoves : public SoftMeshTest, public testing::WithParamInterface<Move> {};

TEST_P(SoftMoves, HoldTheirPropertiesAfterEveryStep)
{
    const Ref<SG::Mesh> ribbon = EdgeFixtures::load(EdgeFixtures::ribbon(4, 0.5f, 0.5f), 0x50, "ribbon.lwo");
    const Vector3 rest0 = at(ribbon, 0);
    const Ref<SG::SoftMesh> soft = softOf(ribbon);
    for (size_t frame = 0; frame < GetParam().positions.size(); ++frame) {
        SCOPED_TRACE(frame);
        const Vector3 position = GetParam().positions[frame];
        for (SG::MeshVertex& v : ribbon->getVertices())
            v.normal = Vector3(); // so that the step must rebuild them
        soft->setPosition(position);
        soft->updateTree(float(frame) / 60);
        expectNear(at(ribbon, 0), rest0 + position, 1e-6f, "pinned vertex");
        expectNear(soft->getPosition(), {}, 0);
        expectNear(soft->getRotation(), {}, 0);
        expectNear(soft->getLastPosition(), position, 0);
        EXPECT_EQ(soft->getPoints()[0].pinned, 1);
        const Vis::BoundingSphere& sphere = soft->getBoundingSphere();
        expectNear(sphere.getCenter(), ribbon->getBounds().getCenter(), 0);
        EXPECT_EQ(sphere.getRadius(), ribbon->getBounds().getRadius());
        for (uint32_t i = 0; i < ribbon->getVertexCount(); ++i) {
            EXPECT_LE(sphere.getCenter().distance(at(ribbon, i)), sphere.getRadius() * (1 + 1e-6f)) << i;
            EXPECT_NEAR(ribbon->getVertex(i).normal.length(), 1, 1e-5f) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SoftMoves, testing::ValuesIn(kMoves),
                         [](const testing::TestParamInfo<Move>& m) { return std::string(m.param.name); });

TEST_F(SoftMeshTest, AConstraintAtItsRestLengthMovesNothing)
{
    const Ref<SG::Mesh> mesh = triangle();
    const Ref<SG::SoftMesh> soft = softOf(mesh);
    const std::vector<SG::MeshVertex> before = mesh->getVertices();
    soft->satisfyConstraints();
    for (uint32_t i = 0; i < 3; ++i)
        expectNear(at(mesh, i), before[i].position, 0);
    soft->updateTree(0); // a node that never moved: nothing moves
    for (uint32_t i = 0; i < 3; ++i)
        expectNear(at(mesh, i), before[i].position, 0);
}

TEST_F(SoftMeshTest, AStillNodeLeavesASwingingShapeSwinging)
{
    const Ref<SG::Mesh> ribbon = EdgeFixtures::load(EdgeFixtures::ribbon(6, 0.3f, 0.4f), 0x50, "ribbon.lwo");
    const Ref<SG::SoftMesh> soft = softOf(ribbon);
    soft->setPosition({1.5f, 0, 0});
    soft->updateTree(0);
    std::vector<Vector3> last;
    float largestMove = 0;
    for (int frame = 1; frame <= 101; ++frame) {
        last.clear();
        for (const SG::MeshVertex& v : ribbon->getVertices())
            last.push_back(v.position);
        soft->setPosition({1.5f, 0, 0}); // the node holds still
        soft->updateTree(float(frame) / 60);
        largestMove = 0;
        for (uint32_t i = 0; i < ribbon->getVertexCount(); ++i)
            largestMove = std::max(largestMove, at(ribbon, i).distance(last[i]));
    }
    EXPECT_GT(largestMove, 1e-4f);
    expectNear(at(ribbon, 0), {1.5f, 0, 0}, 1e-6f);
}

TEST_F(SoftMeshTest, AccelerationAndIntegrationFollowVerlet)
{
    const Ref<SG::Mesh> mesh = triangle();
    const Ref<SG::SoftMesh> soft = softOf(mesh);
    soft->setAcceleration({0, -10, 0});
    for (const SG::SoftPoint& p : soft->getPoints())
        expectNear(p.acceleration, {0, -10, 0}, 0);
    mesh->getVertex(1).position = {1.5f, 0, 0}; // moving +x by 0.5 a step
    soft->integrate(0.1f);
    expectNear(at(mesh, 1), {2.0f, -0.1f, 0}, 1e-6f);
    expectNear(soft->getPoints()[1].previousPosition, {1.5f, 0, 0}, 0);
    expectNear(at(mesh, 2), {0, 0.9f, 0}, 1e-6f);
}

// Frames come unevenly: a step carries the last one's motion on by the ratio of their frame
// times, within 1/4 ... 4; not at all in a frame of no time, and as it was on the first
// step. The show's time, standing still or going back, plays no part. Vertex 3, in no edge,
// shows it.
TEST_F(SoftMeshTest, TheMotionCarriedOnFollowsTheFrameTimes)
{
    struct Step {
        double frameTime;
        float timeSec; // the update's
        float x;       // vertex 3's after the step
    };
    const Step steps[] = {
        {0.02, 0, 1.2f},       // the first: 0.1 as it came
        {0.02, 0.02f, 1.3f},   // as long: 0.1
        {0.04, 0.02f, 1.5f},   // twice as long, the show's time standing still: 0.2
        {0.01, 0.01f, 1.55f},  // a quarter, the show's time going back: 0.05
        {0, 0.02f, 1.55f},     // a frame of no time: the point stands, keeping its motion
        {0.01, 0.03f, 1.6f},   // as long as the last timed frame: 0.05
        {0.5, 0.03f, 1.8f},    // fifty times, held to four: 0.2
        {0.001, 0.5f, 1.85f},  // a five-hundredth, held to a quarter: 0.05
        {0.001, 0.5f, 1.9f},   // as long: 0.05
    };
    Ref<SG::Mesh> mesh(new SG::Mesh);
    mesh->addVertex(SGTest::vertexAt(0, 0, 0));
    mesh->addVertex(SGTest::vertexAt(1, 0, 0));
    mesh->addVertex(SGTest::vertexAt(0, 1, 0));
    mesh->addVertex(SGTest::vertexAt(1, 0, 5));
    mesh->addFace(SGTest::faceOf(0, 1, 2));
    mesh->buildEdges();
    mesh->setFlags(mesh->getFlags() | SG::Mesh::kClientArrays);
    const Ref<SG::SoftMesh> soft = softOf(mesh);
    mesh->getVertex(3).position = {1.1f, 0, 5}; // moving +x by 0.1 a step
    for (const Step& step : steps) {
        SCOPED_TRACE(step.frameTime);
        renderer_.setFrameTime(step.frameTime);
        soft->updateTree(step.timeSec);
        expectNear(at(mesh, 3), {step.x, 0, 5}, 1e-4f);
        expectNear(at(mesh, 1), {1, 0, 0}, 1e-6f); // at rest: nothing to carry on
    }
    soft->setMesh(mesh); // a new mesh starts afresh: four times the last frame carries 0.1 on
    mesh->getVertex(3).position = {2.0f, 0, 5};
    renderer_.setFrameTime(0.004);
    soft->updateTree(0.5f);
    expectNear(at(mesh, 3), {2.1f, 0, 5}, 1e-4f);
}

// A scene held at one time of the show (a scene effect whose time does not move) with the
// frames going on: the cloth keeps swinging, and with even frames every step is the plain
// Verlet step and constraint pass, bit for bit.
TEST_F(SoftMeshTest, EvenFramesAtAStillShowTimeAreThePlainStep)
{
    const Ref<SG::Mesh> ribbon = EdgeFixtures::load(EdgeFixtures::ribbon(6, 0.3f, 0.4f), 0x50, "ribbon.lwo");
    const Ref<SG::Mesh> plain = EdgeFixtures::load(EdgeFixtures::ribbon(6, 0.3f, 0.4f), 0x50, "plain.lwo");
    const Ref<SG::SoftMesh> soft = softOf(ribbon), byHand = softOf(plain);
    for (const Ref<SG::SoftMesh>& s : {soft, byHand}) { // set swinging by a jump
        s->setPosition({1.5f, 0, 0});
        s->updateTree(2);
    }
    float largestMove = 0;
    for (int frame = 1; frame <= 120; ++frame) {
        SCOPED_TRACE(frame);
        const std::vector<SG::MeshVertex> last = ribbon->getVertices();
        soft->setPosition({1.5f, 0, 0});
        soft->updateTree(2);
        byHand->integrate(1.0f / 60);
        byHand->satisfyConstraints();
        largestMove = 0;
        for (uint32_t i = 0; i < ribbon->getVertexCount(); ++i) {
            ASSERT_EQ(at(ribbon, i).x, at(plain, i).x) << i;
            ASSERT_EQ(at(ribbon, i).y, at(plain, i).y) << i;
            ASSERT_EQ(at(ribbon, i).z, at(plain, i).z) << i;
            largestMove = std::max(largestMove, at(ribbon, i).distance(last[i].position));
        }
    }
    EXPECT_GT(largestMove, 1e-4f);
}

// ---- Stream -----------------------------------------------------------------------------

TEST_F(SoftMeshTest, TheMeshNameRoundTripsAndAMissingOneSimulatesNothing)
{
    const Ref<SG::Mesh> mesh = triangle();
    const Ref<SG::SoftMesh> soft = softOf(mesh);
    soft->setPosition({1, 2, 3});
    const std::string frame = SGFixtures::frameOf(soft);
    const Ref<SG::SoftMesh> back = SGFixtures::readFrame<SG::SoftMesh>(frame);
    EXPECT_EQ(SGFixtures::frameOf(back), frame);
    EXPECT_EQ(back->getMesh(), mesh);
    EXPECT_EQ(frame.substr(frame.size() - 13), std::string("triangle.lwo") + '\0');

    SG::MeshLibrary::destroyInstance();
    const Ref<SG::SoftMesh> orphan = SGFixtures::readFrame<SG::SoftMesh>(frame);
    EXPECT_FALSE(orphan->getMesh());
    EXPECT_TRUE(orphan->getPoints().empty());
    orphan->updateTree(0);
    expectNear(orphan->getPosition(), {1, 2, 3}, 0); // no step ran
    EXPECT_EQ(orphan->getBoundingSphere().getRadius(), 1);
    EXPECT_THROW(SGFixtures::readFrame<SG::SoftMesh>(frame.substr(0, frame.size() - 20)), std::runtime_error);
}

// ---- Meshes that would break the step ---------------------------------------------------

TEST_F(SoftMeshTest, AMeshWithoutEdgeRecordsHasNoPointsAndStandsStill)
{
    const Ref<SG::Mesh> bare = EdgeFixtures::load(EdgeFixtures::triangle(), 0x10, "bare.lwo");
    const Ref<SG::SoftMesh> soft = softOf(bare);
    EXPECT_TRUE(soft->getPoints().empty());
    EXPECT_TRUE(soft->getConstraints().empty());
    soft->setPosition({2, 0, 0});
    soft->updateTree(0);
    expectNear(at(bare, 0), {0, 0, 0}, 0);
    expectNear(soft->getPosition(), {2, 0, 0}, 0); // drawn where the node stands
}

TEST_F(SoftMeshTest, AZeroLengthEdgeStaysFiniteOverAThousandSteps)
{
    Ref<SG::Mesh> mesh(new SG::Mesh);
    mesh->addVertex(SGTest::vertexAt(0, 0, 0));
    mesh->addVertex(SGTest::vertexAt(1, 0, 0));
    mesh->addVertex(SGTest::vertexAt(1, 0, 0)); // on vertex 1
    mesh->addVertex(SGTest::vertexAt(0, 1, 0));
    mesh->addFace(SGTest::faceOf(0, 1, 3));
    mesh->addFace(SGTest::faceOf(0, 2, 3));
    mesh->buildEdges();
    mesh->addEdge({1, 2, 0, 1});
    mesh->computeNormals();
    mesh->setFlags(mesh->getFlags() | SG::Mesh::kClientArrays);
    const Ref<SG::SoftMesh> soft = softOf(mesh);
    for (int frame = 0; frame < 1000; ++frame) {
        soft->setPosition({std::sin(float(frame) * 0.05f), 0, 0});
        soft->updateTree(float(frame) / 60);
    }
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_TRUE(isFinite(at(mesh, i))) << i;
    EXPECT_TRUE(std::isfinite(soft->getBoundingSphere().getRadius()));
}

TEST_F(SoftMeshTest, EdgeRecordsOutsideTheMeshAndAShrunkMeshAreNotTouched)
{
    Ref<SG::Mesh> mesh = triangle();
    mesh->clearEdges();
    mesh->addEdge({0, 1, 0, -1});
    mesh->addEdge({1, 0xFFFFFFFFu, 0, -1}); // no second vertex
    mesh->addEdge({2, 9, 0, -1});           // past the end
    const Ref<SG::SoftMesh> soft = softOf(mesh);
    ASSERT_EQ(soft->getConstraints().size(), 1u);

    const Ref<SG::SoftMesh> sharing = softOf(triangle());
    sharing->getMesh()->getVertices().resize(2); // another user shrinks the shared mesh
    sharing->getMesh()->getFaces().clear();
    sharing->setPosition({1, 1, 1});
    sharing->updateTree(0);
    EXPECT_EQ(sharing->getMesh()->getVertexCount(), 2u);
    expectNear(at(sharing->getMesh(), 0), {1, 1, 1}, 0);
}

TEST_F(SoftMeshTest, WithoutARendererTheStepHasNoFrameTime)
{
    const Ref<SG::Mesh> mesh = triangle();
    const Ref<SG::SoftMesh> soft = softOf(mesh);
    Rend::Renderer* saved = Rend::currentRenderer;
    Rend::currentRenderer = nullptr;
    soft->setRotation({1, 0, 0}); // turned by rotation × dt = 0
    soft->updateTree(0);
    Rend::currentRenderer = saved;
    expectNear(at(mesh, 1), {1, 0, 0}, 0);
    expectNear(at(mesh, 2), {0, 1, 0}, 0);
}

} // namespace

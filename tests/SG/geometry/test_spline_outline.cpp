// Spline outlines and light shafts: which edges they select, where the flying lines and the
// shafts are placed (oracles worked without the rotation code), their controllers, their
// stream parts, bounds that hold what is drawn, and hostile meshes and streams.
#include "SG/support/DeformFixtures.h"
#include "SG/support/EdgeFixtures.h"
#include "SG/support/LibraryFixture.h"
#include "SG/support/LwoFixtures.h"
#include "SG/support/MeshFixtures.h"
#include "SG/support/StreamFixtures.h"

#include "Core/stream/ClassRegistry.h"
#include "Core/variables/FloatVariable.h"
#include "Core/stream/Stream.h"
#include "Core/variables/VectorVariable.h"
#include "Rend/programs/Shader.h"
#include "Rend/programs/ShaderLibrary.h"
#include "SG/geometry/LightShaft.h"
#include "SG/geometry/LightShaftController.h"
#include "SG/geometry/SplineOutline.h"
#include "SG/geometry/SplineOutlineController.h"
#include "SG/mesh/MeshLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>

namespace {

using Core::Ref;
using Math::Vector3;

// GoogleTest calls this once per parameter to get the last part of the test's name. Each case name
// must be unique within its table and hold only letters and digits, since a space, a dash or a
// duplicate is rejected when the tests are registered.
template <class Case>
std::string caseName(const testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

// Compares axis by axis, so the tolerance bounds each component and not the distance. A tolerance
// of 0 demands equal values, which the tests use where a point must be copied and not computed. A
// NaN component fails at any tolerance.
void expectNear(const Vector3& actual, const Vector3& expected, float tolerance, const std::string& what = "")
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Builders for the nodes under test. Both nodes start from the same defaults, an edge angle of 60
// and an origin of (0, 0, 0), which later tests rely on without setting them.
class EdgeNodes : public SGTest::LibraryFixture {
protected:
    // With the default factor of 0 the outline selects its edges but shows none of them. The
    // setter clamps the factor to at most 2, so values beyond that have to come in through a
    // stream.
    static Ref<SG::SplineOutline> outlineOf(const Ref<SG::Mesh>& mesh, float factor = 0)
    {
        Ref<SG::SplineOutline> outline(new SG::SplineOutline);
        outline->setName("outline");
        outline->setMesh(mesh);
        outline->setMorphFactor(factor);
        return outline;
    }
    // The length is how far each shaft reaches from its edge. The setter raises a negative one to
    // 0.
    static Ref<SG::LightShaft> shaftOf(const Ref<SG::Mesh>& mesh, float length = 1)
    {
        Ref<SG::LightShaft> shaft(new SG::LightShaft);
        shaft->setName("shaft");
        shaft->setMesh(mesh);
        shaft->setLength(length);
        return shaft;
    }
    // Loaded with 0x40, without which the same cube offers no edges to select, as the row
    // WithoutEdgeRecords shows. The name matters too: streamed nodes find their mesh again by it,
    // and the scene test asks for "cube.lwo".
    static Ref<SG::Mesh> cube() { return EdgeFixtures::load(LwoFixtures::cube().bytes(), 0x40, "cube.lwo"); }
    // 25 x 25 flat quads: 100 border edges, nothing else selected.
    static Ref<SG::Mesh> hundredEdges() { return EdgeFixtures::load(LwoFixtures::grid(25, 25), 0x40, "grid.lwo"); }
};

// ---- Edge selection -------------------------------------------------------------------

struct Selection {
    const char* name;
    // A function and not the bytes, so that the mesh data is built when a case runs and not while
    // the table is initialised.
    std::function<std::vector<uint8_t>()> lwo;
    int32_t flags;
    // In degrees. An edge between two faces is selected only if they meet at more than this;
    // border edges are selected at any angle.
    float angle;
    // The outline holds two indices and two points for each of these, the shaft four vertices and
    // four texture coordinates.
    size_t edges;
    int hingeSelected; // -1: the mesh has no hinge; else whether (0,0,0)-(0,0,1) is selected
    // Lets GoogleTest print a failing case by its name instead of dumping the bytes of the struct.
    friend void PrintTo(const Selection& c, std::ostream* os) { *os << c.name; }
};

// The cube's 12 edges all bend by 90 degrees, so 60 selects 12 and 90 selects none, as the
// comparison is strict. The 2 x 2 grid has 2 * 4 = 8 border edges, and its flat inner edges drop
// out. The hinge mesh has 4 border edges plus the hinge: 45 > 30 gives 5, 45 > 60 fails and gives
// 4. A full fold of 180 degrees is not selected even at an angle of 0.
const Selection kSelections[] = {
    {"CubeAt60", [] { return LwoFixtures::cube().bytes(); }, 0x40, 60, 12, -1},
    {"CubeAt90IsNotAbove90", [] { return LwoFixtures::cube().bytes(); }, 0x40, 90, 0, -1},
    {"FlatGridBorders", [] { return LwoFixtures::grid(2, 2); }, 0x40, 60, 8, -1},
    {"Hinge45At30", [] { return EdgeFixtures::hinge(45); }, 0x40, 30, 5, 1},
    {"Hinge45At60", [] { return EdgeFixtures::hinge(45); }, 0x40, 60, 4, 0},
    {"Fold180Never", [] { return EdgeFixtures::hinge(180); }, 0x40, 0, 4, 0},
    {"WithoutEdgeRecords", [] { return LwoFixtures::cube().bytes(); }, 0, 0, 0, -1},
};

class EdgeSelection : public EdgeNodes, public testing::WithParamInterface<Selection> {};

// Compares positions, not indices, because the loader decides the vertex numbers, and accepts both
// directions because an edge may be recorded from either end.
bool isHinge(const Vector3& a, const Vector3& b)
{
    const Vector3 p0(0, 0, 0), p1(0, 0, 1);
    return (a.distance(p0) < 1e-6f && b.distance(p1) < 1e-6f) || (a.distance(p1) < 1e-6f && b.distance(p0) < 1e-6f);
}

TEST_P(EdgeSelection, OutlineAndShaftSelectTheSameEdges)
{
    const Selection& c = GetParam();
    const Ref<SG::Mesh> mesh = EdgeFixtures::load(c.lwo(), c.flags);
    ASSERT_TRUE(mesh);
    // The factor stays 0 here, yet the line points must already have their full size: selecting
    // sizes the arrays, and the factor only decides how many lines are visible.
    const Ref<SG::SplineOutline> outline = outlineOf(mesh);
    const Ref<SG::LightShaft> shaft = shaftOf(mesh);
    outline->setEdgeAngle(c.angle);
    shaft->setEdgeAngle(c.angle);

    // There is no updateTree before this: the selection and the arrays sized by it must be ready
    // as soon as the setters return.
    const std::vector<uint32_t>& indices = outline->getEdgeVertexIndices();
    // The size checks are assertions and not expectations because the loop below indexes these
    // arrays by edge.
    ASSERT_EQ(indices.size(), 2 * c.edges);
    ASSERT_EQ(outline->getLinePoints().size(), 2 * c.edges);
    ASSERT_EQ(shaft->getShaftVertices().size(), 4 * c.edges);
    ASSERT_EQ(shaft->getShaftTexCoords().size(), 4 * c.edges);
    bool hinge = false;
    for (size_t e = 0; e < c.edges; ++e) {
        const Vector3 pa = mesh->getVertex(indices[2 * e]).position;
        const Vector3 pb = mesh->getVertex(indices[2 * e + 1]).position;
        // The first two vertices of each shaft are its edge's ends, in the same order as the
        // outline's index pair. Equality at tolerance 0 thus shows that both nodes chose the same
        // edges in the same order.
        expectNear(shaft->getShaftVertices()[4 * e], pa, 0, std::to_string(e));
        expectNear(shaft->getShaftVertices()[4 * e + 1], pb, 0, std::to_string(e));
        hinge = hinge || isHinge(pa, pb);
    }
    if (c.hingeSelected >= 0) {
        EXPECT_EQ(hinge, c.hingeSelected == 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Meshes, EdgeSelection, testing::ValuesIn(kSelections), caseName<Selection>);

TEST_F(EdgeNodes, AnAngleChangeOfOneDegreeOrLessDoesNotReselect)
{
    const Ref<SG::Mesh> hinge = EdgeFixtures::load(EdgeFixtures::hinge(45), 0x40);
    const Ref<SG::SplineOutline> outline = outlineOf(hinge);
    const Ref<SG::LightShaft> shaft = shaftOf(hinge);
    // From the default 60 this is a step of 16, so both nodes select anew, and 45 > 44 brings the
    // hinge in as the fifth edge.
    outline->setEdgeAngle(44); // selects the hinge
    shaft->setEdgeAngle(44);
    // The count of selections tells a skipped reselection from one that ran and happened to find
    // the same edges.
    const uint32_t selections = outline->getSelectionCount();
    outline->setEdgeAngle(45); // a step of only 1
    shaft->setEdgeAngle(45);
    EXPECT_EQ(outline->getSelectionCount(), selections);
    // The ignored angle is not stored either. Later steps are therefore measured from the angle of
    // the last selection, and a slow sweep adds up until it passes one degree.
    EXPECT_EQ(outline->getEdgeAngle(), 44);
    EXPECT_EQ(shaft->getEdgeAngle(), 44);
    EXPECT_EQ(outline->getEdgeVertexIndices().size(), 10u);
    EXPECT_EQ(shaft->getShaftVertices().size(), 20u);

    // This is 1.5 away from the stored 44, so it counts. Had the ignored 45 been stored, the step
    // would be only 0.5 and the hinge would stay. Now 45 > 45.5 fails, which leaves the 4 border
    // edges: 8 indices and 16 shaft vertices.
    outline->setEdgeAngle(45.5f);
    shaft->setEdgeAngle(45.5f);
    EXPECT_EQ(outline->getEdgeVertexIndices().size(), 8u);
    EXPECT_EQ(shaft->getShaftVertices().size(), 16u);

    outline->setEdgeAngle(500); // clamped to 90
    EXPECT_EQ(outline->getEdgeAngle(), 90);
    // A NaN must leave the stored angle alone; once stored, it would make every later comparison
    // with it false.
    outline->setEdgeAngle(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(outline->getEdgeAngle(), 90);
}

// ---- Outline placement ----------------------------------------------------------------

TEST_F(EdgeNodes, FactorZeroDrawsNothingAndTwoPutsEveryLineOnItsEdge)
{
    const Ref<SG::Mesh> mesh = cube();
    const Ref<SG::SplineOutline> outline = outlineOf(mesh, 0);
    // An origin away from (0, 0, 0) makes the check at factor 2 meaningful: lines that have
    // arrived must no longer depend on it.
    outline->setOrigin({4, 5, -6});
    outline->updateTree(0);
    EXPECT_EQ(outline->getVisibleEdgeCount(), 0u);

    outline->setMorphFactor(7); // clamped to 2
    EXPECT_EQ(outline->getMorphFactor(), 2);
    outline->updateTree(0);
    // All 12 edges must be visible before the loop reads their 24 points.
    ASSERT_EQ(outline->getVisibleEdgeCount(), 12u);
    const std::vector<uint32_t>& indices = outline->getEdgeVertexIndices();
    for (size_t i = 0; i < 24; ++i)
        expectNear(outline->getLinePoints()[i], mesh->getVertex(indices[i]).position, 1e-6f, std::to_string(i));
}

// Between 0 and 1 the factor sets how many edges are visible, and those follow each other in at an
// even spacing: the first is furthest along and the later ones still wait on the origin.
TEST_F(EdgeNodes, HalfOfAHundredEdgesFlyInOneStepApart)
{
    const Ref<SG::Mesh> mesh = hundredEdges();
    const Ref<SG::SplineOutline> outline = outlineOf(mesh, 0.5f);
    const Vector3 origin(3, -2, 5);
    outline->setOrigin(origin);
    outline->updateTree(0);
    ASSERT_EQ(outline->getEdgeVertexIndices().size(), 200u);
    // 100 edges * 0.5 = 50 visible.
    ASSERT_EQ(outline->getVisibleEdgeCount(), 50u);

    const std::vector<uint32_t>& indices = outline->getEdgeVertexIndices();
    const std::vector<Vector3>& points = outline->getLinePoints();
    for (size_t i = 0; i < 50; ++i) {
        const std::string at = "edge " + std::to_string(i);
        // How far edge i has come, each one 1/49 behind the one before. Edge 0 is at 0.5, edge 24
        // at 0.5 - 24/49 = 0.010, and edge 25 would be at -0.010, so it is held at 0.
        const float s = float(std::max(0.5 - double(i) / 49, 0.0));
        const Vector3 pa = mesh->getVertex(indices[2 * i]).position;
        const Vector3 pb = mesh->getVertex(indices[2 * i + 1]).position;
        // The first end travels straight from the origin to its vertex, so its place can be worked
        // out without the rotation.
        expectNear(points[2 * i], origin + (pa - origin) * s, 1e-4f, at);
        // The second end also turns about the first on its way, so only the length of the line is
        // checked, which the rotation does not change.
        EXPECT_NEAR(points[2 * i].distance(points[2 * i + 1]), pa.distance(pb) * s, 1e-4f) << at;
        if (i >= 25) {
            // At progress 0 both ends must be exactly the origin, hence tolerance 0; this covers
            // edges 25 to 49.
            expectNear(points[2 * i], origin, 0, at);
            expectNear(points[2 * i + 1], origin, 0, at);
        }
    }
    // A line part of the way in is turned as well as shrunk.
    const Vector3 first = points[1] - points[0];
    const Vector3 edge = mesh->getVertex(indices[1]).position - mesh->getVertex(indices[0]).position;
    // Edge 0 is halfway in. Both directions are normalised to take the shrinking out, and a dot
    // product below 0.99 means a turn of more than about 8 degrees.
    EXPECT_LT(first.normalized().dot(edge.normalized()), 0.99f);
}

// With one visible edge there is no spacing to work out: the divisor used above, the visible count
// less one, would be 0. The edge takes its progress from the factor itself.
TEST_F(EdgeNodes, ASingleVisibleEdgeTakesTheFactorClampedToOne)
{
    const Ref<SG::Mesh> mesh = cube(); // 12 edges: a factor below 2 / 12 shows one
    const Vector3 origin(-1, 2, 8);
    // 12 * 0.1 = 1.2 and 12 * 0.15 = 1.8 both round down to one visible edge.
    for (float factor : {0.1f, 0.15f}) {
        const Ref<SG::SplineOutline> outline = outlineOf(mesh, factor);
        outline->setOrigin(origin);
        outline->updateTree(0);
        ASSERT_EQ(outline->getVisibleEdgeCount(), 1u);
        const Vector3 pa = mesh->getVertex(outline->getEdgeVertexIndices()[0]).position;
        const Vector3 pb = mesh->getVertex(outline->getEdgeVertexIndices()[1]).position;
        expectNear(outline->getLinePoints()[0], origin + (pa - origin) * factor, 1e-5f);
        EXPECT_NEAR(outline->getLinePoints()[0].distance(outline->getLinePoints()[1]), pa.distance(pb) * factor, 1e-5f);
    }
}

// ---- Shafts ---------------------------------------------------------------------------

// One triangle (1, 0, 0), (1, 1, 0), (0, 0, 0) in code: its first edge is (1, 0, 0)-(1, 1, 0).
Ref<SG::Mesh> shaftTriangle()
{
    // Built by hand so that vertex numbers and edge order are known exactly. The normals, edges
    // and bounds are derived from the vertices and the face, so they come after both. With a
    // single face all three edges are borders and are selected at any angle.
    Ref<SG::Mesh> mesh(new SG::Mesh);
    mesh->addVertex(SGTest::vertexAt(1, 0, 0));
    mesh->addVertex(SGTest::vertexAt(1, 1, 0));
    mesh->addVertex(SGTest::vertexAt(0, 0, 0));
    mesh->addFace(SGTest::faceOf(0, 1, 2));
    mesh->computeNormals();
    mesh->buildEdges();
    mesh->computeBounds();
    return mesh;
}

// Each shaft is a quad in the order near a, near b, far b, far a. Vertex k + 2 therefore belongs
// to k + 1, and k + 3 to k.
TEST_F(EdgeNodes, ShaftsReachAwayFromTheOriginByTheirLength)
{
    const Ref<SG::LightShaft> shaft = shaftOf(shaftTriangle(), 2);
    shaft->updateTree(0);
    const std::vector<Vector3>& v = shaft->getShaftVertices();
    ASSERT_EQ(v.size(), 12u);
    // The corner (1, 1, 0) moves 2 along (1, 1, 0) / sqrt(2), which adds sqrt(2) to x and to y.
    // The corner (1, 0, 0) moves 2 along x and ends at (3, 0, 0).
    const float r2 = std::sqrt(2.0f);
    expectNear(v[0], {1, 0, 0}, 0);
    expectNear(v[1], {1, 1, 0}, 0);
    expectNear(v[2], {1 + r2, 1 + r2, 0}, 1e-6f);
    expectNear(v[3], {3, 0, 0}, 1e-6f);
    const std::vector<Math::Vector2>& uv = shaft->getShaftTexCoords();
    // The first coordinate runs along the edge, the second from 0 at the edge to 1 at the far end,
    // the same for each quad.
    const Math::Vector2 corners[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(uv[i].x, corners[i % 4].x) << i;
        EXPECT_EQ(uv[i].y, corners[i % 4].y) << i;
    }
    // The corner on the origin keeps its far corner on itself.
    expectNear(v[6], {0, 0, 0}, 0);
    // The second edge runs from (1, 1, 0) to (0, 0, 0). Only its first end has a direction away
    // from the origin; the other would have to normalise a zero vector, so its far corner v[6]
    // stays put instead of becoming NaN.
    expectNear(v[7], v[4] + v[4].normalized() * 2, 1e-6f);
    expectNear(v[8], {0, 0, 0}, 0);
    expectNear(v[11], {0, 0, 0}, 0);

    shaft->setLength(0);
    shaft->updateTree(0);
    // Steps from quad to quad. At length 0 each far corner must equal its near one exactly.
    for (size_t k = 0; k < 12; k += 4) {
        expectNear(v[k + 2], v[k + 1], 0);
        expectNear(v[k + 3], v[k], 0);
    }
    shaft->setLength(-3);
    EXPECT_EQ(shaft->getLength(), 0);
}

// ---- Controllers ----------------------------------------------------------------------

struct Variable {
    const char* key;
    const char* description;
    bool vector;
    // For a vector variable this is the value of all three components.
    float value;
};

// What both controllers declare when constructed. They share the key "MorphFactor", which drives
// the outline's factor in one and the shaft's length in the other.
const Variable kVariables[] = {
    {"EdgeAngle", "angle", false, 60},
    {"MorphFactor", "factor", false, 0.5f},
    {"Origin", "position", true, 0},
};

TEST_F(EdgeNodes, ControllersDeclareTheirVariablesAndStreamThem)
{
    for (const char* className : {"SplineOutlineController", "LightShaftController"}) {
        SCOPED_TRACE(className);
        const Ref<SG::Controller> controller = SGTest::makeController(className);
        // The expected name is the class name without its last 10 characters, the length of
        // "Controller": "SplineOutlineController" gives "SplineOutline".
        EXPECT_EQ(controller->getName(), std::string(className).substr(0, std::strlen(className) - 10));
        ASSERT_EQ(controller->getVariables().size(), 3u);
        for (const Variable& v : kVariables) {
            const Ref<Core::Variable> variable = controller->findVariable(v.key);
            ASSERT_TRUE(variable) << v.key;
            EXPECT_EQ(variable->getDescription(), v.description);
            EXPECT_EQ(variable->getFlag1(), 0);
            if (v.vector) {
                auto* vector = dynamic_cast<Core::Vector3Variable*>(variable.get());
                ASSERT_TRUE(vector) << v.key;
                expectNear(vector->getValue(), {v.value, v.value, v.value}, 0);
            } else {
                auto* number = dynamic_cast<Core::FloatVariable*>(variable.get());
                ASSERT_TRUE(number) << v.key;
                EXPECT_EQ(number->getValue(), v.value);
            }
        }
        // Streamed variables replace the constructor's.
        SGTest::setFloat(*controller, "MorphFactor", 1.25f);
        SGTest::setVector(*controller, "Origin", {1, 2, 3});
        std::ostringstream out;
        Core::writeObject(out, controller);
        std::istringstream in(out.str());
        const Ref<SG::Controller> back = Core::readObject<SG::Controller>(in);
        ASSERT_TRUE(back);
        EXPECT_EQ(Core::refCast<Core::FloatVariable>(back->findVariable("MorphFactor"))->getValue(), 1.25f);
        expectNear(Core::refCast<Core::Vector3Variable>(back->findVariable("Origin"))->getValue(), {1, 2, 3}, 0);
        // Writing the copy again must give the same bytes. If reading added the streamed variables
        // to the constructor's three instead of replacing them, this second stream would be
        // longer.
        std::ostringstream again;
        Core::writeObject(again, back);
        EXPECT_EQ(again.str(), out.str());
    }
}

TEST_F(EdgeNodes, ControllersActOnlyOnTheirOwnClass)
{
    const Ref<SG::Mesh> mesh = cube();
    const Ref<SG::Controller> outlineControl = SGTest::makeController("SplineOutlineController");
    const Ref<SG::Controller> shaftControl = SGTest::makeController("LightShaftController");
    // The values differ from those the nodes hold, so one that reached the wrong class would show.
    // Applying a controller before it has an owner must simply do nothing.
    for (const Ref<SG::Controller>& c : {outlineControl, shaftControl}) {
        SGTest::setFloat(*c, "MorphFactor", 1.5f);
        SGTest::setFloat(*c, "EdgeAngle", 10);
        SGTest::setVector(*c, "Origin", {1, 1, 1});
        c->apply(0); // no owner
    }
    const Ref<SG::SplineOutline> outline = outlineOf(mesh, 0.25f);
    const Ref<SG::LightShaft> shaft = shaftOf(mesh, 3);
    // Deliberately crossed: each node gets the other's controller, and updateTree runs it.
    outline->addController(shaftControl);
    shaft->addController(outlineControl);
    outline->updateTree(0);
    shaft->updateTree(0);
    EXPECT_EQ(outline->getMorphFactor(), 0.25f);
    EXPECT_EQ(outline->getEdgeAngle(), 60);
    expectNear(outline->getOrigin(), {0, 0, 0}, 0);
    EXPECT_EQ(shaft->getLength(), 3);
    EXPECT_EQ(shaft->getEdgeAngle(), 60);
    expectNear(shaft->getOrigin(), {0, 0, 0}, 0);
}

TEST_F(EdgeNodes, TheFrameDrawnShowsThePreviousFramesApply)
{
    const Ref<SG::Mesh> mesh = cube();
    const Ref<SG::SplineOutline> outline = outlineOf(mesh, 0);
    const Ref<SG::Controller> outlineControl = SGTest::makeController("SplineOutlineController");
    SGTest::setFloat(*outlineControl, "MorphFactor", 2);
    outline->addController(outlineControl);
    const Ref<SG::LightShaft> shaft = shaftOf(mesh, 0);
    const Ref<SG::Controller> shaftControl = SGTest::makeController("LightShaftController");
    SGTest::setFloat(*shaftControl, "MorphFactor", 4);
    SGTest::setVector(*shaftControl, "Origin", {0, 0, 10});
    shaft->addController(shaftControl);

    // The getters already return the controller's values after this first update, while the points
    // still come from the values before it: a factor of 0 and a length of 0. The geometry is one
    // update behind its controller.
    outline->updateTree(0);
    shaft->updateTree(0);
    EXPECT_EQ(outline->getMorphFactor(), 2);
    EXPECT_EQ(outline->getVisibleEdgeCount(), 0u);
    EXPECT_EQ(shaft->getLength(), 4);
    expectNear(shaft->getShaftVertices()[2], shaft->getShaftVertices()[1], 0); // still length 0

    outline->updateTree(1.0f / 60);
    shaft->updateTree(1.0f / 60);
    // The soft mesh bends the shared cube, so the reselection at 10 degrees may find more.
    EXPECT_GE(outline->getVisibleEdgeCount(), 12u);
    // At factor 2 each selected edge is visible, however many the selection holds, so the two
    // counts must agree.
    EXPECT_EQ(outline->getVisibleEdgeCount(), outline->getEdgeVertexIndices().size() / 2);
    const Vector3 near = shaft->getShaftVertices()[1];
    // The far corner lies 4 beyond the near one on the line from the controller's origin (0, 0,
    // 10), so length and origin have both arrived.
    expectNear(shaft->getShaftVertices()[2], near + (near - Vector3(0, 0, 10)).normalized() * 4, 1e-5f);
}

TEST_F(EdgeNodes, AVariableOfAnotherKindLeavesItsValue)
{
    const Ref<SG::SplineOutline> outline = outlineOf(cube(), 0.75f);
    const Ref<SG::Controller> control = SGTest::makeController("SplineOutlineController");
    // Each of the constructor's keys gets a variable of the wrong type. The node must keep its own
    // factor of 0.75 and origin of (1, 2, 3), and not fall back to the controller's defaults of
    // 0.5 and (0, 0, 0).
    control->addVariable("MorphFactor", Ref<Core::Variable>(new Core::Vector3Variable), "factor");
    control->addVariable("EdgeAngle", Ref<Core::Variable>(new Core::Vector3Variable), "angle");
    control->addVariable("Origin", Ref<Core::Variable>(new Core::FloatVariable), "position");
    outline->setOrigin({1, 2, 3});
    outline->addController(control);
    outline->updateTree(0);
    EXPECT_EQ(outline->getMorphFactor(), 0.75f);
    EXPECT_EQ(outline->getEdgeAngle(), 60);
    expectNear(outline->getOrigin(), {1, 2, 3}, 0);
}

// An "EdgeAngle" swept from 0 to 90 over 120 frames: every frame still draws.
TEST_F(EdgeNodes, AnAnimatedAngleNeverBlanksAFrame)
{
    const Ref<SG::Mesh> hinge = EdgeFixtures::load(EdgeFixtures::hinge(45), 0x40);
    const Ref<SG::SplineOutline> outline = outlineOf(hinge, 2);
    const Ref<SG::LightShaft> shaft = shaftOf(hinge, 1);
    const Ref<SG::Controller> outlineControl = SGTest::makeController("SplineOutlineController");
    const Ref<SG::Controller> shaftControl = SGTest::makeController("LightShaftController");
    SGTest::setFloat(*outlineControl, "MorphFactor", 2);
    SGTest::setFloat(*shaftControl, "MorphFactor", 1);
    // A corner lying on the origin would have no direction and give a shaft of no length, which
    // would upset the length check below.
    SGTest::setVector(*shaftControl, "Origin", {0.3f, -5, 0.2f}); // off the mesh
    outline->addController(outlineControl);
    shaft->addController(shaftControl);
    size_t reselections = 0, lastCount = 0;
    for (int frame = 0; frame < 120; ++frame) {
        // Dividing by 119 makes the last frame exactly 90. One frame adds about 0.76 degrees, too
        // little to reselect, and two add about 1.51, so frames with and without a new selection
        // mix throughout the sweep.
        const float angle = 90.0f * float(frame) / 119;
        SGTest::setFloat(*outlineControl, "EdgeAngle", angle);
        SGTest::setFloat(*shaftControl, "EdgeAngle", angle);
        outline->updateTree(float(frame) / 60);
        shaft->updateTree(float(frame) / 60);
        const size_t count = outline->getEdgeVertexIndices().size() / 2;
        // lastCount starts at 0, so the first frame counts as one change. The step from 5 edges to
        // 4, once the sweep has passed 45 degrees, is another.
        reselections += count != lastCount;
        lastCount = count;
        // Holds in the frame of a reselection too: the new edges must be visible at once and not
        // only after the next update.
        EXPECT_EQ(outline->getVisibleEdgeCount(), count) << "frame " << frame;
        const std::vector<Vector3>& v = shaft->getShaftVertices();
        ASSERT_FALSE(v.empty());
        // The shafts have length 1, so a far corner still on its near one, as in arrays sized but
        // not yet filled, fails here.
        EXPECT_GT(v[2].distance(v[1]), 0.99f) << "frame " << frame;
    }
    EXPECT_GE(reselections, 2u); // the hinge came and went
}

// ---- Bounds ---------------------------------------------------------------------------

void expectInside(const SG::Node& node, const Vector3* points, size_t count)
{
    // The points are compared with the node's own sphere. The slack of one millionth of the radius
    // only absorbs float rounding. The count is passed separately so that a caller can leave out
    // points that are not drawn.
    const Vis::BoundingSphere& sphere = node.getBoundingSphere();
    for (size_t i = 0; i < count; ++i)
        EXPECT_LE(sphere.getCenter().distance(points[i]), sphere.getRadius() * (1 + 1e-6f)) << i;
}

TEST_F(EdgeNodes, EveryPointDrawnLiesInTheLocalSphere)
{
    const Ref<SG::Mesh> mesh = cube();
    // Of 12 edges 0.3 shows 3 and 0.9 shows 10, while 1.4 and 2 show all. The origin lies far out,
    // so lines still in flight stretch well beyond the mesh and bounds taken from the mesh alone
    // would not hold them.
    for (float factor : {0.3f, 0.9f, 1.4f, 2.0f}) {
        const Ref<SG::SplineOutline> outline = outlineOf(mesh, factor);
        outline->setOrigin({30, -12, 4});
        outline->updateTree(0);
        ASSERT_GT(outline->getVisibleEdgeCount(), 0u);
        // Points past the visible count are not drawn and need not lie in the sphere.
        expectInside(*outline, outline->getLinePoints().data(), 2 * outline->getVisibleEdgeCount());
    }
    for (float length : {0.0f, 2.5f, 40.0f}) {
        const Ref<SG::LightShaft> shaft = shaftOf(mesh, length);
        shaft->setOrigin({0.5f, 0.2f, -0.1f});
        shaft->updateTree(0);
        expectInside(*shaft, shaft->getShaftVertices().data(), shaft->getShaftVertices().size());
    }
}

// ---- Streams --------------------------------------------------------------------------

class EdgeStreams : public EdgeNodes {
protected:
    // Streamed nodes carry their mesh and shader by name, so both must be in the libraries before
    // a frame is read back.
    void SetUp() override
    {
        EdgeNodes::SetUp();
        mesh_ = cube();
        Rend::ShaderLibrary::instance().addShader(Ref<Rend::Shader>(new Rend::Shader("glow")));
    }

    // The frame with its last float (morph factor or length) replaced.
    static std::string withLastFloat(std::string frame, float value)
    {
        // Writes over the last four bytes and so gets past the clamping in the setters. This
        // relies on the factor or length being the last thing the node writes. The copy is by
        // memcpy because the position need not be aligned for a float. The frame comes by value,
        // so the caller's stays as it was.
        std::memcpy(&frame[frame.size() - 4], &value, 4);
        return frame;
    }

    // Returns the bytes written from the object just read, and hands that object back through the
    // reference for further checks.
    template <class T>
    static std::string roundTrip(const std::string& frame, Ref<T>& read)
    {
        std::istringstream in(frame);
        read = Core::readObject<T>(in);
        std::ostringstream out;
        Core::writeObject(out, read);
        return out.str();
    }

    Ref<SG::Mesh> mesh_;
};

TEST_F(EdgeStreams, BothNodesRoundTripByteExactWithUnclampedValues)
{
    const Ref<SG::SplineOutline> outline = outlineOf(mesh_, 1.5f);
    outline->setShader(Rend::ShaderLibrary::instance().findShader("glow"));
    outline->setOrigin({1, -2, 3});
    const Ref<SG::LightShaft> shaft = shaftOf(mesh_, 4);
    shaft->setShader(Rend::ShaderLibrary::instance().findShader("glow"));
    shaft->setOrigin({-4, 5, 6});

    // 7.5 lies above the setter's limit of 2. Clamping it on reading would change the bytes
    // written back, so the stream has to keep it as it is.
    const std::string outlineFrame = withLastFloat(SGFixtures::frameOf(outline), 7.5f);
    Ref<SG::SplineOutline> outlineBack;
    EXPECT_EQ(roundTrip(outlineFrame, outlineBack), outlineFrame);
    // The very same mesh object, found by name in the library, not a second copy of it.
    EXPECT_EQ(outlineBack->getMesh(), mesh_);
    EXPECT_EQ(outlineBack->getShader()->getName(), "glow");
    expectNear(outlineBack->getOrigin(), {1, -2, 3}, 0);
    EXPECT_EQ(outlineBack->getMorphFactor(), 7.5f);
    // 12 edges of two indices each, with no updateTree before: reading alone must select the
    // edges.
    EXPECT_EQ(outlineBack->getEdgeVertexIndices().size(), 24u);

    const std::string shaftFrame = withLastFloat(SGFixtures::frameOf(shaft), -2);
    Ref<SG::LightShaft> shaftBack;
    EXPECT_EQ(roundTrip(shaftFrame, shaftBack), shaftFrame);
    EXPECT_EQ(shaftBack->getMesh(), mesh_);
    expectNear(shaftBack->getOrigin(), {-4, 5, 6}, 0);
    EXPECT_EQ(shaftBack->getLength(), -2);
    EXPECT_EQ(shaftBack->getShaftVertices().size(), 48u);
    // The bounds, too, must fit the shafts right after reading, even with the negative length that
    // the setter would not let through.
    expectInside(*shaftBack, shaftBack->getShaftVertices().data(), 48);
}

TEST_F(EdgeStreams, NamesTheLibrariesLackGiveNullAndCutFramesFail)
{
    const Ref<SG::SplineOutline> outline = outlineOf(mesh_, 1);
    outline->setShader(Rend::ShaderLibrary::instance().findShader("glow"));
    const Ref<SG::LightShaft> shaft = shaftOf(mesh_, 1);
    shaft->setShader(Rend::ShaderLibrary::instance().findShader("glow"));
    const std::string outlineFrame = SGFixtures::frameOf(outline);
    const std::string shaftFrame = SGFixtures::frameOf(shaft);

    // The frames were written while the names could still be resolved. With both libraries gone,
    // reading must still succeed and leave null references and an empty selection, and updateTree
    // must cope with having no mesh.
    SG::MeshLibrary::destroyInstance();
    Rend::ShaderLibrary::destroyInstance();
    const Ref<SG::SplineOutline> outlineBack = SGFixtures::readFrame<SG::SplineOutline>(outlineFrame);
    EXPECT_FALSE(outlineBack->getMesh());
    EXPECT_FALSE(outlineBack->getShader());
    EXPECT_TRUE(outlineBack->getEdgeVertexIndices().empty());
    outlineBack->updateTree(0);
    EXPECT_EQ(outlineBack->getVisibleEdgeCount(), 0u);
    const Ref<SG::LightShaft> shaftBack = SGFixtures::readFrame<SG::LightShaft>(shaftFrame);
    EXPECT_FALSE(shaftBack->getMesh());
    EXPECT_FALSE(shaftBack->getShader());
    EXPECT_TRUE(shaftBack->getShaftVertices().empty());

    // Cutting two bytes splits the last float, so the frame ends inside a value. That must throw
    // and not return a half-read node.
    for (const std::string* frame : {&outlineFrame, &shaftFrame})
        EXPECT_THROW(SGFixtures::readFrame<SG::Node>(frame->substr(0, frame->size() - 2)), std::runtime_error);
}

struct StreamedFactor {
    const char* name;
    float factor;
    uint32_t visible;  // of the cube's 12 edges
    bool atTheOrigin;  // every line collapsed on the origin
    friend void PrintTo(const StreamedFactor& c, std::ostream* os) { *os << c.name; }
};

// Values the setter would clamp or refuse. The number of visible edges must stay within 0 to 12
// for each. A negative factor differs from 0, which shows nothing: all lines are visible but have
// made no progress, so they sit on the origin.
const StreamedFactor kFactors[] = {
    {"NaNShowsNone", std::numeric_limits<float>::quiet_NaN(), 0, false},
    {"InfinityShowsAll", std::numeric_limits<float>::infinity(), 12, false},
    {"HugeShowsAll", 1e30f, 12, false},
    {"NegativeShowsAllAtTheOrigin", -1, 12, true},
    {"MinusInfinityShowsAllAtTheOrigin", -std::numeric_limits<float>::infinity(), 12, true},
};

class StreamedFactors : public EdgeStreams, public testing::WithParamInterface<StreamedFactor> {};

TEST_P(StreamedFactors, NeverLeaveTheSelection)
{
    const StreamedFactor& c = GetParam();
    const Ref<SG::SplineOutline> outline = outlineOf(mesh_, 1);
    // An origin other than zero tells lines collapsed onto it from points that were merely left at
    // (0, 0, 0).
    outline->setOrigin({2, 2, 2});
    // The factor is patched into the written frame because setMorphFactor would not store these
    // values.
    const Ref<SG::SplineOutline> back =
        SGFixtures::readFrame<SG::SplineOutline>(withLastFloat(SGFixtures::frameOf(outline), c.factor));
    back->updateTree(0);
    ASSERT_EQ(back->getVisibleEdgeCount(), c.visible);
    for (uint32_t i = 0; i < 2 * c.visible; ++i) {
        const Vector3 p = back->getLinePoints()[i];
        // Arithmetic on an infinite factor can easily yield NaN, which must not reach the points
        // to be drawn.
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
        if (c.atTheOrigin)
            expectNear(p, {2, 2, 2}, 0, std::to_string(i));
    }
}

INSTANTIATE_TEST_SUITE_P(Hostile, StreamedFactors, testing::ValuesIn(kFactors), caseName<StreamedFactor>);

// ---- Hostile meshes -------------------------------------------------------------------

TEST_F(EdgeNodes, EdgeRecordsOutsideTheMeshAreSkipped)
{
    Ref<SG::Mesh> mesh = shaftTriangle();
    // Replaces the three built edges with handmade records of two vertices and two faces, where -1
    // in the last place means no second face. The mesh has vertices 0 to 2 and the single face 0,
    // so only the first record refers to things that exist.
    mesh->clearEdges();
    mesh->addEdge({0, 1, 0, -1});          // the one sound border edge
    mesh->addEdge({0, 7, 0, -1});          // vertex past the end
    mesh->addEdge({0xFFFFFFFFu, 1, 0, -1}); // vertex -1
    mesh->addEdge({1, 2, 0, 5});           // second face past the end
    mesh->addEdge({1, 2, -1, -1});         // no first face
    mesh->addEdge({2, 0, 3, -1});          // first face past the end
    const Ref<SG::SplineOutline> outline = outlineOf(mesh, 2);
    const Ref<SG::LightShaft> shaft = shaftOf(mesh, 1);
    outline->updateTree(0);
    shaft->updateTree(0);
    EXPECT_EQ(outline->getEdgeVertexIndices(), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(outline->getVisibleEdgeCount(), 1u);
    EXPECT_EQ(shaft->getShaftVertices().size(), 4u);
}

TEST_F(EdgeNodes, ANewMeshWithoutEdgesOrFewerVerticesLeavesNothingToRead)
{
    const Ref<SG::SplineOutline> outline = outlineOf(cube(), 2);
    const Ref<SG::LightShaft> shaft = shaftOf(cube(), 1);
    const Ref<SG::Mesh> bare = EdgeFixtures::load(EdgeFixtures::triangle(), 0, "bare.lwo");
    // The outline still holds indices into the cube at this point. Setting the mesh must drop
    // them, or the update would look them up in a mesh with fewer vertices.
    outline->setMesh(bare);
    shaft->setMesh(bare);
    outline->updateTree(0);
    shaft->updateTree(0);
    EXPECT_TRUE(outline->getEdgeVertexIndices().empty());
    EXPECT_TRUE(outline->getLinePoints().empty());
    EXPECT_EQ(outline->getVisibleEdgeCount(), 0u);
    EXPECT_TRUE(shaft->getShaftVertices().empty());

    // A shared mesh that loses vertices after the selection is not read past its end.
    const Ref<SG::Mesh> shrinking = shaftTriangle();
    outline->setMesh(shrinking);
    outline->updateTree(0);
    EXPECT_EQ(outline->getVisibleEdgeCount(), 3u);
    // This changes the mesh behind the outline's back, so the selection still names vertices 0 to
    // 2 while only 0 is left. Each of the three edges needs vertex 1 or 2, so none may be shown.
    shrinking->getVertices().resize(1);
    outline->updateTree(0);
    EXPECT_EQ(outline->getVisibleEdgeCount(), 0u);

    // Without a mesh the selection empties at once, with no update needed, and the bounding sphere
    // has radius 1.
    outline->setMesh(nullptr);
    EXPECT_TRUE(outline->getEdgeVertexIndices().empty());
    EXPECT_EQ(outline->getBoundingSphere().getRadius(), 1);
}

// ---- In a scene -----------------------------------------------------------------------

TEST_F(EdgeStreams, ASceneOfBothNodesAndTheirControllersReadsBackAndAnimates)
{
    const std::string frame = SGFixtures::frameOf(EdgeFixtures::edgeScene("cube.lwo", "glow"));
    const Ref<SG::Scene> scene = SGFixtures::readFrame<SG::Scene>(frame);
    // Compared before the first update, since the controllers then start changing the values that
    // are written.
    EXPECT_EQ(SGFixtures::frameOf(scene), frame);
    scene->update(0);
    scene->update(1);
    // The repeated time is deliberate: the previous update applied the controllers' values for
    // time 1, and this one lets the geometry catch up with them.
    scene->update(1);
    const Ref<SG::Node> root = scene->getRoot();
    ASSERT_EQ(root->getChildren().size(), 3u); // and a soft mesh
    const auto* outline = dynamic_cast<const SG::SplineOutline*>(root->getSceneChild(0));
    const auto* shaft = dynamic_cast<const SG::LightShaft*>(root->getSceneChild(1));
    ASSERT_TRUE(outline && shaft);
    EXPECT_EQ(outline->getMorphFactor(), 2);
    EXPECT_EQ(outline->getEdgeAngle(), 10);
    // The soft mesh bends the shared cube, so the reselection at 10 degrees may find more.
    EXPECT_GE(outline->getVisibleEdgeCount(), 12u);
    EXPECT_EQ(outline->getVisibleEdgeCount(), outline->getEdgeVertexIndices().size() / 2);
    expectNear(outline->getOrigin(), {0, -4, 2}, 1e-6f);
    EXPECT_EQ(shaft->getLength(), 3);
    EXPECT_EQ(shaft->getShaftVertices().size(), 48u);
}

} // namespace

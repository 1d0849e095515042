// The lagging deformers: each vertex follows the node's animated transform at its own
// delayed time (a double-precision oracle over a table, and hand values), the node's
// rotation is baked in and cleared, and the rest-position cache is built once, before the
// early stop, and rebuilt for another vertex count.
#include "SG/support/DeformFixtures.h"
#include "SG/support/LibraryFixture.h"
#include "SG/support/Matrix3d.h"
#include "SG/support/MeshFixtures.h"

#include "Core/variables/FloatVariable.h"
#include "Core/variables/VectorVariable.h"
#include "Math/Envelope.h"
#include "Math/VectorEnvelope.h"
#include "SG/core/TransformController.h"
#include "SG/deform/LazyPointsController.h"
#include "SG/deform/VectorSlimeController.h"
#include "SG/deform/WaveController.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Core::Ref;
using Math::Vector3;

// A transform channel that is `at0` at 0 s and changes by `perSecond` each second.
struct Linear {
    Vector3 at0;
    Vector3 perSecond;

    Vector3 at(double t) const { return at0 + perSecond * float(t); }
};

// Turns a channel into a straight line through two keys for each component. A rate of 1 from 0
// gives the keys -10 at -10 s and 10 at 10 s, so the value at 0.75 s is 0.75.
Ref<Math::Vector3Envelope> envelopeOf(const Linear& channel)
{
    Ref<Math::Vector3Envelope> envelope(new Math::Vector3Envelope);
    for (int i = 0; i < 3; ++i) {
        Ref<Math::Envelope> component(new Math::Envelope);
        // The keys reach well before 0 because a delayed time can be negative. Times used in the
        // tests should stay between them, where the line is defined by the keys alone.
        for (float t : {-10.0f, 10.0f})
            component->insertKey(Math::Envelope::makeLinearKey(channel.at0[i] + channel.perSecond[i] * t, t));
        envelope->setComponent(i, component);
    }
    return envelope;
}

void animate(SG::TransformController& transform, const char* key, const Linear& channel)
{
    // The cast to a reference throws if the key holds another kind of variable, so a wrong key
    // type does not go unnoticed.
    dynamic_cast<Core::Vector3Variable&>(*transform.findVariable(key)).setEnvelope(envelopeOf(channel));
}

// A channel written as {} stays at zero, so a motion names only what moves.
struct Motion {
    Linear rotation;
    Linear pivot;
    Linear position;
};

// A model with a transform controller (first) moving as told, then the deformer.
Ref<SG::Model> movingModel(const Ref<SG::Mesh>& mesh, const Motion& motion, const Ref<SG::Controller>& deformer)
{
    Ref<SG::TransformController> transform(new SG::TransformController);
    animate(*transform, "Rotation", motion.rotation);
    animate(*transform, "PivotPoint", motion.pivot);
    animate(*transform, "Position", motion.position);
    // The transform sets the rotation and the deformer bakes it in and clears it, so the transform
    // goes first in the list.
    return SGTest::modelWith(mesh, {transform, deformer});
}

// Both classes use the same two keys, so one helper serves either, and tests can loop over them
// through the base class.
Ref<SG::Controller> lagging(bool lazy, float lagRate, int invert)
{
    Ref<SG::Controller> c;
    if (lazy)
        c = new SG::LazyPointsController;
    else
        c = new SG::VectorSlimeController;
    SGTest::setFloat(*c, "LagRate", lagRate);
    SGTest::setInteger(*c, "Invert", invert);
    return c;
}

// Keeps the order of the list, so vertex i of the mesh is the i-th point given.
Ref<SG::Mesh> pointsAt(std::initializer_list<Vector3> points)
{
    std::vector<SG::MeshVertex> vertices;
    for (const Vector3& p : points)
        vertices.push_back(SGTest::vertexAt(p.x, p.y, p.z));
    Ref<SG::Mesh> mesh(new SG::Mesh(vertices, {}));
    mesh->setFlags(SG::Mesh::kNormals | SG::Mesh::kClientArrays);
    return mesh;
}

void expectNear(const Vector3& actual, const Vector3& expected, double tolerance = 1e-5)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The sizes are compared first, so memcmp does not read past the shorter list. It covers whole
// vertices, and so would notice a change outside the position.
bool sameVertices(const std::vector<SG::MeshVertex>& a, const std::vector<SG::MeshVertex>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0;
}

// ---- The oracle, in double precision ----

using Matrix3d::D3;
using Matrix3d::M3;
using Matrix3d::multiply;
using Matrix3d::rotX;
using Matrix3d::rotY;
using Matrix3d::rotZ;


// Multiplies the matrix by a column vector. For the inverse it swaps the indices, since the
// transpose of a rotation matrix is its inverse.
D3 turn(const M3& m, bool invert, const D3& v)
{
    D3 out{};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            out[j] += (invert ? m[i][j] : m[j][i]) * v[i];
    return out;
}

// Works out one vertex from its rest position and the motion alone, so the result does not depend
// on earlier frames.
D3 expected(bool lazy, const Motion& motion, double lag, bool invert, double t, const Vector3& rest)
{
    const D3 r{rest.x, rest.y, rest.z};
    // The delay grows with the distance of the rest position from the origin, not from the pivot.
    // With lag 0.25 and time 1, a vertex at distance 2 takes its transform from 1 - 0.25 * 2 = 0.5
    // s.
    const double ti = t - lag * std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    // Evaluates the line in double precision, so the oracle does not pick up the float rounding of
    // the envelopes.
    auto channel = [](const Linear& c, double time) {
        return D3{c.at0.x + c.perSecond.x * time, c.at0.y + c.perSecond.y * time, c.at0.z + c.perSecond.z * time};
    };
    const D3 e = channel(motion.rotation, ti);
    // The first rotation component turns about y, the second about x and the third about z. With
    // column vectors the z turn acts first and the y turn last; another order gives another result
    // as soon as two angles are not zero.
    const M3 m = multiply(multiply(rotY(e[0]), rotX(e[1])), rotZ(e[2]));
    // The plain kind uses the rotation only: pivot and position have no part in it.
    if (!lazy)
        return turn(m, invert, r);
    const D3 pivot = channel(motion.pivot, ti);
    const D3 now = channel(motion.position, t), then = channel(motion.position, ti);
    const D3 turned = turn(m, invert, {r[0] - pivot[0], r[1] - pivot[1], r[2] - pivot[2]});
    D3 out{};
    // The node still applies its present position when the mesh is placed in the world, so that is
    // subtracted here and the earlier one put in its place.
    for (int i = 0; i < 3; ++i)
        out[i] = (then[i] - now[i]) + pivot[i] + turned[i];
    return out;
}

struct OracleCase {
    const char* name;
    bool lazy;
    float lagRate;
    // An integer and not a bool, because the rows also try 7 and -1: values above zero invert, the
    // others do not.
    int invert;
    Motion motion;
    friend void PrintTo(const OracleCase& c, std::ostream* os) { *os << c.name; }
};

// All three angles change, each at its own rate, so a wrong order of the turns or a mixed-up
// component shows.
const Motion kSpin{{{0.2f, -0.1f, 0.3f}, {1.1f, 0.6f, -0.4f}}, {}, {}};
const Motion kFly{{{0.2f, -0.1f, 0.3f}, {1.1f, 0.6f, -0.4f}},
                  {{0.1f, 0.2f, -0.3f}, {0.05f, -0.1f, 0.2f}},
                  {{1, -2, 0.5f}, {0.8f, 0.3f, -1.2f}}};

// A negative lag rate looks ahead: with -0.3, a vertex at distance 1 takes the rotation of 0.3 s
// later. In LazyPointsStandingStill the position is constant, so the earlier and present positions
// cancel and only the turn about a fixed pivot remains.
const OracleCase kOracleCases[] = {
    {"VectorSlime", false, 0.25f, 0, kSpin},
    {"VectorSlimeInverted", false, 0.4f, 1, kSpin},
    {"VectorSlimeNegativeLag", false, -0.3f, 0, kSpin},
    {"VectorSlimeInvertNegativeIsPlain", false, 0.25f, -1, kSpin},
    {"LazyPoints", true, 0.25f, 0, kFly},
    {"LazyPointsInverted", true, 0.5f, 7, kFly},
    {"LazyPointsStandingStill", true, 0.3f, 0, {kSpin.rotation, {{0.2f, 0.1f, 0}, {}}, {{1, 2, 3}, {}}}},
};

class LaggingOracle : public SGTest::LibraryFixture, public testing::WithParamInterface<OracleCase> {};

TEST_P(LaggingOracle, EveryVertexFollowsItsDelayedTransform)
{
    const OracleCase& c = GetParam();
    const Ref<SG::Mesh> mesh = SGTest::makeLattice();
    // Copied before the first update. Both frames are compared with formulas on these positions,
    // so a deformer that started its second frame from the output of the first would fail.
    const std::vector<SG::MeshVertex> rest = mesh->getVertices();
    const Ref<SG::Model> model = movingModel(mesh, c.motion, lagging(c.lazy, c.lagRate, c.invert));
    for (float t : {1.5f, 2.25f}) { // the second frame works from the same cache
        model->updateTree(t);
        for (uint32_t i = 0; i < mesh->getVertexCount(); ++i) {
            const D3 e = expected(c.lazy, c.motion, c.lagRate, c.invert > 0, t, rest[i].position);
            expectNear(mesh->getVertex(i).position, Vector3(float(e[0]), float(e[1]), float(e[2])));
        }
        EXPECT_EQ(model->getRotation().distance(Vector3()), 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LaggingOracle, testing::ValuesIn(kOracleCases),
                         [](const testing::TestParamInfo<OracleCase>& c) { return std::string(c.param.name); });

// ---- Hand values ----

const Motion kTurnAboutY{{{}, {1, 0, 0}}, {}, {}}; // "Rotation" x rises 1 rad/s

class LaggingDeformer : public SGTest::LibraryFixture {};

// The delays differ by distance: at 1 s the vertex at 1 takes the angle 0.75, and the one at 2
// takes 0.5, giving 2 * cos(0.5) = 1.75517 and 2 * sin(0.5) = 0.95885. The vertex at the origin
// has no delay and nothing to turn.
TEST_F(LaggingDeformer, VectorSlimeTakesTheRotationOfEarlierTimes)
{
    const Ref<SG::Mesh> mesh = pointsAt({{1, 0, 0}, {2, 0, 0}, {0, 0, 0}});
    const Ref<SG::Model> model = movingModel(mesh, kTurnAboutY, lagging(false, 0.25f, 0));
    model->updateTree(1);
    expectNear(mesh->getVertex(0).position, {std::cos(0.75f), 0, std::sin(0.75f)});
    expectNear(mesh->getVertex(1).position, {1.75517f, 0, 0.95885f});
    expectNear(mesh->getVertex(2).position, {0, 0, 0});
    EXPECT_EQ(model->getRotation().distance(Vector3()), 0.0f);
    // The node's own transform turns nothing: its world matrix is a pure translation.
    const Math::Matrix4& world = model->getWorldMatrix();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(world.get(row, column), row == column ? 1.0f : 0.0f) << row << column;
}

TEST_F(LaggingDeformer, InvertAboveZeroTurnsTheOtherWay)
{
    for (int invert : {1, -1}) {
        const Ref<SG::Mesh> mesh = pointsAt({{2, 0, 0}});
        movingModel(mesh, kTurnAboutY, lagging(false, 0.25f, invert))->updateTree(1);
        // Turning the other way changes the sign of the sine and leaves the cosine, so x is the
        // same for both values and only z flips.
        expectNear(mesh->getVertex(0).position, {1.75517f, 0, invert > 0 ? -0.95885f : 0.95885f});
    }
}

// The node moves along x at 1 unit a second. At 2 s the vertex at x = 2 is delayed by 0.5 s, so it
// gets 2 + (1.5 - 2) = 1.5 in the node's space. The vertex at the origin has no delay and stays
// with the node.
TEST_F(LaggingDeformer, LazyPointsStandsWhereTheNodeWasEarlier)
{
    const Ref<SG::Mesh> mesh = pointsAt({{2, 0, 0}, {0, 0, 0}});
    const Ref<SG::Model> model = movingModel(mesh, {{}, {}, {{}, {1, 0, 0}}}, lagging(true, 0.25f, 0));
    model->updateTree(2);
    expectNear(mesh->getVertex(0).position, {1.5f, 0, 0});
    expectNear(mesh->getVertex(1).position, {0, 0, 0});
    // In world space: where the vertex stood at 1.5 s, the node then being at x = 1.5.
    expectNear(model->getWorldMatrix() * mesh->getVertex(0).position, {3.5f, 0, 0});
}

// The earlier deformer: a uniform shift along y by "Amplitude" (a flat wave of phase π/2).
Ref<SG::Controller> shiftUp(float by)
{
    Ref<SG::Controller> wave(new SG::WaveController);
    // Picks y in place of the default of 7.
    SGTest::setInteger(*wave, "Displace", 1);
    SGTest::setFloat(*wave, "Wavelength", 0);
    SGTest::setFloat(*wave, "Phase", 1.5707964f);
    SGTest::setFloat(*wave, "Amplitude", by);
    return wave;
}

TEST_F(LaggingDeformer, LagRateZeroStopsAfterBuildingTheCache)
{
    const Ref<SG::Mesh> mesh = pointsAt({{1, 0, 0}, {0, 1, 0}});
    const Ref<SG::Controller> shift = shiftUp(1);
    const Ref<SG::Controller> slime = lagging(false, 0, 0);
    Ref<SG::TransformController> transform(new SG::TransformController);
    animate(*transform, "Rotation", kTurnAboutY.rotation);
    // The shift stands before the lagging deformer, so the cache captures positions that are
    // already shifted.
    const Ref<SG::Model> model = SGTest::modelWith(mesh, {transform, shift, slime});

    model->updateTree(1);
    expectNear(mesh->getVertex(0).position, {1, 1, 0}); // shifted only
    // With a lag rate of zero the deformer stops before it bakes the rotation in, so the rotation
    // must not be cleared either.
    expectNear(model->getRotation(), {1, 0, 0});        // kept

    // The cache holds the first capture (shifted by 1), whatever the shift does now.
    SGTest::setFloat(*shift, "Amplitude", 5);
    // With the lag on, the positions come from the cache made in the first update, not from the
    // mesh as the larger shift now leaves it.
    SGTest::setFloat(*slime, "LagRate", 0.25f);
    model->updateTree(1);
    // The cached vertex is (1, 1, 0), at distance sqrt(2), so its time is about 0.646 s. The turn
    // about y leaves its height at 1, while a capture taken now would have another height.
    const float w = std::sqrt(2.0f), ti = 1 - 0.25f * w;
    expectNear(mesh->getVertex(0).position, {std::cos(ti), 1, std::sin(ti)});
}

TEST_F(LaggingDeformer, AnotherVertexCountRebuildsTheCache)
{
    const Ref<SG::Controller> slime = lagging(false, 0.25f, 0);
    const Ref<SG::Model> model = movingModel(pointsAt({{1, 0, 0}, {0, 0, 2}}), kTurnAboutY, slime);
    model->updateTree(1);

    // Three points instead of two, at other places, so entries left from the first mesh could not
    // give these results. The last one lies on the axis of the turn and keeps its position.
    const Ref<SG::Mesh> other = pointsAt({{2, 0, 0}, {0, 0, 0}, {0, 3, 0}});
    model->setMesh(other);
    model->updateTree(1);
    expectNear(other->getVertex(0).position, {1.75517f, 0, 0.95885f});
    expectNear(other->getVertex(1).position, {0, 0, 0});
    expectNear(other->getVertex(2).position, {0, 3, 0});
}

TEST_F(LaggingDeformer, ARotationOfAnotherKindGivesTheGettersValue)
{
    // "Rotation" holds a float: the getter gives the node's stored rotation at every time.
    const Ref<SG::Mesh> mesh = pointsAt({{2, 0, 0}});
    Ref<SG::TransformController> transform(new SG::TransformController);
    transform->addVariable("Rotation", Ref<Core::Variable>(new Core::FloatVariable), "rotation");
    const Ref<SG::Model> model = SGTest::modelWith(mesh, {transform, lagging(true, 0.25f, 0)});
    // Set on the node itself, since the retyped variable supplies no rotation.
    model->setRotation({0.5f, 0, 0});
    EXPECT_EQ(model->getRotationAt(3).x, 0.5f);
    model->updateTree(1);
    // The rotation is the same at every time, so the delay has no effect and the vertex turns by
    // the full 0.5.
    expectNear(mesh->getVertex(0).position, {2 * std::cos(0.5f), 0, 2 * std::sin(0.5f)});
    EXPECT_EQ(model->getRotation().x, 0.0f);
    model->updateTree(2); // from then on a zero rotation: the captured shape stays
    expectNear(mesh->getVertex(0).position, {2, 0, 0});
}

// The first update uses up the stored rotation. The second starts from the cached (0, 0, 1), not
// from the turned (0, 1, 0), and with a rotation of zero it puts the vertex back at rest.
TEST_F(LaggingDeformer, WithoutATransformControllerTheStoredRotationTurnsOnce)
{
    const Ref<SG::Mesh> mesh = pointsAt({{0, 0, 1}});
    const Ref<SG::Model> model = SGTest::modelWith(mesh, {lagging(false, 0.25f, 0)});
    model->setRotation({0, 1.5707964f, 0}); // about x
    model->updateTree(1);
    expectNear(mesh->getVertex(0).position, {0, 1, 0});
    model->updateTree(2);
    expectNear(mesh->getVertex(0).position, {0, 0, 1});
}

TEST_F(LaggingDeformer, ANonFiniteTimeOrLagRateChangesNothing)
{
    for (bool lazy : {false, true}) {
        for (bool nanTime : {true, false}) {
            const Ref<SG::Mesh> mesh = SGTest::makeLattice();
            const std::vector<SG::MeshVertex> rest = mesh->getVertices();
            // In each pass either the time or the lag rate is NaN and the other is ordinary, so
            // each is tested alone.
            const Ref<SG::Controller> deformer = lagging(lazy, nanTime ? 0.25f : std::nanf(""), 0);
            const Ref<SG::Model> model = SGTest::modelWith(mesh, {deformer});
            // Not zero, so that clearing the rotation would show: when nothing is deformed, the
            // node must keep it.
            model->setRotation({0.3f, 0, 0});
            model->updateTree(nanTime ? std::nanf("") : 1.0f);
            EXPECT_TRUE(sameVertices(rest, mesh->getVertices()));
            EXPECT_EQ(model->getRotation().x, 0.3f);
        }
    }
}

// An infinite distance makes the delayed time infinite too, so this vertex must be skipped without
// stopping the loop. The second vertex still gets its value for 0.5 s, and with pivot and position
// at zero that is the same as for the plain kind.
TEST_F(LaggingDeformer, AVertexAtAnInfiniteDistanceStays)
{
    const float inf = std::numeric_limits<float>::infinity();
    const Ref<SG::Mesh> mesh = pointsAt({{inf, 0, 0}, {2, 0, 0}});
    movingModel(mesh, kTurnAboutY, lagging(true, 0.25f, 0))->updateTree(1);
    EXPECT_EQ(mesh->getVertex(0).position.x, inf);
    expectNear(mesh->getVertex(1).position, {1.75517f, 0, 0.95885f});
}

} // namespace

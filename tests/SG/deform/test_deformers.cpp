// The seven simple mesh deformers against their formulas: every vertex of a lattice agrees
// with a double-precision oracle over a table of parameters, and hand values pin each sense.
#include "SG/support/DeformFixtures.h"
#include "SG/support/DeformOracle.h"
#include "SG/support/LibraryFixture.h"
#include "SG/support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Core::Ref;
using namespace DeformOracle;

// Runs deformers on meshes and compares the moved vertices with values worked out independently.
// Each table row holds a kind and its parameters, from which a test builds one deformer, puts it
// on a model and updates the model once. The oracle test compares a whole lattice with a
// double-precision formula, while the hand-value test puts a single vertex through and compares it
// with numbers in the row. Both tell a vertex that the deformer leaves alone, which must keep its
// exact bits, from one that it writes, which may differ by 1e-5.
constexpr double kPi = 3.14159265358979323846;

// Comparing memory is stricter than comparing values: 0 and -0 count as different, so a vertex
// that was recomputed to an equal value can still be noticed.
bool sameBits(const Math::Vector3& a, const Math::Vector3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct OracleCase {
    const char* name;
    Kind kind;
    // Given both to the deformer and to the oracle, so the two sides work from the same numbers.
    Params params;
    friend void PrintTo(const OracleCase& c, std::ostream* os) { *os << c.name; }
};

// Builds the parameters in one expression for use in a table row. Trailing arguments default to
// zero: a Taper1D row stops after four, while a Pole1D row must write out two zeros to reach the
// pull.
Params with(int axis, Math::Vector3 center, float radius, float a, float b = 0, float direction = 0,
            Math::Vector3 pull = {})
{
    Params p;
    p.axis = axis;
    p.center = center;
    p.radius = radius;
    p.a = a;
    p.b = b;
    p.direction = direction;
    p.pull = pull;
    return p;
}

// These two must stay above the tables that use them, as objects at namespace scope in one file
// are initialised in the order of their definitions.
const Math::Vector3 kOrigin(0, 0, 0);
// The components differ in size and sign, so swapped axes or a wrong sign change the result.
const Math::Vector3 kOff(0.3f, -0.2f, 0.45f);

// Rows out of range repeat the numbers of a row in range: BendAxisBelowRangeActsAs0 is BendAxis0
// with axis -3, and BendAxisAboveRangeActsAs2 is BendAxis2 with axis 7.
const OracleCase kOracleCases[] = {
    {"BendAxis0", Kind::Bend, with(0, kOrigin, 1, 1.2f)},
    {"BendAxis1", Kind::Bend, with(1, kOrigin, 1, 1.5707964f)},
    {"BendAxis2", Kind::Bend, with(2, kOrigin, 1.5f, 0.8f)},
    {"BendAxisBelowRangeActsAs0", Kind::Bend, with(-3, kOrigin, 1, 1.2f)},
    {"BendAxisAboveRangeActsAs2", Kind::Bend, with(7, kOrigin, 1.5f, 0.8f)},
    {"BendNegativeAngle", Kind::Bend, with(1, kOrigin, 1, -2.0f)},
    {"BendOffCentre", Kind::Bend, with(1, kOff, 0.7f, 3.1415927f)},
    {"BendDirection", Kind::Bend, with(0, kOff, 1, 1.0f, 0, 0.6f)},
    {"Pole1D", Kind::Pole1D, with(1, kOff, 2, 0.8f, 0, 0, {0.2f, 1, -0.5f})},
    {"Pole1DNegative", Kind::Pole1D, with(1, kOrigin, 1.3f, -1.5f, 0, 0, {1, 0, 0})},
    {"Pole1DRadiusHalf", Kind::Pole1D, with(1, kOrigin, 0.5f, 1, 0, 0, {0, 0, 1})},
    {"Pole1DNegativeRadius", Kind::Pole1D, with(1, kOff, -1.7f, 1, 0, 0, {0, 1, 0})},
    {"Pole2D", Kind::Pole2D, with(1, {0.5f, 0, 0}, 2, 1, 0.5f, 0, {1, 1, 0})},
    {"Pole2DNegative", Kind::Pole2D, with(1, kOff, 1.6f, -0.5f, -0.25f, 0, {0, 0, 3})},
    {"Taper1DAxis0", Kind::Taper1D, with(0, kOrigin, 1, 2)},
    {"Taper1DAxis1", Kind::Taper1D, with(1, kOff, 0.8f, 0.5f)},
    {"Taper1DAxis2", Kind::Taper1D, with(2, kOrigin, 2, 3)},
    {"Taper1DAxisOutOfRangeIsZ", Kind::Taper1D, with(7, kOff, 2, 3)},
    {"Taper1DNegative", Kind::Taper1D, with(-1, kOrigin, -1.5f, -2)},
    {"Taper2DAxis0", Kind::Taper2D, with(0, kOrigin, 1, 2, 0.5f)},
    {"Taper2DAxis1", Kind::Taper2D, with(1, kOff, 0.8f, 0, 3)},
    {"Taper2DAxis2", Kind::Taper2D, with(2, kOff, -1.2f, 1.5f, -1)},
    {"TwistAxis0", Kind::Twist, with(0, kOrigin, 1, 0.9f)},
    {"TwistAxis1", Kind::Twist, with(1, kOff, 0.6f, 1.5707964f)},
    {"TwistAxis2", Kind::Twist, with(2, kOrigin, 2, -1.1f)},
    {"TwistAxisOutOfRangeIsZ", Kind::Twist, with(9, kOff, 1, 2.5f)},
    {"TwistNegativeAxisIsZ", Kind::Twist, with(-2, kOrigin, -0.7f, 0.4f)},
    {"VortexAxis0", Kind::Vortex, with(0, kOrigin, 1.5f, 1.2f)},
    {"VortexAxis1", Kind::Vortex, with(1, kOff, 1.3f, -2)},
    {"VortexAxis2", Kind::Vortex, with(2, kOrigin, 2, 3)},
    {"VortexAxis3", Kind::Vortex, with(3, kOff, 1.8f, 1)},
    {"VortexAxis4", Kind::Vortex, with(4, kOrigin, 1.2f, -2.5f)},
    {"VortexAxisBelowRangeActsAs0", Kind::Vortex, with(-2, kOrigin, 1.5f, 1.2f)},
    {"VortexAxisAboveRangeActsAs4", Kind::Vortex, with(9, kOff, 1.8f, 1)},
};

class DeformerOracle : public SGTest::LibraryFixture, public testing::WithParamInterface<OracleCase> {};

TEST_P(DeformerOracle, EveryVertexFollowsTheFormula)
{
    const OracleCase& c = GetParam();
    const Ref<SG::Mesh> mesh = SGTest::makeLattice();
    // A copy, taken before the update overwrites the positions in the mesh; the oracle needs the
    // undeformed ones.
    const std::vector<SG::MeshVertex> rest = mesh->getVertices();
    const Ref<SG::Model> model = SGTest::modelWith(mesh, {makeDeformer(c.kind, c.params)});
    model->updateTree(0.5f);

    // Counts the vertices that the oracle says are written. Without it, a row whose parameters
    // reach no vertex would pass on an untouched lattice.
    int written = 0;
    for (uint32_t i = 0; i < mesh->getVertexCount(); ++i) {
        const Math::Vector3& was = rest[i].position;
        const Math::Vector3& now = mesh->getVertex(i).position;
        D3 expected{};
        // The oracle returns false for a vertex that the deformer must skip. Such a vertex is
        // compared by its bits, since a tolerance would let a needless rewrite through.
        if (!oracle(c.kind, c.params, toD3(was), expected)) {
            EXPECT_TRUE(sameBits(was, now)) << "vertex " << i << " was written";
            continue;
        }
        ++written;
        EXPECT_NEAR(now.x, expected[0], 1e-5) << "vertex " << i;
        EXPECT_NEAR(now.y, expected[1], 1e-5) << "vertex " << i;
        EXPECT_NEAR(now.z, expected[2], 1e-5) << "vertex " << i;
    }
    EXPECT_GT(written, 0); // the case deforms something
}

INSTANTIATE_TEST_SUITE_P(Table, DeformerOracle, testing::ValuesIn(kOracleCases),
                         [](const testing::TestParamInfo<OracleCase>& c) { return std::string(c.param.name); });

// ---- Hand values ----

struct HandCase {
    const char* name;
    Kind kind;
    Params params;
    Math::Vector3 in;
    // Rows marked unwritten repeat the input here, because the check within the tolerance runs for
    // them as well.
    Math::Vector3 out;
    bool unwritten; // the vertex keeps its exact bits
    friend void PrintTo(const HandCase& c, std::ostream* os) { *os << c.name; }
};

// The radius of a quarter circle with an arc of length 1, about 0.63662, since 1 = r * pi / 2.
// BendAxis1 bends a point at height 1 to the end of that arc, at (0, r, r). BendAxis2 starts at
// the arc's centre and stays there.
const float k2OverPi = float(2 / kPi);
const float kHalfPi = 1.5707964f;

// Pole1D rows follow factor * cos(distance / radius * pi / 2). With factor 2 and radius 2,
// distance 1 gives 2 * cos(pi / 4) = 1.41421 and distance 2 gives 0. At 3 the cosine is negative
// and the vertex is left alone. With radius 4, distance 13 lies where the cosine is positive
// again, and gives 0.76537. In VortexAxis1 the turn fades with distance: halfway to radius 2, half
// of the right angle remains, so x and z are both 0.70711.
const HandCase kHandCases[] = {
    {"BendAxis1", Kind::Bend, with(1, kOrigin, 1, kHalfPi), {0, 1, 0}, {0, k2OverPi, k2OverPi}, false},
    {"BendAxis2", Kind::Bend, with(2, kOrigin, 1, kHalfPi), {k2OverPi, 0.5f, 0.3f}, {k2OverPi, 0, 0.3f}, false},
    {"Pole1DCentre", Kind::Pole1D, with(1, kOrigin, 2, 2, 0, 0, {0, 1, 0}), {0, 0, 0}, {0, 2, 0}, false},
    {"Pole1DAt1", Kind::Pole1D, with(1, kOrigin, 2, 2, 0, 0, {0, 1, 0}), {1, 0, 0}, {1, 1.41421f, 0}, false},
    {"Pole1DAt2", Kind::Pole1D, with(1, kOrigin, 2, 2, 0, 0, {0, 1, 0}), {0, 0, 2}, {0, 0, 2}, false},
    {"Pole1DAt3", Kind::Pole1D, with(1, kOrigin, 2, 2, 0, 0, {0, 1, 0}), {3, 0, 0}, {3, 0, 0}, true},
    {"Pole1DAt4", Kind::Pole1D, with(1, kOrigin, 2, 2, 0, 0, {0, 1, 0}), {0, 0, 4}, {0, 0, 4}, true},
    {"Pole1DRadius4At13", Kind::Pole1D, with(1, kOrigin, 4, 2, 0, 0, {0, 1, 0}), {13, 0, 0}, {13, 0.76537f, 0}, false},
    {"Pole2DCentre", Kind::Pole2D, with(1, kOrigin, 2, 1.5f, 0.7f, 0, {0, 2, 0}), {0, 0, 0}, {0, 1.5f, 0}, false},
    {"Taper1DAhead", Kind::Taper1D, with(1, kOrigin, 2, 3), {1, 2, 1}, {3, 2, 3}, false},
    {"Taper1DBehind", Kind::Taper1D, with(1, kOrigin, 2, 3), {1, -5, 1}, {1.02f, -5, 1.02f}, false},
    {"TwistAxis1Above", Kind::Twist, with(1, kOrigin, 1, kHalfPi), {1, 1, 0}, {0, 1, 1}, false},
    {"TwistAxis1Below", Kind::Twist, with(1, kOrigin, 1, kHalfPi), {1, -1, 0}, {0, -1, -1}, false},
    {"TwistAxis0", Kind::Twist, with(0, kOrigin, 1, kHalfPi / 2), {1, 1, 0}, {1, 0.70711f, 0.70711f}, false},
    {"VortexAxis1", Kind::Vortex, with(1, kOrigin, 2, kHalfPi), {1, 0, 0}, {0.70711f, 0, 0.70711f}, false},
    {"VortexAxis1OnTheSphere", Kind::Vortex, with(1, kOrigin, 2, kHalfPi), {2, 0, 0}, {2, 0, 0}, false},
    {"VortexAxis1Outside", Kind::Vortex, with(1, kOrigin, 2, kHalfPi), {3, 0, 0}, {3, 0, 0}, true},
    {"VortexAxis0", Kind::Vortex, with(0, kOrigin, 2, kHalfPi), {0, 1, 0}, {0, 0.70711f, -0.70711f}, false},
};

class DeformerHandValue : public SGTest::LibraryFixture, public testing::WithParamInterface<HandCase> {};

TEST_P(DeformerHandValue, PinsTheSense)
{
    const HandCase& c = GetParam();
    // A single vertex and an empty second list: the deformer needs nothing but the position.
    const Ref<SG::Mesh> mesh(new SG::Mesh({SGTest::vertexAt(c.in.x, c.in.y, c.in.z)}, {}));
    mesh->setFlags(SG::Mesh::kNormals | SG::Mesh::kClientArrays);
    const Ref<SG::Model> model = SGTest::modelWith(mesh, {makeDeformer(c.kind, c.params)});
    model->updateTree(0);
    const Math::Vector3& now = mesh->getVertex(0).position;
    if (c.unwritten) {
        EXPECT_TRUE(sameBits(c.in, now));
    }
    // The hand values are rounded to five decimals, which uses up to half of the tolerance.
    EXPECT_NEAR(now.x, c.out.x, 1e-5);
    EXPECT_NEAR(now.y, c.out.y, 1e-5);
    EXPECT_NEAR(now.z, c.out.z, 1e-5);
}

// Names may repeat those of the oracle table, as BendAxis1 does, because the two suites are
// separate.
INSTANTIATE_TEST_SUITE_P(Table, DeformerHandValue, testing::ValuesIn(kHandCases),
                         [](const testing::TestParamInfo<HandCase>& c) { return std::string(c.param.name); });

} // namespace

// The seven simple mesh deformers against their formulas: every vertex of a lattice agrees
// with a double-precision oracle over a table of parameters, and hand values pin each sense.
#include "SG/support/DeformFixtures.h"
#include "SG/support/LibraryFixture.h"
#include "SG/support/MeshFixtures.h"

#include "SG/deform/BendController.h"
#include "SG/deform/Pole1DController.h"
#include "SG/deform/Pole2DController.h"
#include "SG/deform/Taper1DController.h"
#include "SG/deform/Taper2DController.h"
#include "SG/deform/TwistController.h"
#include "SG/deform/VortexController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Core::Ref;
using SGTest::setFloat;
using SGTest::setInteger;
using SGTest::setVector;

constexpr double kPi = 3.14159265358979323846;

// A new kind needs a branch in both makeDeformer and oracle, and rows in the two tables; the tests
// themselves dispatch on nothing else.
enum class Kind { Bend, Pole1D, Pole2D, Taper1D, Taper2D, Twist, Vortex };

// Every parameter a deformer of the table may take; each kind reads the ones it has.
struct Params {
    int axis = 1;
    Math::Vector3 center;
    // The oracle divides by the radius, so a case has to give a nonzero one. A negative radius is
    // allowed and appears in the tables.
    float radius = 0;
    float a = 0; // Angle, Factor or FactorA
    float b = 0; // FactorB
    float direction = 0;     // Bend's turn about z
    Math::Vector3 pull;      // the poles' "Direction"
};

// Sets the parameters by variable name, and only those the kind has, so unused entries of a table
// row (the axis given for a pole, say) have no effect.
Ref<SG::Controller> makeDeformer(Kind kind, const Params& p)
{
    switch (kind) {
    case Kind::Bend: {
        Ref<SG::Controller> c(new SG::BendController);
        setInteger(*c, "Axis", p.axis);
        setVector(*c, "Center", p.center);
        setFloat(*c, "Radius", p.radius);
        setFloat(*c, "Angle", p.a);
        // A float here, unlike the vector variable of the same name on the poles; hence the two
        // separate members in Params.
        setFloat(*c, "Direction", p.direction);
        return c;
    }
    case Kind::Pole1D: {
        Ref<SG::Controller> c(new SG::Pole1DController);
        setVector(*c, "Center", p.center);
        setVector(*c, "Direction", p.pull);
        setFloat(*c, "Radius", p.radius);
        setFloat(*c, "Factor", p.a);
        return c;
    }
    case Kind::Pole2D: {
        Ref<SG::Controller> c(new SG::Pole2DController);
        setVector(*c, "Center", p.center);
        setVector(*c, "Direction", p.pull);
        setFloat(*c, "Radius", p.radius);
        setFloat(*c, "FactorA", p.a);
        setFloat(*c, "FactorB", p.b);
        return c;
    }
    case Kind::Taper1D: {
        Ref<SG::Controller> c(new SG::Taper1DController);
        setInteger(*c, "Axis", p.axis);
        setVector(*c, "Center", p.center);
        setFloat(*c, "Radius", p.radius);
        setFloat(*c, "Factor", p.a);
        return c;
    }
    case Kind::Taper2D: {
        Ref<SG::Controller> c(new SG::Taper2DController);
        setInteger(*c, "Axis", p.axis);
        setVector(*c, "Center", p.center);
        setFloat(*c, "Radius", p.radius);
        setFloat(*c, "FactorA", p.a);
        setFloat(*c, "FactorB", p.b);
        return c;
    }
    case Kind::Twist: {
        Ref<SG::Controller> c(new SG::TwistController);
        setInteger(*c, "Axis", p.axis);
        setVector(*c, "Center", p.center);
        setFloat(*c, "Radius", p.radius);
        setFloat(*c, "Angle", p.a);
        return c;
    }
    case Kind::Vortex: {
        Ref<SG::Controller> c(new SG::VortexController);
        setInteger(*c, "Axis", p.axis);
        setVector(*c, "Center", p.center);
        setFloat(*c, "Radius", p.radius);
        setFloat(*c, "Angle", p.a);
        return c;
    }
    }
    // Reached only for a value outside the enum. The switch has no default, so a compiler can warn
    // about a kind left out.
    return Ref<SG::Controller>();
}

// ---- The oracle: each formula written again in double precision ----

using D3 = std::array<double, 3>;
using M3 = std::array<D3, 3>; // rows; acts on column vectors

D3 toD3(const Math::Vector3& v) { return {v.x, v.y, v.z}; }
D3 operator-(const D3& a, const D3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
D3 operator+(const D3& a, const D3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
D3 operator*(const D3& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
double length(const D3& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }
// A zero vector stays zero instead of becoming NaN. Pole2D relies on this for a vertex exactly at
// the centre, where the outward direction is undefined.
D3 normalized(const D3& a) { const double l = length(a); return l == 0 ? a : a * (1 / l); }

D3 transform(const M3& m, const D3& v)
{
    D3 out{};
    for (int i = 0; i < 3; ++i)
        out[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    return out;
}
// The product applies b first and then a, as the matrices act on column vectors.
M3 multiply(const M3& a, const M3& b)
{
    M3 out{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    return out;
}
// For a rotation the transpose is the inverse; Bend uses it to come back from its turned frame.
M3 transposed(const M3& m)
{
    M3 out{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i][j] = m[j][i];
    return out;
}
// The matrix library's rotations (column vectors).
M3 rotX(double t) { const double c = std::cos(t), s = std::sin(t); return {{{1, 0, 0}, {0, c, s}, {0, -s, c}}}; }
// A positive angle turns against the right-hand rule in all three: rotY(pi/2) takes +x to +z,
// rotZ(pi/2) takes +x to -y, and rotX(pi/2) takes +y to -z.
M3 rotY(double t) { const double c = std::cos(t), s = std::sin(t); return {{{c, 0, -s}, {0, 1, 0}, {s, 0, c}}}; }
M3 rotZ(double t) { const double c = std::cos(t), s = std::sin(t); return {{{c, s, 0}, {-s, c, 0}, {0, 0, 1}}}; }

// Anything but 0 and 1 means z, negative numbers included. Taper1D and Twist depend on this for
// axes out of range, where Bend and Vortex clamp instead.
int component(int axis) { return axis == 0 ? 0 : axis == 1 ? 1 : 2; }

// False for a vertex the formula does not write (the whole apply may also stop).
bool oracle(Kind kind, const Params& p, const D3& in, D3& out)
{
    const D3 o = toD3(p.center);
    // The formulas work on the offset from the centre, and each branch adds the centre back or
    // adds its displacement to the input itself.
    const D3 d = in - o;
    const double R = p.radius;
    switch (kind) {
    case Kind::Bend: {
        const int axis = std::clamp(p.axis, 0, 2);
        // Turns the chosen axis into a frame where the bend always runs along y and leans towards
        // x. With no direction, axis 1 maps (x, y, z) to (z, y, -x), so the mesh bends along y
        // towards +z; axis 0 measures along -z.
        const M3 a = axis == 0 ? rotX(-kPi / 2) : axis == 1 ? rotY(-kPi / 2) : M3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        const M3 m = multiply(a, rotZ(p.direction));
        // The radius of the arc, chosen so that a vertex at distance R along the bend turns by
        // exactly the angle: R = 1 and a quarter turn give 2/pi. A zero angle would make it
        // infinite, so the bend cases all have a nonzero one.
        const double r = R / p.a;
        const D3 q = transform(m, d);
        const double angle = q[1] / r;
        const double c = -std::cos(angle), s = std::sin(angle);
        // With c already negated, this is x = r - cos(angle) * (r - q0) and y = sin(angle) * (r -
        // q0): a turn about the point x = r. For (0, 1, 0) with axis 1 and a quarter turn, the
        // frame's (r, r, 0) comes back as (0, 2/pi, 2/pi). A vertex at q0 = r collapses onto the
        // turning point.
        out = transform(transposed(m), {r * c + r - c * q[0], r * s - s * q[0], q[2]}) + o;
        return true;
    }
    case Kind::Pole1D:
    case Kind::Pole2D: {
        const double len = length(d);
        // The reach is the square of the radius: a radius of 0.5 reaches 0.25 and a radius of 4
        // reaches 16. Squaring and the even cosine below make a negative radius act like a
        // positive one.
        if (len > R * R)
            return false;
        // The weight is 1 at the centre and 0 at distance R, negative from R to 3R and positive
        // again beyond. With radius 4 a vertex at 13 is still within reach and gets cos(292.5
        // degrees) = 0.38268, which times a factor of 2 moves it by 0.76537.
        const double w = std::cos(len / R * kPi / 2);
        if (w < 0.000001)
            return false;
        // Pole1D scales the pull as given, so its length counts. Pole2D takes only the pull's
        // direction for FactorA and pushes away from the centre by FactorB; a pull of (0, 2, 0)
        // with FactorA 1.5 moves the centre by 1.5, not 3.
        if (kind == Kind::Pole1D)
            out = in + toD3(p.pull) * (w * p.a);
        else
            out = in + (normalized(toD3(p.pull)) * p.a + normalized(d) * p.b) * w;
        return true;
    }
    case Kind::Taper1D:
    case Kind::Taper2D: {
        // Taper2D writes nothing for an axis out of range, whereas Taper1D falls back to z.
        if (kind == Kind::Taper2D && (p.axis < 0 || p.axis > 2))
            return false;
        const int k = component(p.axis);
        // The floor keeps vertices behind the centre from tapering the other way. With radius 2
        // and factor 3, an offset of 2 gives m = 1 and scale 3, while -5 gives m = 0.01 and scale
        // 1.02. A negative radius swaps the two sides.
        const double m = std::max(d[k] / R, 0.01);
        const double sa = (p.a - 1) * m + 1;
        const double sb = kind == Kind::Taper1D ? sa : (p.b - 1) * m + 1;
        D3 e = d;
        // The two axes across the taper in ascending order, which decides the one FactorA scales:
        // y and z for x, x and z for y, x and y for z.
        const int first = k == 0 ? 1 : 0, second = k == 2 ? 1 : 2;
        e[first] *= sa;
        e[second] *= sb;
        out = e + o;
        return true;
    }
    case Kind::Twist: {
        // The angle grows linearly along the axis without limit and changes sign behind the
        // centre: with radius 1 and a quarter turn, (1, 1, 0) goes to (0, 1, 1) but (1, -1, 0) to
        // (0, -1, -1).
        const double t = p.a * (d[component(p.axis)] / R);
        const double c = std::cos(t), s = std::sin(t);
        const double x = d[0], y = d[1], z = d[2];
        if (p.axis == 0)
            out = D3{x, c * y - s * z, s * y + c * z} + o;
        else if (p.axis == 1)
            out = D3{c * x - s * z, y, s * x + c * z} + o;
        else
            out = D3{c * x - s * y, s * x + c * y, z} + o;
        return true;
    }
    case Kind::Vortex: {
        // Axes 3 and 4 share one formula that turns about all three axes, so clamping from above
        // ends there and not at z.
        const int axis = std::clamp(p.axis, 0, 4);
        const double len = length(d);
        // The radius itself is the limit here, unlike the poles. A vertex exactly on the sphere is
        // still written, with a turn of zero.
        if (len > R)
            return false;
        const double g = len / R;
        const double x = d[0], y = d[1], z = d[2];
        if (axis >= 3) {
            D3 e{};
            for (int i = 0; i < 3; ++i)
                e[i] = std::cos(d[i] / R * kPi / 2) * (1 - g) * p.a;
            // The turn about z is applied first, then y, then x; the order matters because these
            // rotations do not commute.
            out = transform(multiply(multiply(rotX(e[0]), rotY(e[1])), rotZ(e[2])), d) + o;
            return true;
        }
        // The turn fades both with the distance and with the offset along the axis. For (1, 0, 0)
        // with radius 2 and a quarter turn about y, 1 - g is 0.5 and the cosine 1, which leaves an
        // eighth of a turn: (0.70711, 0, 0.70711).
        const double t = p.a * (1 - g) * std::cos(d[axis] / R * kPi / 2);
        const double c = std::cos(t), s = std::sin(t);
        // These are rotX, rotY and rotZ written out. About x and z the sense is opposite to
        // Twist's; about y it is the same.
        if (axis == 0)
            out = D3{x, c * y + s * z, -s * y + c * z} + o;
        else if (axis == 1)
            out = D3{c * x - s * z, y, s * x + c * z} + o;
        else
            out = D3{c * x + s * y, -s * x + c * y, z} + o;
        return true;
    }
    }
    return false;
}

// Stricter than comparing values: 0 and -0 differ, so even a rewrite to an equal position can
// show.
bool sameBits(const Math::Vector3& a, const Math::Vector3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct OracleCase {
    const char* name;
    Kind kind;
    Params params;
};

// The optional arguments run from the commonest to the rarest, so a pole without FactorB still has
// to pass two zeros before its pull.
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

// These stand above the tables because objects of one file are initialised in the order of their
// definition, and the rows copy them.
const Math::Vector3 kOrigin(0, 0, 0);
const Math::Vector3 kOff(0.3f, -0.2f, 0.45f);

// Each case must move at least one lattice vertex, or the test fails; a Taper2D with an axis out
// of range therefore cannot stand here. Rows named for acting as another axis repeat the
// parameters of an in-range row.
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
    // A copy, as the deformer writes into this same mesh and the oracle needs the positions from
    // before.
    const std::vector<SG::MeshVertex> rest = mesh->getVertices();
    const Ref<SG::Model> model = SGTest::modelWith(mesh, {makeDeformer(c.kind, c.params)});
    model->updateTree(0.5f);

    int written = 0;
    for (uint32_t i = 0; i < mesh->getVertexCount(); ++i) {
        const Math::Vector3& was = rest[i].position;
        const Math::Vector3& now = mesh->getVertex(i).position;
        D3 expected{};
        if (!oracle(c.kind, c.params, toD3(was), expected)) {
            // A deformer that subtracted and added back the centre for a vertex out of reach could
            // change its last bits; a tolerance would hide that.
            EXPECT_TRUE(sameBits(was, now)) << "vertex " << i << " was written";
            continue;
        }
        ++written;
        // The positions are floats, spaced about 1.2e-7 apart near 1, so the tolerance allows for
        // rounding but not for a different formula.
        EXPECT_NEAR(now.x, expected[0], 1e-5) << "vertex " << i;
        EXPECT_NEAR(now.y, expected[1], 1e-5) << "vertex " << i;
        EXPECT_NEAR(now.z, expected[2], 1e-5) << "vertex " << i;
    }
    EXPECT_GT(written, 0); // the case deforms something
}

// The case name becomes part of the test's name, so it must be unique in its table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, DeformerOracle, testing::ValuesIn(kOracleCases),
                         [](const testing::TestParamInfo<OracleCase>& c) { return std::string(c.param.name); });

// ---- Hand values ----

struct HandCase {
    const char* name;
    Kind kind;
    Params params;
    Math::Vector3 in;
    Math::Vector3 out;
    bool unwritten; // the vertex keeps its exact bits
};

const float k2OverPi = float(2 / kPi);
const float kHalfPi = 1.5707964f;

// The results are written out instead of taken from the oracle, so a wrong sign shared by deformer
// and oracle still fails here. Pole1DAt2 and VortexAxis1OnTheSphere stay in place but do not
// demand exact bits, since their weight or turn is zero only up to rounding.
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
    // One vertex and no faces: these formulas need nothing but the vertex's own position.
    const Ref<SG::Mesh> mesh(new SG::Mesh({SGTest::vertexAt(c.in.x, c.in.y, c.in.z)}, {}));
    mesh->setFlags(SG::Mesh::kNormals | SG::Mesh::kClientArrays);
    const Ref<SG::Model> model = SGTest::modelWith(mesh, {makeDeformer(c.kind, c.params)});
    model->updateTree(0);
    const Math::Vector3& now = mesh->getVertex(0).position;
    // Adds the exact check to the comparison below, which runs in either case.
    if (c.unwritten) {
        EXPECT_TRUE(sameBits(c.in, now));
    }
    EXPECT_NEAR(now.x, c.out.x, 1e-5);
    EXPECT_NEAR(now.y, c.out.y, 1e-5);
    EXPECT_NEAR(now.z, c.out.z, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Table, DeformerHandValue, testing::ValuesIn(kHandCases),
                         [](const testing::TestParamInfo<HandCase>& c) { return std::string(c.param.name); });

} // namespace

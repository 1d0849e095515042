// The wave, noise and melt deformers against their formulas: every vertex of a lattice
// agrees with a double-precision oracle over a table of parameters (Perlin's oracle is the
// noise singleton itself), hand values pin each sense, and the early stops leave the mesh
// exactly as it was.
#include "SG/support/DeformFixtures.h"
#include "SG/support/LibraryFixture.h"
#include "SG/support/MeshFixtures.h"

#include "Math/Perlin.h"
#include "SG/deform/MeltController.h"
#include "SG/deform/PerlinController.h"
#include "SG/deform/SinNormalController.h"
#include "SG/deform/SinWaveController.h"
#include "SG/deform/WaveController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Core::Ref;
using Math::Vector3;
using SGTest::setFloat;
using SGTest::setInteger;
using SGTest::setVector;

constexpr double kPi = 3.14159265358979323846;

// The kind selects a branch in both makeDeformer and oracle. A value added here without a case in
// each would give an empty Ref from the first and a zero vector from the second.
enum class Kind { SinWave, Wave, SinNormal, Perlin, Melt };

// Every parameter of the five, at its constructor default; each kind reads its own.
struct Params {
    // Deliberately not limited to 0..2: the tables also pass values such as 9 and -4, and the
    // oracles clamp them.
    int axis = 1;
    Vector3 center; // "Center", or Perlin's "Offset"
    // SinWave
    float a1 = 1, a2 = 1, wave = 1, phase = 0, decay = 0, flex = 0;
    // Wave and SinNormal ("Phase" shared with SinWave)
    int displace = 7;
    // A range of 0 or less means no falloff, see fade().
    float amplitude = 1, wavelength = 1, range = 0;
    // Perlin
    int bits = 1, type = 0;
    // Only noise type 3 reads the frequency.
    float frequency = 1;
    Vector3 scale{1, 1, 1};
    // Melt
    int negAxis = 0;
    // With bulge at 0 a melt neither spreads nor raises a vertex, but the limits of the box still
    // apply to its height.
    float vis = 0, bulge = 0, ybr = 0, zbr = 0;
    Vector3 size{1, 1, 1};
};

// Starts from the defaults and lets the lambda change them, so a table entry names only what
// differs from a freshly constructed deformer.
Params P(const std::function<void(Params&)>& change)
{
    Params p;
    change(p);
    return p;
}

// Parameters are set through their registered names, so the strings must match the controllers'
// own spelling. Only the parameters belonging to the kind are written; the other fields of p are
// ignored.
Ref<SG::Controller> makeDeformer(Kind kind, const Params& p)
{
    Ref<SG::Controller> c;
    switch (kind) {
    case Kind::SinWave:
        c = new SG::SinWaveController;
        setInteger(*c, "Axis", p.axis);
        setFloat(*c, "Amplitude 1", p.a1);
        setFloat(*c, "Amplitude 2", p.a2);
        setFloat(*c, "Wave", p.wave);
        setFloat(*c, "Phase", p.phase);
        setFloat(*c, "Decay", p.decay);
        setFloat(*c, "Flex", p.flex);
        setVector(*c, "Center", p.center);
        break;
    case Kind::Wave:
    case Kind::SinNormal:
        // The two kinds share every parameter except "Displace", which is set only on the Wave.
        if (kind == Kind::Wave) {
            c = new SG::WaveController;
            setInteger(*c, "Displace", p.displace);
        } else {
            c = new SG::SinNormalController;
        }
        setInteger(*c, "Axis", p.axis);
        setFloat(*c, "Amplitude", p.amplitude);
        setFloat(*c, "Wavelength", p.wavelength);
        setFloat(*c, "Phase", p.phase);
        setFloat(*c, "Range", p.range);
        setVector(*c, "Center", p.center);
        break;
    case Kind::Perlin:
        c = new SG::PerlinController;
        setInteger(*c, "Axis", p.axis);
        setInteger(*c, "Displace", p.bits);
        setInteger(*c, "Type", p.type);
        setFloat(*c, "Frequency", p.frequency);
        // Perlin takes its centre under the name "Offset", and perlin() subtracts it just as the
        // other oracles subtract "Center".
        setVector(*c, "Offset", p.center);
        setVector(*c, "Scale", p.scale);
        break;
    case Kind::Melt:
        c = new SG::MeltController;
        setInteger(*c, "Axis", p.axis);
        setInteger(*c, "Neg Axis", p.negAxis);
        setFloat(*c, "Vis Value", p.vis);
        setFloat(*c, "Bulge", p.bulge);
        setFloat(*c, "YBR", p.ybr);
        setFloat(*c, "ZBR", p.zbr);
        setVector(*c, "Center", p.center);
        setVector(*c, "Size", p.size);
        break;
    }
    return c;
}

// ---- The oracle: each formula written again in double precision ----

using D3 = std::array<double, 3>;

D3 toD3(const Vector3& v) { return {v.x, v.y, v.z}; }
double length(const D3& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }
// Zero maps to 0, so in melt() a vertex lying on an axis plane is not pushed to either side.
double sgn(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// Only the chosen axis moves, by a wave that depends on the distance from the centre. Phase counts
// whole cycles, while time is added directly in radians. With wave 1, flex 1 and distance 0.25 the
// angle is π/2, so the vertex rises by 1.
D3 sinWave(const Params& p, const D3& in, double t)
{
    const int k = std::clamp(p.axis, 0, 2);
    D3 d{in[0] - p.center.x, in[1] - p.center.y, in[2] - p.center.z};
    const double len = length(d);
    double a = p.a1;
    // With two different amplitudes the result is blended by the angle between the offset and the
    // axis: a1 along it, a2 across it. For a1 = 1 and a2 = 3 at 45°, q is 0.25 and a is 0.5 · 1 +
    // 0.5 · 3 = 2. The centre has no angle, so it gets 0 and stays put; with equal amplitudes it
    // still moves with time.
    if (p.a1 != p.a2) {
        if (len == 0) {
            a = 0;
        } else {
            // Rounding can bring the ratio just outside -1..1, where acos returns NaN, hence the
            // clamp.
            double q = std::acos(std::clamp(d[k] / len, -1.0, 1.0)) / kPi;
            // Folds the angle so that both ends of the axis count alike: a q of 0.75 becomes 0.25.
            q = q > 0.5 ? 1 - q : q;
            a = (1 - 2 * q) * p.a1 + p.a2 * 2 * q;
        }
    }
    // Since len is divided by g, "Wave" works as cycles per unit of distance. A value of 0 does
    // not flatten the wave: g becomes 0.000001, which gives a million cycles per unit.
    const double g = p.wave != 0 ? 1.0 / p.wave : 0.000001;
    const double x = (len / g + p.phase) * 2 * kPi + t;
    // len was measured before the move, so the displacement does not feed back into the decay.
    // With decay 1 at distance 2.25 the sine is 1 and the move is exp(-2.25) = 0.10540.
    d[k] += p.flex * a * std::sin(x) * std::exp(-p.decay * len);
    return {d[0] + p.center.x, d[1] + p.center.y, d[2] + p.center.z};
}

// The weight falls linearly to zero at the range: with range 2, a vertex at distance 1 keeps half
// of w and one at distance 3 keeps nothing. The first test also keeps a zero range from being
// divided by.
double fade(double w, double len, double range) { return range > 0 ? (range < len ? 0 : w * (1 - len / range)) : w; }

// The sine runs along one axis, while the falloff uses the full distance from the centre. Phase is
// in radians here, unlike in sinWave(), and time plays no part. With wavelength 4 and y = 1 the
// angle is π/2, so the move is the whole amplitude.
D3 wave(const Params& p, const D3& in)
{
    const int k = std::clamp(p.axis, 0, 2);
    // Modes 0 to 5 are fixed directions and 6 is radial. The default of 7 clamps to 6, which makes
    // a default wave radial.
    const int mode = std::clamp(p.displace, 0, 6);
    const D3 d{in[0] - p.center.x, in[1] - p.center.y, in[2] - p.center.z};
    const double len = length(d);
    // A wavelength of 0 leaves only the phase in the sine, so without a range every vertex moves
    // by the same amount; phase 1 gives sin(1) = 0.84147.
    const double f = p.wavelength != 0 ? 1.0 / p.wavelength : 0;
    const double w = fade(std::sin(d[k] * f * 2 * kPi + p.phase) * p.amplitude, len, std::max(p.range, 0.0f));
    // The diagonal directions are not unit vectors: mode 3 adds the full w to both x and y, taking
    // (0, 1, 0) to (1, 2, 0) when w is 1.
    static const D3 kDirections[6] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}};
    // At the centre the radial direction is undefined, so a zero vector stands in for it and the
    // vertex stays whatever the phase.
    D3 e = mode < 6 ? kDirections[mode] : len == 0 ? D3{0, 0, 0} : D3{d[0] / len, d[1] / len, d[2] / len};
    return {d[0] + e[0] * w + p.center.x, d[1] + e[1] * w + p.center.y, d[2] + e[2] * w + p.center.z};
}

// Moves along the vertex normal by the product of two sines of the distance, the second at half
// the rate of the first and with a third of the phase. With wavelength 1, distance 0.5 gives 1 ·
// sin(π/4) = 0.70711 and distance 1 is a node. The wavelength must not be 0, since it is divided
// by without the substitute that wave() has.
D3 sinNormal(const Params& p, const D3& in, const D3& normal)
{
    // Here "Axis" picks which components of the normal count, not a coordinate axis: 1 is y, 2 is
    // z, 3 is x and y, 6 is all three. Entries 0 and 7 are empty, so they move nothing, and so
    // does anything clamped to them.
    static const D3 kMasks[8] = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}, {0, 0, 0}};
    const D3& mask = kMasks[std::clamp(p.axis, 0, 7)];
    const D3 d{in[0] - p.center.x, in[1] - p.center.y, in[2] - p.center.z};
    const double len = length(d);
    const double f = 1.0 / p.wavelength;
    const double w = fade(p.amplitude * std::sin(kPi * len * f + p.phase) * std::sin(kPi / 2 * len * f + p.phase / 3),
                          len, std::max(p.range, 0.0f));
    D3 out{};
    // The move is added to the original position, because the centre serves only to measure the
    // distance.
    for (int i = 0; i < 3; ++i)
        out[i] = in[i] + normal[i] * mask[i] * w;
    return out;
}

// The noise is the singleton's; its inputs and the moves are recomputed here.
D3 perlin(const Params& p, const Vector3& in, const Vector3& normal)
{
    const Math::Perlin& noise = *Math::Perlin::instance();
    const Vector3 d = in - p.center;
    const int k = std::clamp(p.axis, 0, 2);
    double n = 0;
    // Out-of-range types clamp, so 17 selects turbulence.
    switch (std::clamp(p.type, 0, 3)) {
    case 0: n = noise.noise1(d[k]); break;
    // The pairs do not go round in a cycle: axis 0 reads (x, y), axis 1 reads (y, z) and axis 2
    // reads (z, y), so x matters for axis 0 only.
    case 1: n = k == 0 ? noise.noise2(d.x, d.y) : k == 1 ? noise.noise2(d.y, d.z) : noise.noise2(d.z, d.y); break;
    case 2: n = noise.noise3(d.x, d.y, d.z); break;
    default: n = noise.turbulence(d.x, d.y, d.z, p.frequency); break;
    }
    D3 out = toD3(in);
    for (int i = 0; i < 3; ++i) {
        // Bits 0 to 2 move an axis straight by the scaled noise, and bits 3 to 5 multiply that by
        // the normal's component. The straight bit is tested first and wins. 0x3c, for example,
        // moves z straight and x and y by the normal, although z's normal bit is set too.
        if (p.bits & (1 << i))
            out[i] += p.scale[i] * n;
        else if (p.bits & (8 << i))
            out[i] += normal[i] * p.scale[i] * n;
    }
    return out;
}

// The result is built in two steps: the two ground axes are spread away from the centre, then the
// height is pushed to one side and held within the box. The steps must stay in this order, because
// the push is computed from the spread position.
D3 melt(const Params& p, const D3& in)
{
    const int k = std::clamp(p.axis, 0, 2);
    // h is the height and a and b are the two ground axes. Axis 0 melts along z, axis 1 along y
    // and axis 2 along x.
    const int h = k == 0 ? 2 : k == 1 ? 1 : 0;
    const int a = k == 2 ? 2 : 0;
    const int b = k == 0 ? 1 : k == 1 ? 2 : 1;
    const D3 o = toD3(p.center), s = toD3(p.size);
    // vis divides the missing distance further down, so it is kept above zero. The default of 0
    // therefore makes that term about a million times larger.
    const double vis = std::max(double(p.vis), 0.000001);
    const double m = std::max({s[0], s[1], s[2]});
    D3 d{in[0] - o[0], in[1] - o[1], in[2] - o[2]};
    D3 q = in;
    // An exact zero is replaced by (1, 1, 1), separately for the offset from the centre and for
    // the position. With a centre away from the origin only one of the two can apply to a vertex.
    // With all defaults the origin ends up at (1, 1, 1).
    if (d == D3{0, 0, 0})
        d = {1, 1, 1};
    if (q == D3{0, 0, 0})
        q = {1, 1, 1};
    const double L = length(d);
    // m is the largest half extent, so r scales the offset to that length. The guard avoids
    // dividing by a vanishing distance.
    const double r = L > 0.000001 ? m / L : 0;
    // The spread follows the sign of the offset, away from the centre when bulge · ybr is
    // positive. For the vertex (0.5, 0.5, 0) with bulge 0.5, ybr 1 and a unit box, L is 0.70711
    // and r is 1.41421, so x becomes 0.5 + 0.70711 · 0.5 = 0.85355.
    for (int j : {a, b})
        q[j] = d[j] + sgn(d[j]) * std::fabs(d[j] * r) * (p.bulge * p.ybr) + o[j];
    // A vertex below the floor keeps its height but has already been spread. With half height 5, a
    // vertex at y = -6 stays at -6 while its x still grows.
    if (in[h] < o[h] - s[h] + p.zbr)
        return q;
    const double D = std::hypot(s[a], s[b]);
    // E is the distance from the centre on the ground plane, plus whatever is missing to the box's
    // corner distance D, divided by vis. A small vis makes E huge, so even a modest bulge drives
    // the height to its limit.
    double E = std::hypot(q[a] - o[a], q[b] - o[b]);
    E += std::max(D - E, 0.0) / vis;
    const double lo = o[h] - s[h], hi = o[h] + s[h];
    // Any positive value pushes down, not just 1. For (0.5, 0.5, 0) with bulge 1 and vis at its
    // minimum, E is roughly 914214, so y stops at the floor of -1.
    if (p.negAxis > 0) {
        q[h] = std::max(q[h] - E * p.bulge, lo);
        q[h] = q[h] <= lo + p.zbr ? lo + p.zbr : q[h];
    } else {
        // The ceiling applies even when nothing is pushed: with bulge 0 a vertex at y = 2 comes
        // down to 1. The second limit, hi + zbr, changes the result only for a negative zbr,
        // because the height is already at most hi.
        q[h] = std::min(q[h] + E * p.bulge, hi);
        q[h] = q[h] >= hi + p.zbr ? hi + p.zbr : q[h];
    }
    return q;
}

// Takes the vertex as it was before the update. Only SinWave uses the time, and only SinNormal and
// Perlin use the normal.
D3 oracle(Kind kind, const Params& p, const SG::MeshVertex& rest, float timeSec)
{
    switch (kind) {
    case Kind::SinWave: return sinWave(p, toD3(rest.position), timeSec);
    case Kind::Wave: return wave(p, toD3(rest.position));
    case Kind::SinNormal: return sinNormal(p, toD3(rest.position), toD3(rest.normal));
    case Kind::Perlin: return perlin(p, rest.position, rest.normal);
    case Kind::Melt: return melt(p, toD3(rest.position));
    }
    return {};
}

// Fills the noise tables once, from a fixed seed, for every test here.
class WaveFixture : public SGTest::LibraryFixture {
protected:
    // GoogleTest runs this before the first test of each suite derived from the fixture. Tests
    // that call the noise directly rely on the tables being filled by then, and the fixed seed
    // makes their values repeatable.
    static void SetUpTestSuite() { Math::Perlin::instance()->init(20261212); }
};

struct OracleCase {
    // Becomes the last part of the test's name, so it must be unique within its table and hold
    // only letters, digits and underscores.
    const char* name;
    Kind kind;
    Params params;
    // GoogleTest finds this by argument-dependent lookup and prints the name; otherwise it would
    // dump the bytes of the struct.
    friend void PrintTo(const OracleCase& c, std::ostream* os) { *os << c.name; }
};

// Must stay above the table: the lambdas read it while the table is being initialized, and
// initialization within one source file runs from top to bottom.
const Vector3 kOff(0.3f, -0.2f, 0.45f);

// Each case has to move at least one lattice vertex by more than 0.001, or its test fails. Several
// go outside the valid ranges on purpose, such as axis 9, displace -3 and noise type 17, to check
// that controller and oracle clamp alike.
const OracleCase kOracleCases[] = {
    {"SinWaveAxis0", Kind::SinWave, P([](Params& p) { p.axis = 0; p.flex = 0.5f; p.wave = 0.7f; })},
    {"SinWaveAxis1TwoAmplitudes", Kind::SinWave, P([](Params& p) { p.a2 = 3; p.flex = 1; p.phase = 0.2f; })},
    {"SinWaveAxis2Decay", Kind::SinWave, P([](Params& p) { p.axis = 2; p.flex = 2; p.decay = 1.5f; p.center = kOff; })},
    {"SinWaveAxisClampedHigh", Kind::SinWave, P([](Params& p) { p.axis = 9; p.a1 = -1; p.a2 = 0.5f; p.flex = 1; })},
    {"SinWaveAxisClampedLow", Kind::SinWave, P([](Params& p) { p.axis = -4; p.flex = 1; p.wave = 1.7f; })},
    {"WaveAxis0Displace0", Kind::Wave, P([](Params& p) { p.axis = 0; p.displace = 0; p.wavelength = 1.3f; })},
    {"WaveAxis1Displace3Range", Kind::Wave, P([](Params& p) { p.displace = 3; p.range = 1.5f; p.phase = 0.4f; })},
    {"WaveAxis2Displace4", Kind::Wave, P([](Params& p) { p.axis = 2; p.displace = 4; p.amplitude = -0.6f; p.wavelength = 1.3f; })},
    {"WaveDisplace5", Kind::Wave, P([](Params& p) { p.displace = 5; p.center = kOff; p.wavelength = 2; })},
    {"WaveRadialByDefault", Kind::Wave, P([](Params& p) { p.center = kOff; p.wavelength = 3; })},
    {"WaveDisplaceBelow0", Kind::Wave, P([](Params& p) { p.displace = -3; p.range = -1; p.wavelength = 1.1f; })},
    {"WaveWavelength0", Kind::Wave, P([](Params& p) { p.displace = 1; p.wavelength = 0; p.phase = 1; })},
    {"SinNormalAxis1", Kind::SinNormal, P([](Params& p) { p.wavelength = 1.2f; p.phase = 0.3f; })},
    {"SinNormalAxis2", Kind::SinNormal, P([](Params& p) { p.axis = 2; p.wavelength = 0.8f; p.center = kOff; })},
    {"SinNormalAxis6Range", Kind::SinNormal, P([](Params& p) { p.axis = 6; p.range = 1.2f; p.amplitude = 0.5f; })},
    {"SinNormalAxis4", Kind::SinNormal, P([](Params& p) { p.axis = 4; p.amplitude = -2; p.phase = 1; })},
    {"PerlinDefaults", Kind::Perlin, Params()},
    {"PerlinType1Axis0", Kind::Perlin, P([](Params& p) { p.axis = 0; p.type = 1; p.bits = 0x7; p.center = kOff; })},
    {"PerlinType1Axis2", Kind::Perlin, P([](Params& p) { p.axis = 2; p.type = 1; p.bits = 0x2; })},
    {"PerlinType2Normals", Kind::Perlin, P([](Params& p) { p.type = 2; p.bits = 0x38; p.scale = {0.5f, 2, 3}; p.center = kOff; })},
    {"PerlinType3", Kind::Perlin, P([](Params& p) { p.type = 3; p.frequency = 4; p.bits = 0x3c; p.center = kOff; })},
    {"PerlinTypeClamped", Kind::Perlin, P([](Params& p) { p.type = 17; p.axis = -1; p.frequency = 2.5f; p.bits = -1; })},
    {"MeltBulge", Kind::Melt, P([](Params& p) { p.bulge = 0.3f; p.vis = 0.5f; p.size = {1.2f, 0.8f, 0.9f}; })},
    {"MeltSpreadDown", Kind::Melt,
     P([](Params& p) { p.bulge = 0.4f; p.ybr = 0.3f; p.negAxis = 1; p.vis = 2; p.zbr = 0.1f; p.center = kOff; })},
    {"MeltAxis0", Kind::Melt, P([](Params& p) { p.axis = 0; p.bulge = 0.2f; p.ybr = 0.5f; p.vis = 1; p.size = {1.3f, 1.1f, 0.6f}; })},
    {"MeltAxis2Floor", Kind::Melt, P([](Params& p) { p.axis = 2; p.bulge = 1; p.negAxis = 3; p.zbr = 0.25f; })},
};

class WaveOracle : public WaveFixture, public testing::WithParamInterface<OracleCase> {};

TEST_P(WaveOracle, EveryVertexFollowsTheFormula)
{
    const OracleCase& c = GetParam();
    const Ref<SG::Mesh> mesh = SGTest::makeLattice();
    // Normals of every direction, so that each component a deformer reads shows.
    for (SG::MeshVertex& v : mesh->getVertices())
        v.normal = (v.position + Vector3(0.3f, 0.2f, 0.1f)).normalized();
    // A copy, not a reference: the update deforms the mesh in place, and the oracle needs the
    // original positions and normals. It has to be taken after the normals are assigned and before
    // the update.
    const std::vector<SG::MeshVertex> rest = mesh->getVertices();
    const Ref<SG::Model> model = SGTest::modelWith(mesh, {makeDeformer(c.kind, c.params)});
    const float timeSec = 0.5f;
    model->updateTree(timeSec);

    int moved = 0;
    for (uint32_t i = 0; i < mesh->getVertexCount(); ++i) {
        const Vector3& now = mesh->getVertex(i).position;
        const D3 expected = oracle(c.kind, c.params, rest[i], timeSec);
        // Guards against a vacuous pass, since an oracle and a deformer that both did nothing
        // would agree everywhere.
        moved += now.distance(rest[i].position) > 1e-3f;
        EXPECT_NEAR(now.x, expected[0], 1e-5) << "vertex " << i;
        EXPECT_NEAR(now.y, expected[1], 1e-5) << "vertex " << i;
        EXPECT_NEAR(now.z, expected[2], 1e-5) << "vertex " << i;
    }
    EXPECT_GT(moved, 0); // the case deforms something
}

// The lambda turns the case name into the test name, so a single row can be selected with a
// filter.
INSTANTIATE_TEST_SUITE_P(Table, WaveOracle, testing::ValuesIn(kOracleCases),
                         [](const testing::TestParamInfo<OracleCase>& c) { return std::string(c.param.name); });

// ---- Hand values, on one vertex with a given normal ----

struct HandCase {
    const char* name;
    Kind kind;
    Params params;
    float timeSec;
    // The position before the update; out is the expected one after a single update at timeSec.
    Vector3 in;
    Vector3 out;
    Vector3 normal;
    friend void PrintTo(const HandCase& c, std::ostream* os) { *os << c.name; }
};

// Used as a time in seconds. Time enters the sine in radians, so this advances the wave by a
// quarter cycle and turns the crest at distance 0.25 into a zero.
const float kHalfPi = 1.5707964f;
const float k45 = 0.25f / 1.4142135f; // the 45° vertex at distance 0.25
// Points along z, so a z that changes where only x or y should reveals that a normal was used.
const Vector3 kUp(0, 0, 1);

// Flex multiplies the whole wave and defaults to 0, so it has to be set before anything moves.
const Params kSinWaveUnit = P([](Params& p) { p.flex = 1; });
// Meant for the vertex at the centre: at time 0.3 the sine is not zero, so only the amplitude of 0
// keeps the vertex in place.
const Params kSinWaveOneThree = P([](Params& p) { p.a2 = 3; p.flex = 1; p.wave = 0; });

// These results are worked out by hand and do not go through the oracle, so a mistake shared by
// oracle and deformer would still show. Perlin noise is zero at whole-number coordinates, which is
// why (2, -3, 5) stays although all six bits are set. The case with frequency 0.5 expects
// turbulence to add nothing at all.
const HandCase kHandCases[] = {
    {"SinWaveCrest", Kind::SinWave, kSinWaveUnit, 0, {0.25f, 0, 0}, {0.25f, 1, 0}, kUp},
    {"SinWaveQuarterSecondLater", Kind::SinWave, kSinWaveUnit, kHalfPi, {0.25f, 0, 0}, {0.25f, 0, 0}, kUp},
    {"SinWaveQuarterPhase", Kind::SinWave, P([](Params& p) { p.flex = 1; p.phase = 0.25f; }), 0, {0.25f, 0, 0},
     {0.25f, 0, 0}, kUp},
    {"SinWaveDecay", Kind::SinWave, P([](Params& p) { p.flex = 1; p.decay = 1; }), 0, {2.25f, 0, 0},
     {2.25f, 0.10540f, 0}, kUp},
    // "Wave" 1 puts a crest at 0.25 and a trough... the amplitudes are read at distance 0.25.
    {"SinWaveAlongTheAxis", Kind::SinWave, P([](Params& p) { p.a2 = 3; p.flex = 1; }), 0, {0, 0.25f, 0},
     {0, 1.25f, 0}, kUp},
    {"SinWaveAcrossTheAxis", Kind::SinWave, P([](Params& p) { p.a2 = 3; p.flex = 1; }), 0, {0.25f, 0, 0},
     {0.25f, 3, 0}, kUp},
    {"SinWaveAt45Degrees", Kind::SinWave, P([](Params& p) { p.a2 = 3; p.flex = 1; }), 0, {k45, k45, 0},
     {k45, k45 + 2, 0}, kUp},
    {"SinWaveCentreWithTwoAmplitudes", Kind::SinWave, kSinWaveOneThree, 0.3f, {0, 0, 0}, {0, 0, 0}, kUp},
    {"SinWaveFlex0", Kind::SinWave, P([](Params& p) { p.a2 = 3; }), 0, {0.25f, 0, 0}, {0.25f, 0, 0}, kUp},
    {"WaveUp", Kind::Wave, P([](Params& p) { p.displace = 1; p.wavelength = 4; }), 0, {0, 1, 0}, {0, 2, 0}, kUp},
    {"WaveRangeHalf", Kind::Wave, P([](Params& p) { p.displace = 1; p.wavelength = 4; p.range = 2; }), 0, {0, 1, 0},
     {0, 1.5f, 0}, kUp},
    {"WaveRangeBeyond", Kind::Wave, P([](Params& p) { p.displace = 1; p.wavelength = 4; p.range = 2; }), 0,
     {0, 3, 0}, {0, 3, 0}, kUp},
    {"WaveRangeNegativeIsNoFalloff", Kind::Wave, P([](Params& p) { p.displace = 1; p.wavelength = 4; p.range = -1; }),
     0, {0, 1, 0}, {0, 2, 0}, kUp},
    {"WaveDisplace3", Kind::Wave, P([](Params& p) { p.displace = 3; p.wavelength = 4; }), 0, {0, 1, 0}, {1, 2, 0}, kUp},
    {"WaveDefaultIsRadial", Kind::Wave, P([](Params& p) { p.wavelength = 4; }), 0, {0, 1, 0}, {0, 2, 0}, kUp},
    {"WaveRadialCentreStays", Kind::Wave, P([](Params& p) { p.phase = 1; }), 0, {0, 0, 0}, {0, 0, 0}, kUp},
    {"SinNormalAxis6", Kind::SinNormal, P([](Params& p) { p.axis = 6; }), 0, {0.5f, 0, 0}, {0.5f, 0, 0.70711f}, kUp},
    {"SinNormalAxis6Node", Kind::SinNormal, P([](Params& p) { p.axis = 6; }), 0, {1, 0, 0}, {1, 0, 0}, kUp},
    {"SinNormalAxis1IgnoresZ", Kind::SinNormal, P([](Params& p) { p.axis = 1; }), 0, {0.5f, 0, 0}, {0.5f, 0, 0}, kUp},
    {"SinNormalAxis3", Kind::SinNormal, P([](Params& p) { p.axis = 3; }), 0, {0.5f, 0, 0},
     {0.5f + 0.6f * 0.70711f, 0.8f * 0.70711f, 0}, {0.6f, 0.8f, 0}},
    {"PerlinType2AtALatticePoint", Kind::Perlin, P([](Params& p) { p.type = 2; p.bits = 0x3f; }), 0, {2, -3, 5},
     {2, -3, 5}, kUp},
    {"PerlinType3BelowFrequency1", Kind::Perlin, P([](Params& p) { p.type = 3; p.frequency = 0.5f; p.bits = 0x7; }), 0,
     {0.3f, 0.7f, 0.1f}, {0.3f, 0.7f, 0.1f}, kUp},
    {"MeltAboveTheBoxComesDown", Kind::Melt, Params(), 0, {0, 2, 0}, {0, 1, 0}, kUp},
    {"MeltInsideStays", Kind::Melt, Params(), 0, {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, kUp},
    {"MeltOriginActsAsOneOneOne", Kind::Melt, Params(), 0, {0, 0, 0}, {1, 1, 1}, kUp},
    {"MeltToTheFloor", Kind::Melt, P([](Params& p) { p.negAxis = 1; p.bulge = 1; }), 0, {0.5f, 0.5f, 0},
     {0.5f, -1, 0}, kUp},
    {"MeltSpread", Kind::Melt, P([](Params& p) { p.bulge = 0.5f; p.ybr = 1; }), 0, {0.5f, 0.5f, 0},
     {0.85355f, 1, 0}, kUp},
    // m = 5: a spread of 0.1 · 5 / 0.5 of the offset; the box's ceiling is at 5.
    {"MeltLargestHalfExtent", Kind::Melt, P([](Params& p) { p.bulge = 0.1f; p.ybr = 1; p.vis = 1000000; p.size = {2, 5, 3}; }),
     0, {0.5f, -6, 0}, {0.5f + 0.5f * 0.1f * 5 / 6.0207973f, -6, 0}, kUp},
};

class WaveHandValue : public WaveFixture, public testing::WithParamInterface<HandCase> {};

TEST_P(WaveHandValue, PinsTheSense)
{
    const HandCase& c = GetParam();
    SG::MeshVertex vertex = SGTest::vertexAt(c.in.x, c.in.y, c.in.z);
    vertex.normal = c.normal;
    // A single vertex and no indices: the formulas work vertex by vertex and need no triangles.
    const Ref<SG::Mesh> mesh(new SG::Mesh({vertex}, {}));
    mesh->setFlags(SG::Mesh::kNormals | SG::Mesh::kClientArrays);
    const Ref<SG::Model> model = SGTest::modelWith(mesh, {makeDeformer(c.kind, c.params)});
    model->updateTree(c.timeSec);
    const Vector3& now = mesh->getVertex(0).position;
    EXPECT_NEAR(now.x, c.out.x, 1e-5);
    EXPECT_NEAR(now.y, c.out.y, 1e-5);
    EXPECT_NEAR(now.z, c.out.z, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Table, WaveHandValue, testing::ValuesIn(kHandCases),
                         [](const testing::TestParamInfo<HandCase>& c) { return std::string(c.param.name); });

// ---- Early stops, rebuilds, and what each reads ----

bool sameVertices(const std::vector<SG::MeshVertex>& a, const std::vector<SG::MeshVertex>& b)
{
    // The sizes are compared first so that memcmp stays within both arrays. The comparison is of
    // bytes, so 0.0 and -0.0 count as different.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0;
}

TEST_F(WaveFixture, PerlinRebuildsTheNormalsAndSetsTheirFlag)
{
    const Ref<SG::Mesh> mesh = SGTest::makeFlatSheet(8);
    for (SG::MeshVertex& v : mesh->getVertices())
        v.normal = Vector3(1, 0, 0);
    mesh->setFlags(SG::Mesh::kClientArrays);
    // With no displace bit set no vertex moves, so the wrong normals along x can turn to +z only
    // through the rebuild.
    SGTest::modelWith(mesh, {makeDeformer(Kind::Perlin, P([](Params& p) { p.bits = 0; }))})->updateTree(0.75f);
    EXPECT_TRUE(mesh->hasFlags(SG::Mesh::kNormals));
    for (const SG::MeshVertex& v : mesh->getVertices())
        EXPECT_NEAR(v.normal.distance(Vector3(0, 0, 1)), 0, 1e-6);
}

TEST_F(WaveFixture, SinNormalOnTheSheetPushesAlongTheNormalLeftByTheLastRebuild)
{
    const Ref<SG::Mesh> mesh = SGTest::makeFlatSheet(8);
    const Ref<SG::Controller> sinNormal = makeDeformer(Kind::SinNormal, P([](Params& p) { p.axis = 6; }));
    const Ref<SG::Model> model = SGTest::modelWith(mesh, {sinNormal});
    // The sheet has 8 cells and so 9 vertices a side, with a spacing of 0.25 from -1. Row 4 is y =
    // 0, and columns 6 and 8 are x = 0.5 and x = 1.
    const uint32_t half = 4 * 9 + 6, one = 4 * 9 + 8; // (0.5, 0, 0) and (1, 0, 0)
    model->updateTree(0);
    EXPECT_NEAR(mesh->getVertex(half).position.distance(Vector3(0.5f, 0, 0.70711f)), 0, 1e-5);
    EXPECT_NEAR(mesh->getVertex(one).position.distance(Vector3(1, 0, 0)), 0, 1e-5);

    // Frame 2 restores the flat positions but keeps frame 1's rebuilt (tilted) normals.
    const std::vector<SG::MeshVertex> afterFirst = mesh->getVertices();
    // The time is 0 again, so the only thing that differs from the first frame is the normal. This
    // update overwrites the normals, hence the copy taken before it.
    model->updateTree(0);
    const Vector3 n = afterFirst[half].normal;
    // If the normal were still +z, the expected position would equal the first frame's and the
    // check below would prove nothing.
    ASSERT_GT(std::fabs(n.x), 0.1f); // the rebuild tilted it
    const Vector3 expected = Vector3(0.5f, 0, 0) + n * 0.70711f;
    EXPECT_NEAR(mesh->getVertex(half).position.distance(expected), 0, 1e-5);
}

TEST_F(WaveFixture, PerlinDefaultsMoveXByTheNoiseOfY)
{
    const Ref<SG::Mesh> mesh = SGTest::makeLattice();
    const std::vector<SG::MeshVertex> rest = mesh->getVertices();
    SGTest::modelWith(mesh, {makeDeformer(Kind::Perlin, Params())})->updateTree(1);
    int moved = 0;
    for (uint32_t i = 0; i < mesh->getVertexCount(); ++i) {
        const Vector3 r = rest[i].position, now = mesh->getVertex(i).position;
        // Compared with the noise directly, not through perlin(): the defaults are type 0, axis 1
        // and bit 0, which add noise1(y) to x. The other two coordinates must match exactly.
        EXPECT_FLOAT_EQ(now.x, r.x + Math::Perlin::instance()->noise1(r.y));
        EXPECT_EQ(now.y, r.y);
        EXPECT_EQ(now.z, r.z);
        moved += now.x != r.x;
    }
    EXPECT_GT(moved, 0);
}

TEST_F(WaveFixture, PerlinAxisBitWinsOverItsNormalBit)
{
    // 9 = 0x1 | 0x8: x moves by S.x · n, not by N.x · S.x · n; nothing else moves.
    SG::MeshVertex vertex = SGTest::vertexAt(0.3f, 0.45f, 0.2f);
    vertex.normal = Vector3(0.6f, 0.8f, 0);
    const Ref<SG::Mesh> mesh(new SG::Mesh({vertex, vertex}, {}));
    mesh->setFlags(SG::Mesh::kClientArrays);
    const Ref<SG::Controller> both = makeDeformer(Kind::Perlin, P([](Params& p) { p.bits = 9; p.scale = {2, 3, 4}; }));
    SGTest::modelWith(mesh, {both})->updateTree(0);
    const float n = Math::Perlin::instance()->noise1(0.45f);
    // With zero noise the straight and the normal-weighted moves would be the same, and the test
    // could not tell them apart.
    ASSERT_NE(n, 0.0f);
    EXPECT_FLOAT_EQ(mesh->getVertex(0).position.x, 0.3f + 2 * n);
    EXPECT_EQ(mesh->getVertex(0).position.y, 0.45f);
    EXPECT_EQ(mesh->getVertex(0).position.z, 0.2f);

    const Ref<SG::Mesh> alongNormal(new SG::Mesh({vertex}, {}));
    alongNormal->setFlags(SG::Mesh::kClientArrays);
    const Ref<SG::Controller> normalOnly =
        makeDeformer(Kind::Perlin, P([](Params& p) { p.bits = 8; p.scale = {2, 3, 4}; }));
    SGTest::modelWith(alongNormal, {normalOnly})->updateTree(0);
    // The same vertex with only the normal bit set moves by 0.6 · 2 · n = 1.2 n, against 2 n
    // above.
    EXPECT_FLOAT_EQ(alongNormal->getVertex(0).position.x, 0.3f + 0.6f * 2 * n);
}

TEST_F(WaveFixture, MeltRebuildsTheBoundsAndLeavesAnEmptyMeshAlone)
{
    const Ref<SG::Mesh> mesh = SGTest::makeLattice();
    // Placed above the box's ceiling of 1, so that the default melt moves it and the bounds have
    // to change.
    mesh->getVertex(0).position = Vector3(0.2f, 3, 0.1f);
    mesh->getBounds().set({50, 50, 50}, 0.1f); // stale on purpose
    const Ref<SG::Controller> melt = makeDeformer(Kind::Melt, Params());
    const Ref<SG::Model> model = SGTest::modelWith(mesh, {melt});
    melt->apply(0); // alone: the model's own update would also rebuild the bounds
    EXPECT_NEAR(mesh->getVertex(0).position.y, 1, 1e-6);
    // Copied by value, because computeBounds() overwrites the mesh's own sphere with the reference
    // to compare against.
    const Vis::BoundingSphere melted = mesh->getBounds();
    mesh->computeBounds();
    EXPECT_EQ(melted.getCenter().distance(mesh->getBounds().getCenter()), 0.0f);
    EXPECT_EQ(melted.getRadius(), mesh->getBounds().getRadius());

    const Ref<SG::Mesh> empty(new SG::Mesh);
    empty->setFlags(SG::Mesh::kClientArrays);
    // The main requirement is that the update gets through a mesh without vertices; the count only
    // confirms that none were added.
    SGTest::modelWith(empty, {makeDeformer(Kind::Melt, Params())})->updateTree(0);
    EXPECT_EQ(empty->getVertexCount(), 0u);
}

TEST_F(WaveFixture, SinWaveRunsOnItsOwnTime)
{
    // No animated parameter: the shape still changes between two times.
    const Ref<SG::Mesh> mesh = SGTest::makeFlatSheet(8);
    const Ref<SG::Model> model = SGTest::modelWith(
        mesh, {makeDeformer(Kind::SinWave, P([](Params& p) { p.axis = 2; p.flex = 0.2f; }))});
    model->updateTree(0);
    const std::vector<SG::MeshVertex> first = mesh->getVertices();
    model->updateTree(1);
    EXPECT_FALSE(sameVertices(first, mesh->getVertices()));
    for (uint32_t i = 0; i < mesh->getVertexCount(); ++i) {
        // The wave moves z only and the sheet lies at z = 0, so x and y from the first frame are
        // still the rest coordinates and z is passed as 0. At the centre this gives 0.2 · sin(1) =
        // 0.16829.
        const D3 expected = sinWave(P([](Params& p) { p.axis = 2; p.flex = 0.2f; }),
                                    {first[i].position.x, first[i].position.y, 0}, 1);
        EXPECT_NEAR(mesh->getVertex(i).position.z, expected[2], 1e-5);
    }
}

TEST_F(WaveFixture, AHugeNegativeDecayOverflowsWithoutATrap)
{
    const Ref<SG::Mesh> mesh = SGTest::makeLattice();
    // The exponent is +1e30 times the distance, so away from the centre exp overflows to infinity.
    // There is no useful value to compare with; the update only has to finish.
    SGTest::modelWith(mesh, {makeDeformer(Kind::SinWave, P([](Params& p) { p.flex = 1; p.decay = -1e30f; }))})
        ->updateTree(0.5f);
    // The lattice has 5 vertices along each of the three axes, 125 in all.
    EXPECT_EQ(mesh->getVertexCount(), 125u); // positions may be infinite; nothing else is asked
}

} // namespace

// Each mesh deformer on a 256 x 256 grid (65,536 vertices): the model's restore, the
// deformer's apply and its normals rebuild, beside a floor that restores the same
// std::vector<SG::MeshVertex>, runs the same formula with constant parameters in a plain
// loop and calls the same normals rebuild. Argument 1: with the grid's faces; 0: vertices
// only. items_per_second counts vertices. The lagging deformers' floors evaluate the same
// Math::Vector3Envelope objects at each vertex's delayed time and turn its rest position;
// their cache build (the first apply) is counted apart from the steady applies.
#include "DeformGrid.h"
#include "SGClasses.h"
#include "SG/support/DeformFixtures.h"
#include "AllocationCounter.h"

#include "Math/Envelope.h"
#include "Math/Matrix3.h"
#include "Math/Matrix4.h"
#include "Math/Perlin.h"
#include "Math/VectorEnvelope.h"
#include "Core/variables/VectorVariable.h"
#include "SG/core/TransformController.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

namespace {

using Core::Ref;
using Math::Vector3;

// Cells, not vertices: 255 cells a side make 256 vertices a side, 256 x 256 = 65,536 in all.
constexpr uint32_t kCells = 255;
constexpr float kHalfPi = 3.1415927f / 2;

Ref<SG::Mesh> grid(bool faces)
{
    return DeformGrid::grid(kCells, faces);
}

void registerOnce()
{
    SGBench::registerClassesOnce();
    // The comma expression makes the init call part of a static's initialiser, so the noise is set
    // up on the first call and left alone afterwards.
    static const bool perlinReady = (Math::Perlin::instance()->init(1), true);
    (void)perlinReady;
}

// Rotates the two chosen components and leaves the third. Both are read before either is written,
// since the second line needs the old first value. With first 0, second 2, c = 0 and s = 1, (1, 0,
// 0) becomes (0, 0, 1).
Vector3 turned(Vector3 d, int first, int second, float c, float s)
{
    const float u = d[first], v = d[second];
    d[first] = c * u - s * v;
    d[second] = s * u + c * v;
    return d;
}

// The lower bound keeps a small taper below the centre: 0.5 stays 0.5, while -0.3 becomes 0.01.
float ramp(float along) { return std::max(along, 0.01f); } // radius 1

// The floors: each formula with the deformer's constant parameters, centre at the origin.
Math::Matrix4 bendFrame()
{
    Math::Matrix4 a, z;
    Math::Matrix4::rotationY(a, -1.5707964f);
    Math::Matrix4::rotationZ(z, 0.3f);
    return a * z;
}
const Math::Matrix4 kToBend = bendFrame();
// The frame is a product of rotations, so its transpose is its inverse. It must stay below
// kToBend, because constants in one source file are initialised in order of declaration.
const Math::Matrix4 kFromBend = kToBend.transpose();

// Rolls the frame's y axis onto a circle of radius r centred at (r, 0). Points with q.y = 0 stay
// put: c is -1 and s about 0, which gives back (q.x, 0, q.z). At q.y = pi/2 and q.x = 0 the point
// lands at (1, 1).
void bendFloor(Vector3& p)
{
    const float r = 1;
    const Vector3 q = kToBend * p;
    const float c = std::cos(3.1415927f - q.y / r), s = std::sin(3.1415927f - q.y / r);
    p = kFromBend * Vector3(r * c + r - c * q.x, r * s - s * q.x, q.z);
}

void pole1DFloor(Vector3& p)
{
    const float len = p.length();
    if (len > 1.44f)
        return;
    // The weight is 1 at the centre and 0 at radius 1.2. A length of 1.3 passes the test above,
    // but its cosine is about -0.13, so the test below leaves that vertex where it is.
    const float w = std::cos(len / 1.2f * kHalfPi);
    if (w >= 0.000001f)
        p.z += w * 0.5f;
}

void pole2DFloor(Vector3& p)
{
    const float len = p.length();
    if (len > 1.44f)
        return;
    const float w = std::cos(len / 1.2f * kHalfPi);
    // Lifts by 0.5 along z and pushes 0.3 outwards along the vertex's own direction, both
    // weighted. A zero length gets no outward push, which avoids dividing by zero.
    if (w >= 0.000001f)
        p = p + (Vector3(0, 0, 0.5f) + (len != 0 ? p * (1 / len) : Vector3()) * 0.3f) * w;
}

void taper1DFloor(Vector3& p)
{
    const float s = ramp(p.y) + 1;
    p.x *= s;
    p.z *= s;
}

// The setup's factors 2 and 0.5 are the scales reached at y = 1: there m is 1, so x is multiplied
// by 2 and z by 0.5.
void taper2DFloor(Vector3& p)
{
    const float m = ramp(p.y);
    p.x *= m + 1;
    p.z *= -0.5f * m + 1;
}

void twistFloor(Vector3& p) { p = turned(p, 0, 2, std::cos(p.y), std::sin(p.y)); }

void vortexFloor(Vector3& p)
{
    const float len = p.length();
    if (len > 1.2f)
        return;
    // The angle is 1 radian at the centre and falls to 0 at radius 1.2; at length 0.6 with y = 0
    // it is 0.5.
    const float theta = (1 - len / 1.2f) * std::cos(p.y / 1.2f * kHalfPi);
    p = turned(p, 0, 2, std::cos(theta), std::sin(theta));
}

void sinWaveFloor(Vector3& p)
{
    const float length = p.length();
    float amplitude = 0;
    if (length != 0) {
        // The angle from the z axis as a fraction of pi, folded to 0..0.5. The clamp matters
        // because rounding can carry the quotient past 1, where acos returns NaN.
        float q = std::acos(std::clamp(p.z / length, -1.0f, 1.0f)) / 3.1415927f;
        q = q > 0.5f ? 1 - q : q;
        // Blends from 0.2 on the z axis to 0.3 at right angles to it. The grid is flat with z = 0,
        // so q is 0.5 and the amplitude 0.3.
        amplitude = (1 - 2 * q) * 0.2f + 0.3f * 2 * q;
    }
    const float x = (length / 0.5f + 0.1f) * 6.2831855f + 0.5f;
    p.z += amplitude * std::sin(x) * std::exp(-0.5f * length);
}

void waveFloor(Vector3& p)
{
    const float length = p.length();
    // The factor 2 is the inverse of the setup's wavelength 0.5; the next line fades the wave
    // linearly, to half its height at length 0.75.
    const float w = std::sin(p.x * 2 * 6.2831855f + 0.3f) * 0.1f;
    p.z += 1.5f < length ? 0 : w * (1 - length / 1.5f);
}

void sinNormalFloor(SG::MeshVertex& v)
{
    const float length = v.position.length();
    // The product of two sines is zero at the centre and at length 0.5; at 0.25 it gives 0.1 · 1 ·
    // 0.707, about 0.07 along the normal.
    const float w = 0.1f * std::sin(3.1415927f * length * 2) * std::sin(3.1415927f / 2 * length * 2);
    v.position = v.position + v.normal * w;
}

void perlinFloor(SG::MeshVertex& v)
{
    const Math::Perlin& noise = *Math::Perlin::instance();
    Vector3& p = v.position;
    p.z += 0.2f * noise.noise3(p.x, p.y, p.z);
}

void meltFloor(Vector3& p)
{
    // Axis 0 (height z), Bulge 0.5, YBR 0.2, Vis Value 0.5, Size (1, 1, 0.5) at the origin.
    Vector3 d = p, q = p;
    if (d.x == 0 && d.y == 0 && d.z == 0)
        d = Vector3(1, 1, 1);
    if (q.x == 0 && q.y == 0 && q.z == 0)
        q = Vector3(1, 1, 1);
    const float length = d.length();
    const float r = length > 0.000001f ? 1 / length : 0;
    // Moves a component away from zero by a tenth of its share of the length: (1, 0, 0) gets x =
    // 1.1, and a zero component stays zero.
    const auto spread = [&](float c) { return c + (c > 0 ? 1.0f : c < 0 ? -1.0f : 0.0f) * std::fabs(c * r) * 0.1f; };
    q.x = spread(d.x);
    q.y = spread(d.y);
    if (p.z < -0.5f) {
        p = q;
        return;
    }
    float e = std::sqrt(q.x * q.x + q.y * q.y);
    // Adds twice the shortfall from the square root of 2, so e ends no smaller than 1.414. Half of
    // that exceeds the cap of 0.5 on the next line, so the grid's vertices, at rest z = 0, all end
    // at z = 0.5.
    e += std::max(1.4142135f - e, 0.0f) / 0.5f;
    q.z = std::min(q.z + e * 0.5f, 0.5f);
    p = q;
}

// The deformers with the floors' parameters.
struct Deformer {
    const char* className;
    // A plain function pointer, so the lambdas in the table can't capture anything.
    void (*setup)(SG::Controller&);
};

// The order is part of the contract: the registrations at the end pick entries by index. Values
// set here are repeated by hand as constants in the floors, so change both together.
const Deformer kDeformers[] = {
    {"BendController", [](SG::Controller& c) { SGTest::setFloat(c, "Angle", 1); SGTest::setFloat(c, "Direction", 0.3f); }},
    {"Pole1DController",
     [](SG::Controller& c) {
         SGTest::setFloat(c, "Radius", 1.2f);
         SGTest::setFloat(c, "Factor", 0.5f);
         SGTest::setVector(c, "Direction", {0, 0, 1});
     }},
    {"Pole2DController",
     [](SG::Controller& c) {
         SGTest::setFloat(c, "Radius", 1.2f);
         SGTest::setFloat(c, "FactorA", 0.5f);
         SGTest::setFloat(c, "FactorB", 0.3f);
         SGTest::setVector(c, "Direction", {0, 0, 1});
     }},
    {"Taper1DController", [](SG::Controller& c) { SGTest::setFloat(c, "Radius", 1); SGTest::setFloat(c, "Factor", 2); }},
    {"Taper2DController",
     [](SG::Controller& c) {
         SGTest::setFloat(c, "Radius", 1);
         SGTest::setFloat(c, "FactorA", 2);
         SGTest::setFloat(c, "FactorB", 0.5f);
     }},
    {"TwistController", [](SG::Controller& c) { SGTest::setFloat(c, "Angle", 1); }},
    {"VortexController", [](SG::Controller& c) { SGTest::setFloat(c, "Radius", 1.2f); SGTest::setFloat(c, "Angle", 1); }},
    {"SinWaveController",
     [](SG::Controller& c) {
         SGTest::setInteger(c, "Axis", 2);
         SGTest::setFloat(c, "Amplitude 1", 0.2f);
         SGTest::setFloat(c, "Amplitude 2", 0.3f);
         SGTest::setFloat(c, "Wave", 2);
         SGTest::setFloat(c, "Phase", 0.1f);
         SGTest::setFloat(c, "Decay", 0.5f);
         SGTest::setFloat(c, "Flex", 1);
     }},
    {"WaveController",
     [](SG::Controller& c) {
         SGTest::setInteger(c, "Axis", 0);
         SGTest::setInteger(c, "Displace", 2);
         SGTest::setFloat(c, "Amplitude", 0.1f);
         SGTest::setFloat(c, "Wavelength", 0.5f);
         SGTest::setFloat(c, "Phase", 0.3f);
         SGTest::setFloat(c, "Range", 1.5f);
     }},
    {"SinNormalController",
     [](SG::Controller& c) {
         SGTest::setInteger(c, "Axis", 6);
         SGTest::setFloat(c, "Amplitude", 0.1f);
         SGTest::setFloat(c, "Wavelength", 0.5f);
     }},
    {"PerlinController",
     [](SG::Controller& c) {
         SGTest::setInteger(c, "Type", 2);
         SGTest::setInteger(c, "Displace", 4);
         SGTest::setVector(c, "Scale", {1, 1, 0.2f});
     }},
    {"MeltController",
     [](SG::Controller& c) {
         SGTest::setInteger(c, "Axis", 0);
         SGTest::setFloat(c, "Bulge", 0.5f);
         SGTest::setFloat(c, "YBR", 0.2f);
         SGTest::setFloat(c, "Vis Value", 0.5f);
         SGTest::setVector(c, "Size", {1, 1, 0.5f});
     }},
};

void BM_Deformer(benchmark::State& state, int index)
{
    registerOnce();
    const Deformer& d = kDeformers[index];
    const Ref<SG::Mesh> mesh = grid(state.range(0) != 0);
    // Made from a class name, hence the registration first; its parameters are set before it joins
    // the model.
    Ref<SG::Controller> controller = SGTest::makeController(d.className);
    d.setup(*controller);
    const Ref<SG::Model> model = SGTest::modelWith(mesh, {controller});
    DeformGrid::runApplies(state, *model, *mesh, *controller, 0.5f);
}

// How a floor rebuilds normals: in one computeNormals call, or as face planes followed by vertex
// normals, which the Perlin floor uses.
enum class Rebuild { Normals, PlanesThenNormals };

// One floor: the restore, the formula over each vertex (its position, or the whole vertex
// where the formula reads the normal), then the deformer's normals rebuild.
template <class Vertex, void (*Formula)(Vertex&), Rebuild rebuild = Rebuild::Normals>
void BM_Floor(benchmark::State& state)
{
    const Ref<SG::Mesh> mesh = grid(state.range(0) != 0);
    // The formulas write in place, so without this copy each iteration would deform the result of
    // the one before.
    std::vector<Vector3> rest;
    for (const SG::MeshVertex& v : mesh->getVertices())
        rest.push_back(v.position);
    std::vector<SG::MeshVertex>& vertices = mesh->getVertices();
    for (auto _ : state) {
        for (size_t i = 0; i < vertices.size(); ++i)
            vertices[i].position = rest[i];
        for (SG::MeshVertex& v : vertices) {
            // Chosen at compile time, because a formula accepts one of the two argument types and
            // the other call would not compile.
            if constexpr (std::is_same_v<Vertex, Vector3>)
                Formula(v.position);
            else
                Formula(v);
        }
        if constexpr (rebuild == Rebuild::Normals) {
            mesh->computeNormals();
        } else {
            mesh->computeFacePlanes();
            mesh->computeVertexNormals();
        }
        benchmark::DoNotOptimize(vertices.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * mesh->getVertexCount());
}

// ---- The lagging deformers ----

constexpr float kLagTimeSec = 1.3f;
// Seconds of delay per unit of distance from the origin: a grid corner, at 1.414, lags by about
// 0.35 s.
constexpr float kLagRate = 0.25f;

// A smooth wobble: TCB keys every half second over [-2, 2] s, each component its own.
Ref<Math::Vector3Envelope> wobble(float size)
{
    Ref<Math::Vector3Envelope> envelope(new Math::Vector3Envelope);
    for (int i = 0; i < 3; ++i) {
        Ref<Math::Envelope> component(new Math::Envelope);
        // Nine keys, from -2 s to 2 s. The factor i + 2 gives the components different values, and
        // size bounds the keys.
        for (int k = 0; k <= 8; ++k)
            component->insertKey(Math::Envelope::makeTCBKey(size * std::sin(float(k * (i + 2))), -2 + 0.5f * float(k)));
        envelope->setComponent(i, component);
    }
    return envelope;
}

// wobble has no random part, so the separate Motion objects of BM_Lagging and its floor describe
// the same movement.
struct Motion {
    Ref<Math::Vector3Envelope> rotation = wobble(1.5f);
    Ref<Math::Vector3Envelope> pivot = wobble(0.2f);
    Ref<Math::Vector3Envelope> position = wobble(2);
};

void BM_Lagging(benchmark::State& state, const char* className)
{
    registerOnce();
    const Ref<SG::Mesh> mesh = grid(state.range(0) != 0);
    const Motion motion;
    Ref<SG::TransformController> transform(new SG::TransformController);
    dynamic_cast<Core::Vector3Variable&>(*transform->findVariable("Rotation")).setEnvelope(motion.rotation);
    dynamic_cast<Core::Vector3Variable&>(*transform->findVariable("PivotPoint")).setEnvelope(motion.pivot);
    dynamic_cast<Core::Vector3Variable&>(*transform->findVariable("Position")).setEnvelope(motion.position);
    const Ref<SG::Controller> controller = SGTest::makeController(className);
    const Ref<SG::Model> model = SGTest::modelWith(mesh, {transform, controller});
    // The first apply below comes before any model update, so the model is put by hand where its
    // envelope places it at that time.
    model->setPosition(motion.position->evaluate(kLagTimeSec));

    // Counting starts after the setup, so this figure holds the first apply alone; runApplies then
    // measures with the cache in place.
    const size_t beforeBuild = Bench::allocationCount();
    controller->apply(kLagTimeSec); // builds the cache
    state.counters["allocs/cache build"] = double(Bench::allocationCount() - beforeBuild);
    DeformGrid::runApplies(state, *model, *mesh, *controller, kLagTimeSec);
}

template <bool FollowPosition>
void BM_LaggingFloor(benchmark::State& state)
{
    const Ref<SG::Mesh> mesh = grid(state.range(0) != 0);
    const Motion motion;
    std::vector<Vector3> rest;
    std::vector<float> weights;
    for (const SG::MeshVertex& v : mesh->getVertices()) {
        rest.push_back(v.position);
        // Taken from the rest position before the loop, so the floor's timing leaves out this
        // preparation.
        weights.push_back(v.position.length());
    }
    const Vector3 positionNow = motion.position->evaluate(kLagTimeSec);
    std::vector<SG::MeshVertex>& vertices = mesh->getVertices();
    for (auto _ : state) {
        for (size_t i = 0; i < vertices.size(); ++i) {
            const float delayedSec = kLagTimeSec - kLagRate * weights[i];
            const Vector3 angles = motion.rotation->evaluate(delayedSec);
            Math::Matrix3 turn;
            Math::Matrix3::rotationYXZ(turn, angles.x, angles.y, angles.z);
            if (FollowPosition) {
                const Vector3 pivot = motion.pivot->evaluate(delayedSec);
                // The current position is subtracted, so a vertex without delay gets no shift and
                // just turns about the pivot.
                const Vector3 moved = (motion.position->evaluate(delayedSec) - positionNow) + pivot;
                vertices[i].position = moved + turn * (rest[i] - pivot);
            } else {
                vertices[i].position = turn * rest[i];
            }
        }
        mesh->computeNormals();
        benchmark::DoNotOptimize(vertices.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * mesh->getVertexCount());
}

} // namespace

// Variadic because the floor's template arguments contain commas. It registers a deformer and its
// floor with the same arguments; the index must name the table entry whose formula the floor
// repeats.
#define DEFORMER_PAIR_OF(Name, index, ...)                                                        \
    BENCHMARK_CAPTURE(BM_Deformer, Name, index)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond); \
    BENCHMARK_TEMPLATE(BM_Floor, __VA_ARGS__)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)
#define DEFORMER_PAIR(Name, index, floor) DEFORMER_PAIR_OF(Name, index, Vector3, floor)

DEFORMER_PAIR(Bend, 0, bendFloor);
DEFORMER_PAIR(Pole1D, 1, pole1DFloor);
DEFORMER_PAIR(Pole2D, 2, pole2DFloor);
DEFORMER_PAIR(Taper1D, 3, taper1DFloor);
DEFORMER_PAIR(Taper2D, 4, taper2DFloor);
DEFORMER_PAIR(Twist, 5, twistFloor);
DEFORMER_PAIR(Vortex, 6, vortexFloor);
DEFORMER_PAIR(SinWave, 7, sinWaveFloor);
DEFORMER_PAIR(Wave, 8, waveFloor);
// Spelled out in full because this formula takes the whole vertex, where DEFORMER_PAIR passes
// Vector3.
DEFORMER_PAIR_OF(SinNormal, 9, SG::MeshVertex, sinNormalFloor);
DEFORMER_PAIR_OF(Perlin, 10, SG::MeshVertex, perlinFloor, Rebuild::PlanesThenNormals);
DEFORMER_PAIR(Melt, 11, meltFloor);
BENCHMARK_CAPTURE(BM_Lagging, VectorSlime, "VectorSlimeController")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
// The false floor only turns the vertices and pairs with VectorSlime; the true one also follows
// pivot and position and pairs with LazyPoints.
BENCHMARK_TEMPLATE(BM_LaggingFloor, false)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Lagging, LazyPoints, "LazyPointsController")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_LaggingFloor, true)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

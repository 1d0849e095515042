// Each simple mesh deformer on a 256 x 256 grid (65,536 vertices): the model's restore, the
// deformer's apply and its normals rebuild, beside a floor that restores the same
// std::vector<SG::MeshVertex>, runs the same formula with constant parameters in a plain
// loop and calls the same computeNormals. Argument 1: with the grid's faces; 0: vertices
// only. items_per_second counts vertices.
#include "SG/support/DeformFixtures.h"
#include "SG/support/MeshFixtures.h"
#include "AllocationCounter.h"

#include "Core/ClassRegistry.h"
#include "Math/MathRegistration.h"
#include "Math/Matrix4.h"
#include "SG/SGRegistration.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Core::Ref;
using Math::Vector3;

constexpr uint32_t kCells = 255;
constexpr float kHalfPi = 3.1415927f / 2;

// The grid over [-1, 1]^2 in the xy plane, deformable; without faces when asked.
Ref<SG::Mesh> grid(bool faces)
{
    Ref<SG::Mesh> mesh = SGTest::makeGrid(kCells, kCells);
    for (SG::MeshVertex& v : mesh->getVertices())
        v.position = Vector3(v.position.x * (2.0f / kCells) - 1, v.position.y * (2.0f / kCells) - 1, 0);
    if (!faces)
        mesh->getFaces().clear();
    mesh->setFlags(SG::Mesh::kNormals | SG::Mesh::kClientArrays);
    mesh->computeNormals();
    return mesh;
}

void registerOnce()
{
    static bool done = false;
    if (done)
        return;
    Core::ClassRegistry::instance().registerCoreClasses();
    Math::registerClasses();
    SG::registerClasses();
    done = true;
}

Vector3 turned(Vector3 d, int first, int second, float c, float s)
{
    const float u = d[first], v = d[second];
    d[first] = c * u - s * v;
    d[second] = s * u + c * v;
    return d;
}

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
const Math::Matrix4 kFromBend = kToBend.transpose();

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
    if (w >= 0.000001f)
        p = p + (Vector3(0, 0, 0.5f) + (len != 0 ? p * (1 / len) : Vector3()) * 0.3f) * w;
}

void taper1DFloor(Vector3& p)
{
    const float s = ramp(p.y) + 1;
    p.x *= s;
    p.z *= s;
}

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
    const float theta = (1 - len / 1.2f) * std::cos(p.y / 1.2f * kHalfPi);
    p = turned(p, 0, 2, std::cos(theta), std::sin(theta));
}

// The deformers with the floors' parameters.
struct Deformer {
    const char* className;
    void (*setup)(SG::Controller&);
};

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
};

void BM_Deformer(benchmark::State& state, int index)
{
    registerOnce();
    const Deformer& d = kDeformers[index];
    const Ref<SG::Mesh> mesh = grid(state.range(0) != 0);
    Ref<SG::Controller> controller = SGTest::makeController(d.className);
    d.setup(*controller);
    const Ref<SG::Model> model = SGTest::modelWith(mesh, {controller});
    size_t applies = 0;
    const size_t before = Bench::allocationCount();
    for (auto _ : state) {
        model->update(0.5f); // back to rest
        controller->apply(0.5f);
        benchmark::DoNotOptimize(mesh->getVertices().data());
        ++applies;
    }
    state.counters["allocs/apply"] = double(Bench::allocationCount() - before) / double(applies);
    state.SetItemsProcessed(int64_t(state.iterations()) * mesh->getVertexCount());
}

template <void (*Formula)(Vector3&)>
void BM_Floor(benchmark::State& state)
{
    const Ref<SG::Mesh> mesh = grid(state.range(0) != 0);
    std::vector<Vector3> rest;
    for (const SG::MeshVertex& v : mesh->getVertices())
        rest.push_back(v.position);
    std::vector<SG::MeshVertex>& vertices = mesh->getVertices();
    for (auto _ : state) {
        for (size_t i = 0; i < vertices.size(); ++i)
            vertices[i].position = rest[i];
        for (SG::MeshVertex& v : vertices)
            Formula(v.position);
        mesh->computeNormals();
        benchmark::DoNotOptimize(vertices.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * mesh->getVertexCount());
}

} // namespace

#define DEFORMER_PAIR(Name, index, floor)                                                         \
    BENCHMARK_CAPTURE(BM_Deformer, Name, index)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond); \
    BENCHMARK_TEMPLATE(BM_Floor, floor)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)

DEFORMER_PAIR(Bend, 0, bendFloor);
DEFORMER_PAIR(Pole1D, 1, pole1DFloor);
DEFORMER_PAIR(Pole2D, 2, pole2DFloor);
DEFORMER_PAIR(Taper1D, 3, taper1DFloor);
DEFORMER_PAIR(Taper2D, 4, taper2DFloor);
DEFORMER_PAIR(Twist, 5, twistFloor);
DEFORMER_PAIR(Vortex, 6, vortexFloor);

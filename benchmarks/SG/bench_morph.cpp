// The morph controller on a 256 x 256 grid (65,536 vertices) with 4 targets: the model's
// restore, the blend and the face-plane and vertex-normal rebuild, beside a floor that
// restores the same vertices, computes the same Hermite sums from flat position arrays and
// calls the same rebuild. And the extrude controller's apply with 1,000 installed
// operations beside a plain loop over flat records doing the same envelope evaluations and
// writes. items_per_second counts vertices for the morph and operations for the extrude.
#include "DeformGrid.h"
#include "SGClasses.h"
#include "SG/support/DeformFixtures.h"
#include "SG/support/MorphFixtures.h"
#include "AllocationCounter.h"

#include "SG/deform/edit/ExtrudeController.h"
#include "SG/deform/edit/MorphController.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using Core::Ref;
using Math::Vector3;

constexpr uint32_t kCells = 255;
constexpr float kAmount = 1.4f;

using DeformGrid::grid;
using SGBench::registerClassesOnce;

// Four shapes of the grid: flat, a dome, a saddle and a ripple.
std::vector<SG::MorphTarget> shapes(const SG::Mesh& mesh)
{
    return {SGTest::targetOf("flat", mesh, [](const Vector3& p) { return p; }),
            SGTest::targetOf("dome", mesh, [](const Vector3& p) { return Vector3(p.x, p.y, 1 - p.dot(p)); }),
            SGTest::targetOf("saddle", mesh, [](const Vector3& p) { return Vector3(p.x, p.y, p.x * p.y); }),
            SGTest::targetOf("ripple", mesh, [](const Vector3& p) { return Vector3(p.x, p.y, 0.2f * std::sin(8 * p.x)); })};
}

void BM_Morph(benchmark::State& state)
{
    registerClassesOnce();
    const Ref<SG::Mesh> mesh = grid(kCells);
    Ref<SG::MorphController> morph(new SG::MorphController);
    for (const SG::MorphTarget& target : shapes(*mesh))
        morph->addTarget(target);
    SGTest::setFloat(*morph, "Amount", kAmount);
    const Ref<SG::Model> model = SGTest::modelWith(mesh, {morph});
    DeformGrid::runApplies(state, *model, *mesh, *morph, 0.5f);
}

void BM_MorphFloor(benchmark::State& state)
{
    const Ref<SG::Mesh> mesh = grid(kCells);
    std::vector<std::vector<Vector3>> positions;
    for (const SG::MorphTarget& target : shapes(*mesh)) {
        positions.emplace_back();
        for (const SG::MeshVertex& v : target.vertices)
            positions.back().push_back(v.position);
    }
    std::vector<Vector3> rest;
    for (const SG::MeshVertex& v : mesh->getVertices())
        rest.push_back(v.position);
    // Amount 1.4 of four targets: the span from target 1 to 2, f = 0.4.
    const float f = kAmount - std::floor(kAmount);
    const float h1 = 2 * f * f * f - 3 * f * f + 1, h2 = -2 * f * f * f + 3 * f * f;
    const float h3 = f * f * f - 2 * f * f + f, h4 = f * f * f - f * f;
    const Vector3 *p0 = positions[0].data(), *p1 = positions[1].data();
    const Vector3 *p2 = positions[2].data(), *p3 = positions[3].data();
    std::vector<SG::MeshVertex>& vertices = mesh->getVertices();
    for (auto _ : state) {
        for (size_t i = 0; i < vertices.size(); ++i)
            vertices[i].position = rest[i];
        for (size_t i = 0; i < vertices.size(); ++i)
            vertices[i].position = ((p1[i] * h1 + (p2[i] - p0[i]) * 0.5f * h3) + (p3[i] - p1[i]) * 0.5f * h4) + p2[i] * h2;
        mesh->computeFacePlanes();
        mesh->computeVertexNormals();
        benchmark::DoNotOptimize(vertices.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * mesh->getVertexCount());
}

constexpr int kOperations = 1000;

// A 64 x 64 grid whose first 1,000 faces are each extruded along their own direction.
struct ExtrudedGrid {
    Ref<SG::Mesh> mesh = grid(64);
    Ref<SG::ExtrudeController> extrude{new SG::ExtrudeController};
    Ref<SG::Model> model = SGTest::modelWith(mesh, {extrude});

    ExtrudedGrid()
    {
        for (int face = 0; face < kOperations; ++face)
            extrude->addOperation(face, SGTest::linearEnvelope(0, float(face % 7)),
                                  Vector3(0.1f, float(face % 3), 1).normalized());
    }
};

void BM_Extrude(benchmark::State& state)
{
    registerClassesOnce();
    ExtrudedGrid scene;
    size_t applies = 0;
    const size_t before = Bench::allocationCount();
    for (auto _ : state) {
        scene.extrude->apply(0.5f);
        benchmark::DoNotOptimize(scene.mesh->getVertices().data());
        ++applies;
    }
    state.counters["allocs/apply"] = double(Bench::allocationCount() - before) / double(applies);
    state.SetItemsProcessed(int64_t(state.iterations()) * kOperations);
}

void BM_ExtrudeFloor(benchmark::State& state)
{
    registerClassesOnce();
    ExtrudedGrid scene;
    struct Flat {
        uint32_t source[3], duplicate[3];
        const Math::Envelope* envelope;
        Vector3 direction;
    };
    std::vector<Flat> flat;
    for (const SG::ExtrudeOperation& operation : scene.extrude->getOperations()) {
        Flat record{};
        for (int k = 0; k < 3; ++k) {
            record.source[k] = uint32_t(operation.cut.sourceVertices[k]);
            record.duplicate[k] = uint32_t(operation.cut.duplicateVertices[k]);
        }
        record.envelope = operation.offsetEnvelope.get();
        record.direction = operation.direction;
        flat.push_back(record);
    }
    SG::MeshVertex* vertices = scene.mesh->getVertices().data();
    for (auto _ : state) {
        for (const Flat& record : flat) {
            const Vector3 offset = record.direction * record.envelope->evaluate(0.5f);
            for (int k = 0; k < 3; ++k)
                vertices[record.duplicate[k]].position = vertices[record.source[k]].position + offset;
        }
        benchmark::DoNotOptimize(vertices);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kOperations);
}

} // namespace

BENCHMARK(BM_Morph)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MorphFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Extrude)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExtrudeFloor)->Unit(benchmark::kMicrosecond);

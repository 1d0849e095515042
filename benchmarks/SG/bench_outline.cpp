// The spline outline's per-frame placement and its edge selection. Update: 10,000 selected
// edges (2,500 separate quads) at morph factor 1, so every edge is part of the way in,
// beside a floor that does the same per-edge arithmetic (scale, spin by the same matrix
// function, farthest point) on flat arrays of edge ends. Selection: computeEdges over a
// 100,000-face LWO2 grid. Angle steps: frames whose edge angle moves by half a degree,
// counting the selections they make (none expected) and their allocations.
#include "SGClasses.h"
#include "SG/support/EdgeFixtures.h"
#include "SG/support/LwoFixtures.h"
#include "AllocationCounter.h"

#include "Math/Matrix3.h"
#include "Math/Scalar.h"
#include "SG/geometry/SplineOutline.h"
#include "SG/mesh/MeshLibrary.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Core::Ref;
using Math::Vector3;

Ref<SG::Mesh> tiles()
{
    SGBench::registerClassesOnce();
    static Ref<SG::Mesh> mesh = EdgeFixtures::load(EdgeFixtures::tiles(2500), 0x50, "tiles.lwo");
    return mesh;
}

Ref<SG::SplineOutline> outlineOf(const Ref<SG::Mesh>& mesh, float factor)
{
    Ref<SG::SplineOutline> outline(new SG::SplineOutline);
    outline->setMesh(mesh);
    outline->setMorphFactor(factor);
    outline->setOrigin({20, 40, 30});
    return outline;
}

void BM_OutlineUpdate(benchmark::State& state)
{
    const Ref<SG::SplineOutline> outline = outlineOf(tiles(), 1);
    outline->update(0);
    const size_t before = Bench::allocationCount();
    for (auto _ : state) {
        outline->update(0);
        benchmark::DoNotOptimize(outline->getLinePoints().data());
    }
    state.counters["allocs/frame"] = double(Bench::allocationCount() - before) / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()) * outline->getVisibleEdgeCount());
}

void BM_OutlineUpdateFloor(benchmark::State& state)
{
    const Ref<SG::SplineOutline> outline = outlineOf(tiles(), 1);
    const Ref<SG::Mesh> mesh = outline->getMesh();
    std::vector<Vector3> ends; // Pa, Pb per edge
    for (uint32_t index : outline->getEdgeVertexIndices())
        ends.push_back(mesh->getVertex(index).position);
    std::vector<Vector3> points(ends.size());
    const Vector3 origin = outline->getOrigin(), centre = mesh->getBounds().getCenter();
    const size_t count = ends.size() / 2;
    const float lastIndex = float(count - 1);
    for (auto _ : state) {
        float farthestSquared = 0;
        Math::Matrix3 spin;
        for (size_t i = 0; i < count; ++i) {
            const float s = Math::clamp(1.0f - float(i) / lastIndex, 0.0f, 1.0f);
            Math::Matrix3::rotationYXZ(spin, (1 - s) * 6.2831855f, (1 - s) * 3.1415927f, 0);
            const Vector3 a = ends[2 * i] - origin;
            const Vector3 b = a + (ends[2 * i + 1] - ends[2 * i]) * spin;
            points[2 * i] = origin + a * s;
            points[2 * i + 1] = origin + b * s;
            const Vector3 da = points[2 * i] - centre, db = points[2 * i + 1] - centre;
            farthestSquared = std::max({farthestSquared, da.dot(da), db.dot(db)});
        }
        benchmark::DoNotOptimize(points.data());
        benchmark::DoNotOptimize(farthestSquared);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
}

void BM_OutlineSelection(benchmark::State& state)
{
    SGBench::registerClassesOnce();
    static const Ref<SG::Mesh> grid = EdgeFixtures::load(LwoFixtures::grid(250, 200), 0x50, "grid.lwo");
    const Ref<SG::SplineOutline> outline = outlineOf(grid, 2);
    const size_t before = Bench::allocationCount();
    for (auto _ : state) {
        outline->computeEdges();
        benchmark::DoNotOptimize(outline->getEdgeVertexIndices().data());
    }
    const size_t allocations = Bench::allocationCount() - before; // before the counters allocate
    state.counters["allocs/selection"] = double(allocations) / double(state.iterations());
    state.counters["faces"] = double(grid->getFaceCount());
    state.counters["selected"] = double(outline->getEdgeVertexIndices().size() / 2);
}

// Frames of an angle that wanders by half a degree each frame around 60.
void BM_OutlineSmallAngleSteps(benchmark::State& state)
{
    const Ref<SG::SplineOutline> outline = outlineOf(tiles(), 1);
    const uint32_t selections = outline->getSelectionCount();
    const size_t before = Bench::allocationCount();
    int frame = 0;
    for (auto _ : state) {
        outline->update(0);
        outline->setEdgeAngle(60 + 0.5f * float(frame++ % 2));
        benchmark::DoNotOptimize(outline->getLinePoints().data());
    }
    const size_t allocations = Bench::allocationCount() - before; // before the counters allocate
    state.counters["allocs/frame"] = double(allocations) / double(state.iterations());
    state.counters["selections/frame"] = double(outline->getSelectionCount() - selections) / double(state.iterations());
}

} // namespace

BENCHMARK(BM_OutlineUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OutlineUpdateFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OutlineSelection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlineSmallAngleSteps)->Unit(benchmark::kMicrosecond);

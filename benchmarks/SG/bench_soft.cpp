// The soft mesh on a 100 x 100-vertex LWO2 grid (10,000 vertices, 29,601 edges) whose node
// circles. Step: integrate + satisfyConstraints beside a floor doing the same arithmetic
// (Verlet with the pinned test, one constraint pass with the pinned tests and the
// coincident-ends guard) on flat arrays of positions, points and constraints. PostUpdate:
// the whole frame's step with bounds and normals, reported against a 60 Hz frame.
#include "SG/support/EdgeFixtures.h"
#include "SG/support/FrameRenderer.h"
#include "SG/support/LwoFixtures.h"
#include "AllocationCounter.h"

#include "Core/stream/ClassRegistry.h"
#include "Math/MathRegistration.h"
#include "SG/SGRegistration.h"
#include "SG/geometry/SoftMesh.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using Core::Ref;
using Math::Vector3;

constexpr float kFrameTime = 1.0f / 60;

SGFixtures::FrameRenderer& frameRenderer()
{
    // Built on the first call and kept until the program ends, so the benchmarks here share one
    // renderer.
    static SGFixtures::FrameRenderer renderer(kFrameTime);
    return renderer;
}

// A soft grid that has already swung for a few frames.
Ref<SG::SoftMesh> swingingGrid()
{
    static bool registered = false;
    // The benchmark library may enter a function several times while it settles on an iteration
    // count, so the flag keeps registration to once per process.
    if (!registered) {
        Core::ClassRegistry::instance().registerCoreClasses();
        Math::registerClasses();
        SG::registerClasses();
        registered = true;
    }
    // Called for its side effect: the renderer then exists before the first postUpdate.
    frameRenderer();
    Ref<SG::SoftMesh> soft(new SG::SoftMesh);
    // 99 x 99 cells give 100 x 100 vertices; 2 x 99 x 100 edges along rows and columns plus 99 x
    // 99 diagonals make 29,601.
    soft->setMesh(EdgeFixtures::load(LwoFixtures::grid(99, 99), 0x50, "grid.lwo"));
    for (int frame = 0; frame < 10; ++frame) {
        soft->setPosition({std::cos(0.1f * float(frame)) * 5, std::sin(0.1f * float(frame)) * 5, 0});
        soft->postUpdate(0);
    }
    return soft;
}

void BM_SoftStep(benchmark::State& state)
{
    const Ref<SG::SoftMesh> soft = swingingGrid();
    const size_t before = Bench::allocationCount();
    for (auto _ : state) {
        // Integration comes first, so that the constraints correct the positions it has just
        // moved.
        soft->integrate(kFrameTime);
        soft->satisfyConstraints();
        benchmark::DoNotOptimize(soft->getMesh()->getVertices().data());
    }
    const size_t allocations = Bench::allocationCount() - before; // before the counters allocate
    state.counters["allocs/step"] = double(allocations) / double(state.iterations());
    state.counters["vertices"] = double(soft->getPoints().size());
    state.counters["edges"] = double(soft->getConstraints().size());
}

void BM_SoftStepFloor(benchmark::State& state)
{
    const Ref<SG::SoftMesh> soft = swingingGrid();
    std::vector<Vector3> x, previous, acceleration;
    // Bytes, because std::vector<bool> packs its bits and would add masking to every pinned test.
    std::vector<uint8_t> pinned;
    for (size_t i = 0; i < soft->getPoints().size(); ++i) {
        x.push_back(soft->getMesh()->getVertex(uint32_t(i)).position);
        previous.push_back(soft->getPoints()[i].previousPosition);
        acceleration.push_back(soft->getPoints()[i].acceleration);
        pinned.push_back(soft->getPoints()[i].pinned);
    }
    std::vector<int32_t> a, b;
    std::vector<float> rest;
    for (const SG::SoftConstraint& c : soft->getConstraints()) {
        // The order of the constraints is kept: each one reads positions that earlier ones have
        // already moved, so another order would give another result.
        a.push_back(c.a);
        b.push_back(c.b);
        rest.push_back(c.restLengthSquared);
    }
    const float h = kFrameTime * kFrameTime;
    for (auto _ : state) {
        for (size_t i = 0; i < x.size(); ++i) {
            if (pinned[i])
                continue;
            // Velocity is not stored but implied by x - previous, so previous has to take the old
            // x before x is overwritten.
            const Vector3 next = x[i] + (x[i] - previous[i]) + acceleration[i] * h;
            previous[i] = x[i];
            x[i] = next;
        }
        for (size_t k = 0; k < a.size(); ++k) {
            Vector3 d = x[size_t(b[k])] - x[size_t(a[k])];
            const float sum = d.dot(d) + rest[k];
            // The sum is zero when the ends coincide and the rest length is zero too; 0 / 0 would
            // then put NaN into both points and spread through their other edges.
            if (sum == 0)
                continue;
            // This approximates the length correction without a square root. For rest 1 and a gap
            // of 1.2 the factor is 1 / 2.44 - 0.5 = -0.09, so d becomes about -0.108 and two free
            // ends each move 0.054 closer, leaving 1.092. At rest length the factor is 0.
            d *= rest[k] / sum - 0.5f;
            // A pinned end stays put and the free end still moves just its own half, so such an
            // edge closes half as far per pass.
            if (!pinned[size_t(a[k])])
                x[size_t(a[k])] -= d * 0.5f;
            if (!pinned[size_t(b[k])])
                x[size_t(b[k])] += d * 0.5f;
        }
        benchmark::DoNotOptimize(x.data());
    }
}

void BM_SoftPostUpdate(benchmark::State& state)
{
    const Ref<SG::SoftMesh> soft = swingingGrid();
    const size_t before = Bench::allocationCount();
    // Carries on the circle where swingingGrid left it after frames 0 to 9, so the node makes no
    // sudden jump.
    int frame = 10;
    for (auto _ : state) {
        soft->setPosition({std::cos(0.1f * float(frame)) * 5, std::sin(0.1f * float(frame)) * 5, 0});
        // The angle climbs from 0 to 1.2 in steps of 0.2 and drops back to 0, so the rotation
        // differs from one frame to the next.
        soft->setRotation({0.2f * float(frame % 7), 0, 0});
        soft->postUpdate(0);
        ++frame;
        benchmark::DoNotOptimize(soft->getMesh()->getVertices().data());
    }
    const size_t allocations = Bench::allocationCount() - before; // before the counters allocate
    state.counters["allocs/frame"] = double(allocations) / double(state.iterations());
}

} // namespace

BENCHMARK(BM_SoftStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SoftStepFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SoftPostUpdate)->Unit(benchmark::kMicrosecond);

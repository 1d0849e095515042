// One frame's update of the 1,000-node scene tree of UpdateScene beside its flat floor.
// Counts heap allocations per frame through a replaced operator new.
#include "AllocationCounter.h"
#include "UpdateScene.h"

#include <benchmark/benchmark.h>

namespace {

void BM_UpdateTree(benchmark::State& state)
{
    const UpdateScene::Scene scene = UpdateScene::makeScene();
    float t = 0;
    scene.nodes[0]->updateTree(t);
    size_t frames = 0;
    const size_t before = Bench::allocationCount();
    for (auto _ : state) {
        scene.nodes[0]->updateTree(t);
        t += 1.0f / 60;
        ++frames;
    }
    state.counters["allocs/frame"] = double(Bench::allocationCount() - before) / double(frames);
    benchmark::DoNotOptimize(scene.nodes.back()->getWorldMatrix());
}

void BM_FlatFloor(benchmark::State& state)
{
    const UpdateScene::Scene scene = UpdateScene::makeScene();
    UpdateScene::FlatFloor floor(scene);
    float t = 0;
    for (auto _ : state) {
        floor.update(t);
        t += 1.0f / 60;
        benchmark::DoNotOptimize(floor.world(UpdateScene::kNodes - 1));
    }
}

BENCHMARK(BM_UpdateTree)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlatFloor)->Unit(benchmark::kMicrosecond);

} // namespace

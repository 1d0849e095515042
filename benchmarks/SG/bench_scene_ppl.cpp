// One frame (update, then render through a camera collector) of the lit 1,000-node tree of
// LitTree, drawn by the per-pixel-lit scene with the show's programs and, in the same run,
// by the plain scene: with 1 light and with 4; and the per-pixel-lit scene with 300 more
// lights below the root, one pass each. Heap allocations per frame are counted after a
// first frame.
#include "AllocationCounter.h"
#include "LitTree.h"
#include "Rend/BenchWindow.h"
#include "SG/support/PPLPrograms.h"

#include "SG/scene/CameraCollector.h"
#include "SG/scene/ScenePPL.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

namespace {

constexpr float kFrameStepSec = 1.0f / 60;

template <class SceneT>
void sceneFrame(benchmark::State& state, int extraLights = 0)
{
    Rend::Renderer& renderer = BenchWindow::app();
    SGFixtures::PPLPrograms programs(renderer);
    const UpdateScene::Scene tree = UpdateScene::makeScene();
    const Core::Ref<SG::PerspectiveCamera> camera = LitTree::light(tree, int(state.range(0)));
    for (int i = 0; i < extraLights; ++i)
        tree.nodes[0]->addChild(Core::Ref<SG::Node>(new SG::PointLight));
    Core::Ref<SG::Scene> scene(new SceneT);
    scene->setRoot(tree.nodes[0]);
    scene->addCameraKey(0, camera);

    float t = 0;
    const auto frame = [&] {
        renderer.resetStatistics(); // a frame of its own: the draw tally starts again
        scene->update(t);
        SG::CameraCollector collector(camera->getWorldPosition());
        scene->render(&collector, &renderer, false);
    };
    frame(); // the first frame sizes the lists and the light slots
    const size_t before = Bench::allocationCount();
    for (auto _ : state) {
        t += kFrameStepSec;
        frame();
    }
    glFinish();
    state.counters["allocs/frame"] = double(Bench::allocationCount() - before) / double(state.iterations());
}

void BM_SceneFrame(benchmark::State& state)
{
    sceneFrame<SG::Scene>(state);
}

void BM_ScenePPLFrame(benchmark::State& state)
{
    sceneFrame<SG::ScenePPL>(state);
}

void BM_ScenePPLFrameHundredsOfLights(benchmark::State& state)
{
    sceneFrame<SG::ScenePPL>(state, 300);
}

BENCHMARK(BM_SceneFrame)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScenePPLFrame)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScenePPLFrameHundredsOfLights)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

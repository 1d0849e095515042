// One scene-effect frame (update, camera, collection, lights, sort, draw) over the
// 1,000-node tree of UpdateScene, with 100 drawable leaves that draw nothing and 8 point
// lights, beside the floor measured in the same run: UpdateScene's flat update plus a
// std::sort of the 100 leaves' depths. Heap allocations per frame are counted after a
// first frame.
#include "AllocationCounter.h"
#include "Rend/BenchWindow.h"
#include "LitTree.h"

#include "Core/variables/StringVariable.h"
#include "EFX/EFXRegistration.h"
#include "EFX/scene/SceneEffect.h"
#include "SG/camera/PerspectiveCamera.h"
#include "SG/light/PointLight.h"
#include "SG/scene/CameraCollector.h"
#include "SG/scene/SceneLibrary.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kLights = 8;
constexpr float kFrameStepSec = 1.0f / 60;

// The tree with its drawable leaves, lights and a camera that sees them all, as a scene
// "bench" of the library.
void addBenchScene(const UpdateScene::Scene& tree)
{
    const Core::Ref<SG::PerspectiveCamera> camera = LitTree::light(tree, kLights);
    Core::Ref<SG::Scene> scene(new SG::Scene);
    scene->setName("bench");
    scene->setRoot(tree.nodes[0]);
    scene->addCameraKey(0, camera);
    SG::SceneLibrary::instance().add(scene);
}

// How many nodes a frame collects (a check that the camera sees the leaves and lights).
int collectedCount(Rend::Renderer& renderer, SG::Scene& scene)
{
    scene.update(0);
    renderer.setCamera(dynamic_cast<SG::Camera*>(scene.getCameraAt(0).get()));
    SG::CameraCollector collector(scene.getCameraAt(0)->getWorldPosition());
    collector.setRoot(scene.getRoot());
    SG::Collector::NodeList list;
    collector.collect(list);
    renderer.setCamera(nullptr);
    return int(list.size());
}

void BM_SceneEffectFrame(benchmark::State& state)
{
    Rend::Renderer& renderer = BenchWindow::app();
    const UpdateScene::Scene tree = UpdateScene::makeScene();
    EFX::registerClasses();
    addBenchScene(tree);
    state.counters["collected"] = collectedCount(renderer, *SG::SceneLibrary::instance().find("bench"));
    Core::Ref<EFX::SceneEffect> effect(new EFX::SceneEffect);
    Core::refCast<Core::StringVariable>(effect->findVariable("Scene"))->setValue("bench");
    effect->init();
    float t = 0;
    effect->render(&renderer, t); // the first frame sizes the lists and the light slots
    const size_t before = Bench::allocationCount();
    for (auto _ : state) {
        t += kFrameStepSec;
        renderer.resetStatistics(); // a frame of its own: the draw tally starts again
        effect->render(&renderer, t);
    }
    glFinish();
    state.counters["allocs/frame"] =
        double(Bench::allocationCount() - before) / double(state.iterations());
    effect = nullptr;
    SG::SceneLibrary::destroyInstance();
}

void BM_UpdateAndSortFloor(benchmark::State& state)
{
    const UpdateScene::Scene tree = UpdateScene::makeScene();
    UpdateScene::FlatFloor floor(tree);
    const std::vector<int> leaves = LitTree::drawableLeaves();
    const Math::Vector3 eye(2, 6, 40);
    std::vector<float> depths(leaves.size());
    float t = 0;
    for (auto _ : state) {
        t += kFrameStepSec;
        floor.update(t);
        for (size_t k = 0; k < leaves.size(); ++k) {
            const Math::Matrix4& m = floor.world(leaves[k]);
            depths[k] = eye.distance({m.get(0, 3), m.get(1, 3), m.get(2, 3)});
        }
        std::sort(depths.begin(), depths.end());
        benchmark::DoNotOptimize(depths.data());
    }
}

BENCHMARK(BM_SceneEffectFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateAndSortFloor)->Unit(benchmark::kMicrosecond);

} // namespace

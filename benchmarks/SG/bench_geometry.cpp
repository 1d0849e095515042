// The geometry nodes drawn in a real window. An array of 16 x 16 x 4 = 1,024 cube copies
// beside the floor measured in the same run: a plain loop of 1,024 pushMatrix / drawMesh /
// popMatrix over the same offsets. And one scene frame (update, collection, sort, draw) of
// 1,000 blended billboards, timed per billboard. The cubes and sprites are far and small,
// so the measure is the submission, not the rasteriser. Heap allocations per frame are
// counted after a first frame.
#include "AllocationCounter.h"
#include "Rend/BenchWindow.h"
#include "SG/support/GeometryFixtures.h"

#include "Math/Matrix4.h"
#include "SG/camera/PerspectiveCamera.h"
#include "SG/core/Group.h"
#include "SG/scene/CameraCollector.h"
#include "SG/scene/Scene.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

namespace {

constexpr int kX = 16, kY = 16, kZ = 4;
constexpr int kBillboards = 1000;

// Everything drawn lands in a few pixels: a view 2,000 units across.
void farView()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1000, 1000, -1000, 1000, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

const Core::Ref<SG::Mesh>& benchCube()
{
    BenchWindow::app(); // first, so that the window outlives the cube's GL buffers
    static const Core::Ref<SG::Mesh> cube = GeometryFixtures::cube("cube", 0.25f);
    return cube;
}

template <class Frame>
void measure(benchmark::State& state, Frame frame)
{
    Rend::Renderer& renderer = BenchWindow::app();
    farView();
    frame(renderer); // buffers are made on the first draw
    glFinish();
    const size_t before = Bench::allocationCount();
    for (auto _ : state) {
        renderer.resetStatistics(); // a frame of its own: the draw tally starts again
        frame(renderer);
        glFinish();
    }
    state.counters["allocs/frame"] = double(Bench::allocationCount() - before) / double(state.iterations());
}

void BM_ArrayOf1024Cubes(benchmark::State& state)
{
    const Core::Ref<SG::Array> array = GeometryFixtures::array("grid", benchCube(), kX, kY, kZ, {1, 1, 1});
    measure(state, [&](Rend::Renderer& renderer) { array->draw(&renderer); });
    state.counters["copies"] = kX * kY * kZ;
}

void BM_PlainLoopOf1024Cubes(benchmark::State& state)
{
    SG::Mesh* mesh = benchCube().get();
    measure(state, [&](Rend::Renderer& renderer) {
        Math::Matrix4 cell;
        for (int z = 0; z < kZ; ++z)
            for (int y = 0; y < kY; ++y)
                for (int x = 0; x < kX; ++x) {
                    renderer.pushMatrix(Math::Matrix4::translation(cell, float(x - kX / 2), float(y - kY / 2),
                                                                   float(z - kZ / 2)));
                    renderer.drawMesh(mesh);
                    renderer.popMatrix();
                }
    });
    state.counters["copies"] = kX * kY * kZ;
}

// 1,000 additive sprites on a 40 x 25 wall in front of a perspective camera.
Core::Ref<SG::Scene> billboardScene()
{
    Core::Ref<SG::Scene> scene(new SG::Scene);
    Core::Ref<SG::Group> root(new SG::Group);
    scene->setRoot(root);
    const Core::Ref<Rend::Shader> glow = GeometryFixtures::shader("glow", true);
    for (int i = 0; i < kBillboards; ++i) {
        const Core::Ref<SG::Billboard> sprite = GeometryFixtures::billboard("sprite", 2, {0.2f, 0.2f}, glow);
        sprite->setPosition({float(i % 40) - 20, float(i / 40) - 12, float(i % 7)});
        root->addChild(sprite);
    }
    Core::Ref<SG::PerspectiveCamera> camera(new SG::PerspectiveCamera);
    camera->setPosition({0, 0, 400});
    camera->setRange(1, 1000);
    root->addChild(camera);
    scene->addCameraKey(0, camera);
    return scene;
}

void BM_SceneOf1000Billboards(benchmark::State& state)
{
    const Core::Ref<SG::Scene> scene = billboardScene();
    SG::CameraCollector collector({0, 0, 400});
    measure(state, [&](Rend::Renderer& renderer) {
        renderer.resetStatistics();
        scene->update(0);
        scene->render(&collector, &renderer, false);
    });
    state.counters["billboards"] = BenchWindow::app().getStatistics().billboards;
    state.counters["per billboard"] = benchmark::Counter(
        kBillboards, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_ArrayOf1024Cubes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLoopOf1024Cubes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneOf1000Billboards)->Unit(benchmark::kMicrosecond);

// The renderer's frame tally and the cut it makes, in a 1024 x 768 window: what asking
// admitDraw costs a draw (the screen bounds of a mesh's sphere under the GL matrices), an
// array of 148,716 cubes around the camera, each filling the view (drawn until the fill
// budget cuts the frame), and full-view quads drawn until the cut. Each frame must take
// well under 2 s on llvmpipe on one thread in Release. Every frame starts a new tally, as
// the player's does.
#include "EFX/EffectBenchWindow.h"
#include "SG/support/GeometryFixtures.h"

#include "Core/budget/FrameBudget.h"
#include "SG/camera/PerspectiveCamera.h"
#include "SG/core/Group.h"
#include "SG/geometry/Array.h"
#include "SG/geometry/Billboard.h"
#include "SG/scene/CameraCollector.h"
#include "SG/scene/Scene.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using Core::Ref;

EffectBenchWindow& window()
{
    static std::unique_ptr<EffectBenchWindow> shared(new EffectBenchWindow(1024, 768));
    return *shared;
}

// A scene of `content` seen from the origin down -Z.
struct ViewedScene {
    Ref<SG::Scene> scene;
    Ref<SG::PerspectiveCamera> camera;
};

ViewedScene sceneOf(const Ref<SG::Node>& content)
{
    ViewedScene made;
    Ref<SG::Group> root(new SG::Group);
    root->setName("root");
    root->addChild(content);
    made.camera = Ref<SG::PerspectiveCamera>(new SG::PerspectiveCamera);
    made.camera->setName("eye");
    made.camera->setRange(0.1f, 1000);
    root->addChild(made.camera);
    made.scene = Ref<SG::Scene>(new SG::Scene);
    made.scene->setName("tally");
    made.scene->setRoot(root);
    made.scene->addCameraKey(0, made.camera);
    root->resolveTree(Ref<Core::Node>(root.get()));
    return made;
}

// Frames of the scene, each a new tally; the counters give the last frame's tally.
void measure(benchmark::State& state, const ViewedScene& made)
{
    Rend::Renderer& renderer = window();
    const auto frame = [&] {
        renderer.resetStatistics();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        made.scene->update(0);
        SG::CameraCollector collector(made.camera->getWorldPosition());
        made.scene->render(&collector, &renderer, false);
        glFinish();
    };
    frame(); // buffers and llvmpipe's drawing code are made on the first frame
    for (auto _ : state)
        frame();
    const Rend::Renderer::FrameTally& tally = renderer.getFrameTally();
    state.counters["draws"] = tally.draws;
    state.counters["triangles"] = tally.triangles;
    state.counters["fill"] = tally.fill;
    state.counters["cut"] = renderer.isFrameCut() ? 1 : 0;
}

// admitDraw and the screen bounds of a mesh's sphere, per draw. The tally starts again
// before it could cut, so every call takes the whole path.
void BM_TallyPerDraw(benchmark::State& state)
{
    Rend::Renderer& renderer = window();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.1, 0.1, -0.075, 0.075, 0.1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -50);
    renderer.resetStatistics();
    int64_t drawn = 0;
    for (auto _ : state) {
        const double fill = Rend::Renderer::screenFill(Math::Vector3(0.5f, 0.25f, 0), 1);
        benchmark::DoNotOptimize(renderer.admitDraw(12, fill));
        if (++drawn % 100000 == 0)
            renderer.resetStatistics();
    }
    renderer.resetStatistics();
    glLoadIdentity();
}

// 54 x 54 x 51 = 148,716 cubes of side 200 one unit apart, the camera among them.
void BM_CubeArrayAroundTheCamera(benchmark::State& state)
{
    window();
    const Ref<SG::Mesh> cube = GeometryFixtures::cube("big cube", 100);
    measure(state, sceneOf(GeometryFixtures::array("cubes", cube, 54, 54, 51, {1, 1, 1})));
}

// Full-view camera-facing quads, more than the fill budget lets through: drawn until the cut.
void BM_FrameCutAtTheFillBudget(benchmark::State& state)
{
    window();
    Ref<SG::Group> group(new SG::Group);
    group->setName("boards");
    const int count = int(2 * Core::FrameBudget::fill());
    for (int i = 0; i < count; ++i) {
        Ref<SG::Billboard> board = GeometryFixtures::billboard("board " + std::to_string(i), 0, {50, 50});
        board->setPosition({0, 0, -10 - 0.01f * float(i)});
        group->addChild(board);
    }
    measure(state, sceneOf(group));
}

} // namespace

BENCHMARK(BM_TallyPerDraw);
BENCHMARK(BM_CubeArrayAroundTheCamera)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FrameCutAtTheFillBudget)->Unit(benchmark::kMillisecond)->Iterations(2);

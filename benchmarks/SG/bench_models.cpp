// One scene frame (update, then render through a camera collector) of 100 models sharing
// one closed 10,000-triangle sphere, lit by a directional light: the mesh drawn from buffer
// objects, and from client arrays (the deformable path, whose models also take the mesh's
// bounds again after each update). Heap allocations per frame are counted after a first
// frame.
#include "AllocationCounter.h"
#include "Rend/BenchWindow.h"
#include "SG/support/SphereMesh.h"

#include "SG/camera/PerspectiveCamera.h"
#include "SG/core/Group.h"
#include "SG/light/DirectionalLight.h"
#include "SG/mesh/Model.h"
#include "SG/scene/CameraCollector.h"
#include "SG/scene/Scene.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

namespace {

constexpr int kSide = 10;           // 10 x 10 models
constexpr float kSpacing = 2.5f;    // between the spheres' centres; radius 1
constexpr float kFrameStepSec = 1.0f / 60;

// The models in a square in the XY plane, a light from the front, and a camera on +Z that
// sees them all.
Core::Ref<SG::Scene> makeScene(const Core::Ref<SG::Mesh>& mesh, Core::Ref<SG::PerspectiveCamera>& camera)
{
    Core::Ref<SG::Group> root(new SG::Group);
    const float middle = (kSide - 1) * kSpacing / 2;
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i) {
            Core::Ref<SG::Model> model(new SG::Model);
            model->setMesh(mesh);
            model->setPosition({i * kSpacing - middle, j * kSpacing - middle, 0});
            root->addChild(model);
        }
    Core::Ref<SG::DirectionalLight> light(new SG::DirectionalLight);
    light->setRotation({0.4f, -0.3f, 0});
    root->addChild(light);
    camera = Core::Ref<SG::PerspectiveCamera>(new SG::PerspectiveCamera);
    camera->setPosition({0, 0, 2.2f * middle + 4});
    camera->setFieldOfView(60);
    camera->setRange(1, 100);
    root->addChild(camera);
    Core::Ref<SG::Scene> scene(new SG::Scene);
    scene->setRoot(root);
    scene->addCameraKey(0, camera);
    return scene;
}

void modelsFrame(benchmark::State& state, bool clientArrays)
{
    Rend::Renderer& renderer = BenchWindow::app();
    const Core::Ref<SG::Mesh> mesh = SGTest::makeSphere(50, 101, 1); // 10,000 triangles
    if (clientArrays)
        mesh->useClientArrays();
    Core::Ref<SG::PerspectiveCamera> camera;
    const Core::Ref<SG::Scene> scene = makeScene(mesh, camera);

    float t = 0;
    const auto frame = [&] {
        renderer.resetStatistics(); // a frame of its own: the draw tally starts again
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        scene->update(t);
        SG::CameraCollector collector(camera->getWorldPosition());
        scene->render(&collector, &renderer, false);
        glFinish(); // the frame's drawing is part of its time
    };
    renderer.resetStatistics();
    frame(); // the first frame sizes the lists, the light slots and the buffers
    state.counters["triangles"] = double(renderer.getStatistics().primitives);
    for (int i = 0; i < 4; ++i)
        frame(); // llvmpipe compiles its drawing code over the first frames
    const size_t before = Bench::allocationCount();
    for (auto _ : state) {
        t += kFrameStepSec;
        frame();
    }
    state.counters["allocs/frame"] = double(Bench::allocationCount() - before) / double(state.iterations());
}

void BM_HundredModelsFromBuffers(benchmark::State& state)
{
    modelsFrame(state, false);
}

void BM_HundredModelsFromClientArrays(benchmark::State& state)
{
    modelsFrame(state, true);
}

BENCHMARK(BM_HundredModelsFromBuffers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HundredModelsFromClientArrays)->Unit(benchmark::kMillisecond);

} // namespace

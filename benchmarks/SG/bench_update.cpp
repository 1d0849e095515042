// One frame's update of the 1,000-node scene tree of UpdateScene beside its flat floor;
// then the same with 100 point lights under light controllers and 100 drawable
// controllers added, beside the floor grown by the same evaluations and matrix products.
// Counts heap allocations per frame through a replaced operator new.
#include "AllocationCounter.h"
#include "UpdateScene.h"

#include "Core/variables/IntegerVariable.h"
#include "SG/core/DrawableController.h"
#include "SG/light/LightController.h"
#include "SG/light/PointLight.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// The update before the loop keeps first-time work out of both the time and the count. Time then
// moves on by a sixtieth of a second a frame, so the controllers evaluate their curves at new
// times.
void BM_UpdateTree(benchmark::State& state)
{
    const UpdateScene::Scene scene = UpdateScene::makeScene();
    float t = 0;
    scene.nodes[0]->updateTree(t);
    size_t frames = 0;
    // The counter covers the whole process, so only the difference from here on is used; building
    // the scene is left out.
    const size_t before = Bench::allocationCount();
    for (auto _ : state) {
        scene.nodes[0]->updateTree(t);
        t += 1.0f / 60;
        ++frames;
    }
    state.counters["allocs/frame"] = double(Bench::allocationCount() - before) / double(frames);
    benchmark::DoNotOptimize(scene.nodes.back()->getWorldMatrix());
}

// Builds a scene of its own from the same makeScene call and steps time the same way, so both
// cases work on the same input.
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

// Bounded by the node indices used below: k * 9 + 5 reaches 896 for k = 99, inside the 1,000
// nodes. With that stride, 111 is the most that fits (110 * 9 + 5 = 995).
constexpr int kControlled = 100;

// The tree with 100 point lights whose light controllers pulse their diffuse colour, each
// below its own node, and 100 other nodes blinking by drawable controllers.
struct ControlledScene {
    UpdateScene::Scene tree = UpdateScene::makeScene();
    // Node indices and curves are kept beside the tree so that the floor can evaluate the very
    // curves the controllers were given, against the same parents.
    std::vector<int> lightParent, blinking;
    std::vector<Core::Ref<Math::Vector4Envelope>> diffuse;
    std::vector<Core::Ref<Math::Envelope>> blink;

    ControlledScene()
    {
        for (int k = 0; k < kControlled; ++k) {
            Core::Ref<Math::Vector4Envelope> colour(new Math::Vector4Envelope);
            const Core::Ref<Math::Vector3Envelope> wander = UpdateScene::wander(k);
            for (int c = 0; c < 3; ++c)
                colour->setComponent(c, wander->getComponent(c));
            // The wander curve has three components, so the fourth channel reuses the first. Each
            // light thus costs four curve evaluations.
            colour->setComponent(3, wander->getComponent(0));
            Core::Ref<SG::Controller> pulse(new SG::LightController);
            Core::refCast<Core::Vector4Variable>(pulse->findVariable("Diffuse"))->setEnvelope(colour);
            Core::Ref<SG::PointLight> light(new SG::PointLight);
            // The floor's benchmark repeats this offset in its translation matrix; change both
            // together.
            light->setPosition({0, 0.5f, 0});
            light->addController(pulse);
            // Lights go to nodes 3, 12, 21 and so on, blinkers to 5, 14, 23; the two differ by 2
            // modulo 9, so no node gets both.
            lightParent.push_back(k * 9 + 3);
            tree.nodes[lightParent.back()]->addChild(light);
            diffuse.push_back(colour);

            Core::Ref<Math::Envelope> steps(new Math::Envelope);
            // Eight stepped keys half a second apart alternate between 0 and 1. For k = 0 they run
            // 0, 1, 0, 1; for k = 1 they run 1, 0, 1, 0, so neighbouring blinkers are in opposite
            // phase.
            for (int key = 0; key < 8; ++key)
                steps->insertKey(Math::Envelope::makeSteppedKey(float((key + k) % 2), key * 0.5f));
            Core::Ref<SG::Controller> blinker(new SG::DrawableController);
            Core::refCast<Core::IntegerVariable>(blinker->findVariable("Drawable"))->setEnvelope(steps);
            blinking.push_back(k * 9 + 5);
            tree.nodes[blinking.back()]->addController(blinker);
            blink.push_back(steps);
        }
    }
};

void BM_UpdateTreeWithLightAndDrawableControllers(benchmark::State& state)
{
    // The const covers the references held, not the nodes behind them, which the update still
    // changes. The lights are children of tree nodes, so one call on the root reaches them too.
    const ControlledScene scene;
    float t = 0;
    scene.tree.nodes[0]->updateTree(t);
    size_t frames = 0;
    const size_t before = Bench::allocationCount();
    for (auto _ : state) {
        scene.tree.nodes[0]->updateTree(t);
        t += 1.0f / 60;
        ++frames;
    }
    state.counters["allocs/frame"] = double(Bench::allocationCount() - before) / double(frames);
    benchmark::DoNotOptimize(scene.tree.nodes.back()->getWorldMatrix());
}

// The floor plus, per light, its colour's evaluation and its local and world matrices, and
// per blinking node its curve's evaluation.
void BM_FlatFloorWithLightAndDrawableControllers(benchmark::State& state)
{
    const ControlledScene scene;
    UpdateScene::FlatFloor floor(scene.tree);
    std::vector<Math::Vector4> colours(kControlled);
    std::vector<Math::Matrix4> lightWorld(kControlled);
    // Chars and not bools, as a vector of bool is packed into bits and has no data() to hand to
    // DoNotOptimize.
    std::vector<char> shown(kControlled);
    float t = 0;
    for (auto _ : state) {
        // Has to come first: the light matrices below multiply by their parents' world matrices of
        // this frame.
        floor.update(t);
        for (int k = 0; k < kControlled; ++k) {
            colours[k] = scene.diffuse[k]->evaluate(t);
            Math::Matrix4 translate, pivot, unpivot, rotate, scale;
            Math::Matrix4::translation(translate, {0, 0.5f, 0});
            // The pivots, rotation and unit scale change nothing, and the product equals the
            // translation alone. They are computed so that the floor pays for a full local matrix
            // per light.
            Math::Matrix4::translation(pivot, {});
            Math::Matrix4::translation(unpivot, {});
            Math::Matrix4::rotationYXZ(rotate, 0, 0, 0);
            Math::Matrix4::scaling(scale, {1, 1, 1});
            lightWorld[k] = floor.world(scene.lightParent[k]) * (translate * pivot * rotate * scale * unpivot);
            // The curve's value is rounded down to a whole number and anything but 0 means shown:
            // 1 shows the node, 0 or 0.5 hides it.
            shown[k] = std::floor(scene.blink[k]->evaluate(t)) != 0;
        }
        t += 1.0f / 60;
        benchmark::DoNotOptimize(lightWorld.back());
        benchmark::DoNotOptimize(colours.data());
        benchmark::DoNotOptimize(shown.data());
    }
}

// Each tree case is followed by its floor, so the two times to compare stand next to each other in
// the output.
BENCHMARK(BM_UpdateTree)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlatFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateTreeWithLightAndDrawableControllers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlatFloorWithLightAndDrawableControllers)->Unit(benchmark::kMicrosecond);

} // namespace

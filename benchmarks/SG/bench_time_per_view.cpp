// Time per tallied view: the frame tally against the time the frame takes, for each kind of
// work it counts. Every case draws one frame in a 1024 x 768 window, each frame on a new
// tally, and reports `fill` (views of the window the tally counted), `triangles`, `views`
// (the fill plus the triangles' share of the triangle budget in views, what the frame cut
// counts), `cut` and `per_view` (the frame's time over its views). The tally is honest when
// per_view stays within one constant for every case: a kind whose views cost more than the
// others would let a frame at the budget run long. The hostile cases (work many times the budget)
// show the frame after its cut, which must stay well within 2 s.
//   PlainQuads:            full-view camera-facing quads, one layer each (the reference);
//   StackedQuads/<n>:      one model of n view-filling squares stacked in depth;
//   HeavyProgramModel/<k>: one model of a square whose shader binds a program that loops
//                          20,000 times a pixel: over the whole view (k = 0; cut where
//                          drawn), or as large as the fill budget lets it be drawn (k = 1;
//                          the slowest frame such a program can make);
//   TunnelsInto/<side>:    tunnels drawn into a side x side render target (into 64 x 64:
//                          their triangles, next to no pixels);
//   TinyTriangles/<n>:     one model of n squares too small to cover a pixel;
//   Clears/<side>:         colour, depth and stencil clears of a side x side target;
//   Copies/<side>:         copies of the window into a side x side mipmapped texture;
//   TargetLevels/<side>:   a mipmapped side x side target ended (its levels made) again and
//                          again.
// Run in Release under xvfb, LP_NUM_THREADS=0 (llvmpipe on one thread).
#include "EFX/EffectBenchWindow.h"
#include "SG/support/GeometryFixtures.h"

#include "Core/budget/FrameBudget.h"
#include "Core/stream/ClassRegistry.h"
#include "Core/variables/StringVariable.h"
#include "EFX/EFXRegistration.h"
#include "EFX/procedural/TunnelEffect.h"
#include "Img/Image2D.h"
#include "Img/PixelFormat.h"
#include "Math/MathRegistration.h"
#include "Rend/ProgramText.h"
#include "Rend/textures/InternalTexture.h"
#include "Rend/textures/TextureImage.h"
#include "Rend/textures/TextureLibrary.h"
#include "SG/camera/PerspectiveCamera.h"
#include "SG/core/Group.h"
#include "SG/geometry/Billboard.h"
#include "SG/mesh/Model.h"
#include "SG/scene/CameraCollector.h"
#include "SG/scene/Scene.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Core::Ref;

EffectBenchWindow& window()
{
    static std::unique_ptr<EffectBenchWindow> shared = [] {
        std::unique_ptr<EffectBenchWindow> made(new EffectBenchWindow(1024, 768));
        Core::ClassRegistry::instance().registerCoreClasses();
        Math::registerClasses();
        EFX::registerClasses();
        Ref<Img::Image2D> image(new Img::Image2D);
        image->create(256, 256, Img::RGBA);
        image->setName("picture");
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                image->setPixel(x, y, 0xff000000u | uint32_t((x ^ y) & 0xff) << 8 | uint32_t(x));
        Ref<Rend::TextureImage> texture(new Rend::TextureImage);
        texture->setImage(image);
        Rend::TextureLibrary::instance().addTexture(texture);
        return made;
    }();
    return *shared;
}

// Frames of `frame`, each on a new tally; the counters give the last one's.
void measure(benchmark::State& state, const std::function<void()>& frame)
{
    Rend::Renderer& renderer = window();
    const auto once = [&] {
        renderer.resetStatistics();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        frame();
        renderer.setRenderTarget("screen");
        glFinish();
    };
    once(); // buffers and llvmpipe's drawing code are made on the first frame
    for (auto _ : state)
        once();
    const Rend::Renderer::FrameTally& tally = renderer.getFrameTally();
    // The views the cut counts: the fill, and the triangles' share of the budget in views.
    const double views = tally.fill + tally.triangles * Core::FrameBudget::kFill / Core::FrameBudget::kTriangles;
    state.counters["fill"] = tally.fill;
    state.counters["triangles"] = tally.triangles;
    state.counters["views"] = views;
    state.counters["cut"] = renderer.isFrameCut() ? 1 : 0;
    state.counters["per_view"] =
        benchmark::Counter(views, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    renderer.resetStatistics();
}

// A scene of `content` seen from the origin down -Z.
std::function<void()> sceneFrame(const Ref<SG::Node>& content)
{
    Ref<SG::Group> root(new SG::Group);
    root->setName("root");
    root->addChild(content);
    Ref<SG::PerspectiveCamera> camera(new SG::PerspectiveCamera);
    camera->setName("eye");
    camera->setRange(0.1f, 1000);
    root->addChild(camera);
    Ref<SG::Scene> scene(new SG::Scene);
    scene->setName("tally");
    scene->setRoot(root);
    scene->addCameraKey(0, camera);
    root->resolveTree(Ref<Core::Node>(root.get()));
    return [scene, camera] {
        scene->update(0);
        SG::CameraCollector collector(camera->getWorldPosition());
        scene->render(&collector, &window(), false);
    };
}

// A scene of one model of `mesh`, 2 units in front of the eye.
std::function<void()> modelFrame(const char* name, const Ref<SG::Mesh>& mesh)
{
    Ref<SG::Model> model(new SG::Model);
    model->setName(name);
    model->setMesh(mesh);
    model->setPosition({0, 0, -2});
    return sceneFrame(model);
}

void BM_PlainQuads(benchmark::State& state)
{
    window();
    Ref<SG::Group> group(new SG::Group);
    group->setName("boards");
    for (int i = 0; i < 64; ++i) {
        Ref<SG::Billboard> board = GeometryFixtures::billboard("board " + std::to_string(i), 0, {50, 50});
        board->setPosition({0, 0, -10 - 0.01f * float(i)});
        group->addChild(board);
    }
    measure(state, sceneFrame(group));
}

void BM_StackedQuads(benchmark::State& state)
{
    window();
    const uint32_t count = uint32_t(state.range(0));
    measure(state, modelFrame("stack", GeometryFixtures::stackedQuads(count, 4, nullptr)));
}

void BM_HeavyProgramModel(benchmark::State& state)
{
    window();
    static const Ref<Rend::GLSLProgram> heavy =
        RendTest::programFromText("heavy", RendTest::foldingProgramText(20000, 1, {"Texture"}));
    const Ref<Rend::Shader> material = GeometryFixtures::programShader("heavy material", heavy);
    const auto sized = [&](float half) { return modelFrame("heavy", GeometryFixtures::stackedQuads(1, half, material)); };
    float half = 4; // the view and more
    if (state.range(0) == 1)
        // Smaller squares until one is drawn: a cut frame draws nothing, so only the last costs.
        for (; half > 0.01f; half *= 0.95f) {
            window().resetStatistics();
            sized(half)();
            if (!window().isFrameCut())
                break;
        }
    state.counters["weight"] = heavy->getWeight();
    measure(state, sized(half));
}

// The render target of that side, made once.
const std::string& target(int side, bool mipmap)
{
    static std::vector<std::string> made;
    const std::string name = "target " + std::to_string(side) + (mipmap ? " levels" : "");
    for (const std::string& known : made)
        if (known == name)
            return known;
    window().createRenderTarget(name, side, side, mipmap);
    made.push_back(name);
    return made.back();
}

void BM_TunnelsInto(benchmark::State& state)
{
    window();
    const std::string& into = target(int(state.range(0)), false);
    std::vector<Ref<EFX::TunnelEffect>> tunnels;
    for (int i = 0; i < 250; ++i) {
        Ref<EFX::TunnelEffect> tunnel(new EFX::TunnelEffect);
        Core::refCast<Core::StringVariable>(tunnel->findVariable("Texture"))->setValue("picture");
        tunnel->setTimeInterval(EFX::TimeInterval(0, 10));
        tunnel->init();
        tunnels.push_back(tunnel);
    }
    measure(state, [&] {
        window().setRenderTarget(into);
        for (const Ref<EFX::TunnelEffect>& tunnel : tunnels) {
            tunnel->update(1);
            tunnel->render(&window(), 1);
        }
    });
}

void BM_TinyTriangles(benchmark::State& state)
{
    window();
    measure(state, modelFrame("dust", GeometryFixtures::stackedQuads(uint32_t(state.range(0)), 0.001f, nullptr)));
}

void BM_Clears(benchmark::State& state)
{
    window();
    const std::string& into = target(int(state.range(0)), false);
    measure(state, [&] {
        window().setRenderTarget(into);
        for (int i = 0; i < 1000; ++i)
            window().clear(1 | 2 | 4);
    });
}

void BM_Copies(benchmark::State& state)
{
    window();
    const int side = int(state.range(0));
    Ref<Rend::InternalTexture> texture(new Rend::InternalTexture);
    texture->setName("copies");
    texture->setSize(side, side, Img::RGBA);
    texture->setFilter(5); // the driver makes the levels after every copy
    measure(state, [&] {
        for (int i = 0; i < 1000; ++i)
            texture->copySubImage(0, 0, 0, 0, side, side);
    });
}

void BM_TargetLevels(benchmark::State& state)
{
    window();
    const std::string& levelled = target(int(state.range(0)), true);
    measure(state, [&] {
        for (int i = 0; i < 1000; ++i) {
            window().setRenderTarget(levelled);
            window().setRenderTarget("screen");
        }
    });
}

} // namespace

BENCHMARK(BM_PlainQuads)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StackedQuads)->Arg(64)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HeavyProgramModel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TunnelsInto)->Arg(64)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TinyTriangles)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Clears)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Copies)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TargetLevels)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond)->Iterations(3);

// One frame at each limit of the frame budget that a track and the renderer's resources
// can reach, drawn for real in a 1024 x 768 window (llvmpipe under a virtual X server):
// scene effects whose scenes add up to the triangle budget and to the draw budget (also
// with scenes that draw nothing, so the effects' own set-ups make the draws), a shader at
// its state limit drawn the budget's number of times, render targets filling the memory
// budget each cleared, and text at its fill limit. Each iteration ends with glFinish, so
// the time includes the driver's drawing. The tracks are read back through the track
// resource first, so each is one the budget lets load.
#include "BenchFont.h"
#include "EffectBenchWindow.h"

#include "Core/budget/FrameBudget.h"
#include "Core/container/Resource.h"
#include "Core/stream/ClassRegistry.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/VectorVariable.h"
#include "EFX/EFXRegistration.h"
#include "EFX/TrackFixture.h" // from tests/
#include "EFX/image/TextEffect.h"
#include "EFX/track/TrackBudget.h"
#include "Math/MathRegistration.h"
#include "Rend/IndexBatch.h"
#include "Rend/fonts/Font.h"
#include "Rend/fonts/FontLibrary.h"
#include "Rend/programs/Shader.h"
#include "Rend/states/BlendState.h"
#include "Rend/states/CullState.h"
#include "Rend/states/FogState.h"
#include "Rend/states/MaterialState.h"
#include "Rend/states/ZBufferState.h"
#include "SG/camera/PerspectiveCamera.h"
#include "SG/core/Node.h"
#include "SG/scene/Scene.h"
#include "SG/scene/SceneLibrary.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1024, kHeight = 768;

// A scene node that draws `triangles` small triangles in one call and reports exactly that.
class TrianglesNode : public SG::Node {
public:
    explicit TrianglesNode(int triangles)
    {
        constexpr float kSide = 0.005f; // a few pixels
        vertices_.resize(size_t(triangles) * 9);
        for (int i = 0; i < triangles; ++i) {
            const float x = float(i % 200) * 0.01f - 1, y = float(i / 200 % 200) * 0.01f - 1;
            const float corners[9] = {x, y, 0, x + kSide, y, 0, x, y + kSide, 0};
            std::copy(corners, corners + 9, vertices_.begin() + std::ptrdiff_t(i) * 9);
        }
    }
    static inline double drawn = 0; // triangles drawn, to show the frame draws what it counts

    void draw(Rend::Renderer*) override
    {
        drawn += double(vertices_.size() / 9);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, vertices_.data());
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices_.size() / 3));
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    Core::FrameCost frameCost() const override
    {
        Core::FrameCost cost;
        cost.triangles = double(vertices_.size() / 9);
        cost.draws = 1;
        return cost;
    }

private:
    std::vector<float> vertices_;
};

// The scene "bench": `nodes` drawing nodes of `triangles` each under a root, all in view
// of its camera.
void addScene(int nodes, int triangles)
{
    Core::Ref<SG::Node> root(new SG::Node);
    for (int i = 0; i < nodes; ++i) {
        Core::Ref<SG::Node> node(new TrianglesNode(triangles));
        node->setDrawable(true);
        root->addChild(node);
    }
    Core::Ref<SG::PerspectiveCamera> camera(new SG::PerspectiveCamera);
    camera->setPosition({0, 0, 3});
    camera->setFieldOfView(60);
    camera->setRange(0.1f, 100);
    root->addChild(camera);
    Core::Ref<SG::Scene> scene(new SG::Scene);
    scene->setName("bench");
    scene->setRoot(root);
    scene->addCameraKey(0, camera);
    SG::SceneLibrary::instance().add(scene);
}

// A track of `effects` scene effects showing "bench" all at once, read back through the
// track resource (which checks its frame against the budget).
Core::Ref<EFX::Track> sceneTrack(int effects)
{
    Core::Ref<EFX::Track> track = TrackFixture::node<EFX::Track>("bench", 0, 10);
    for (int i = 0; i < effects; ++i) {
        auto effect = TrackFixture::node<EFX::SceneEffect>("scene", 0, 10);
        TrackFixture::parameter<Core::StringVariable>(*effect, "Scene")->setValue("bench");
        track->addChild(effect);
    }
    return TrackFixture::readTrack(TrackFixture::containerBytes(track));
}

void registerClasses()
{
    Core::ClassRegistry::instance().registerCoreClasses();
    Math::registerClasses();
    EFX::registerClasses();
}

void runTrackFrame(benchmark::State& state, int effects, int nodes, int triangles)
{
    EffectBenchWindow window(kWidth, kHeight);
    registerClasses();
    addScene(nodes, triangles);
    Core::Ref<EFX::Track> track = sceneTrack(effects);
    const Core::FrameCost worst = EFX::TrackBudget::worstFrame(*track);
    state.counters["triangles"] = worst.triangles;
    state.counters["draws"] = worst.draws;
    track->updateTree(1);
    track->renderTree(&window, 1); // first-use work
    glFinish();
    TrianglesNode::drawn = 0;
    for (auto _ : state) {
        window.resetStatistics(); // a frame of its own: the renderer's tally starts again
        track->updateTree(1);
        track->renderTree(&window, 1);
        glFinish();
    }
    state.counters["drawn"] = TrianglesNode::drawn / double(state.iterations());
    track = nullptr;
    SG::SceneLibrary::destroyInstance();
    Core::ClassRegistry::destroyInstance();
}

// 100 effects of a 40,000-triangle scene: the triangle budget.
void BM_SceneEffectsAtTheTriangleBudget(benchmark::State& state)
{
    const int effects = 100;
    runTrackFrame(state, effects, 1, int(Core::FrameBudget::kTriangles / effects));
}

// 200 effects of a scene of 999 one-triangle nodes: the draw budget with the effects' own.
void BM_SceneEffectsAtTheDrawBudget(benchmark::State& state)
{
    const int effects = 200;
    runTrackFrame(state, effects, int(Core::FrameBudget::kDraws / effects) - 1, 1);
}

// The draw budget in effects alone, each showing a scene that draws nothing.
void BM_SceneEffectsOfEmptyScenesAtTheDrawBudget(benchmark::State& state)
{
    runTrackFrame(state, int(Core::FrameBudget::kDraws), 0, 0);
}

// A shader of as many states as it may hold (blend, cull, fog, material and depth in turn),
// drawing one triangle as often as the draw budget allows.
void BM_ShaderAtItsStateLimitAtTheDrawBudget(benchmark::State& state)
{
    EffectBenchWindow window(kWidth, kHeight);
    Core::Ref<Rend::Shader> shader(new Rend::Shader("limit"));
    for (uint32_t i = 0; i < Rend::Shader::kMaxStates; ++i) {
        Core::Ref<Rend::State> kinds[] = {Core::Ref<Rend::State>(new Rend::BlendState),
                                          Core::Ref<Rend::State>(new Rend::CullState),
                                          Core::Ref<Rend::State>(new Rend::FogState),
                                          Core::Ref<Rend::State>(new Rend::MaterialState),
                                          Core::Ref<Rend::State>(new Rend::ZBufferState)};
        kinds[i % 5]->setEnabled(true);
        shader->addState(kinds[i % 5]);
    }
    const float triangle[] = {0, 0, 0, 0.01f, 0, 0, 0, 0.01f, 0};
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, triangle);
    Rend::IndexBatch batch(3);
    for (uint32_t i = 0; i < 3; ++i)
        batch.add(i);
    batch.setShader(shader);
    for (auto _ : state) {
        for (int i = 0; i < int(Core::FrameBudget::kDraws); ++i)
            batch.draw(window);
        glFinish();
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    state.counters["state applications"] = Core::FrameBudget::kDraws * Rend::Shader::kMaxStates * 2;
}

// Four 4096 x 4096 targets (the memory budget), each selected and cleared every frame.
void BM_RenderTargetsAtTheMemoryBudget(benchmark::State& state)
{
    EffectBenchWindow window(kWidth, kHeight);
    const char* names[] = {"a", "b", "c", "d"};
    for (const char* name : names)
        window.createRenderTarget(name, 4096, 4096, false);
    for (auto _ : state) {
        for (const char* name : names) {
            window.setRenderTarget(name);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        }
        window.setRenderTarget("screen");
        glFinish();
    }
}


// The fill the text limit lets through at worst: as many blended glyphs, each covering the
// whole window, as the limit counts viewports (what overlapping glyphs of a hostile font
// would draw).
void BM_TextAtItsFillLimit(benchmark::State& state)
{
    EffectBenchWindow window(kWidth, kHeight);
    Core::Ref<Rend::Font> font = loadSansFont();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 640, 480, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(-200, 900, 0);
    glScalef(60, 60, 1); // an "M" of 24 pixels covers the view
    for (auto _ : state) {
        font->begin();
        for (int i = 0; i < int(EFX::TextEffect::kMaxFillViews); ++i)
            font->print(0, 0, "M");
        font->end();
        glFinish();
    }
}

// A text effect of 100,000 lines of "M" turned and stretched across the view: the tally
// over all its characters, then the glyphs within the limit.
void BM_HostileTextEffect(benchmark::State& state)
{
    EffectBenchWindow window(kWidth, kHeight);
    Rend::FontLibrary::instance().addFont(loadSansFont());
    Core::Ref<EFX::TextEffect> effect(new EFX::TextEffect);
    TrackFixture::parameter<Core::StringVariable>(*effect, "Font")->setValue("sans");
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += "M\n";
    TrackFixture::parameter<Core::StringVariable>(*effect, "Text")->setValue(text);
    TrackFixture::parameter<Core::Vector2Variable>(*effect, "Scale")->setValue(Math::Vector2(1000, 0.1f));
    TrackFixture::parameter<Core::FloatVariable>(*effect, "Angle")->setValue(45.0f);
    effect->init();
    for (auto _ : state) {
        window.resetStatistics();
        effect->render(&window, 0);
        glFinish();
    }
    effect = nullptr;
    Rend::FontLibrary::destroyInstance();
}

BENCHMARK(BM_SceneEffectsAtTheTriangleBudget)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SceneEffectsAtTheDrawBudget)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SceneEffectsOfEmptyScenesAtTheDrawBudget)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ShaderAtItsStateLimitAtTheDrawBudget)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RenderTargetsAtTheMemoryBudget)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TextAtItsFillLimit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HostileTextEffect)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

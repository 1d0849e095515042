// A heavy GLSL program against a plain one, through the filter effect in a 1024 x 768 window
// (llvmpipe under Xvfb). Each program is weighed when it loads; each draw counts its fill
// times that weight. Cases:
//   HeavyFullView  the program that loops 20,000 times a pixel over the whole view: its
//                  frame is cut where drawn, so it costs next to nothing;
//   HeavyAtBudget  the same program over the largest rectangle whose weighted fill stays
//                  within the fill budget: the slowest frame it can make;
//   PlainFullView  a program that only reads its texture, over the whole view.
// Counters: "weight" (the program's), "views" (the frame's tallied fill), "cut" (1 when the
// frame was cut) and "msPerView" (time per tallied view: the figure a fill budget rests on).
// Every frame ends with glFinish.
#include "EffectBenchWindow.h"

#include "Core/budget/FrameBudget.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/variables/StringVariable.h"
#include "EFX/RGBAImage.h"
#include "EFX/post/FilterEffect.h"
#include "Rend/ProgramText.h"
#include "Rend/Renderer.h"
#include "Rend/textures/TextureImage.h"
#include "Rend/textures/TextureLibrary.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

struct Stage {
    EffectBenchWindow window{kWidth, kHeight};
    Core::Ref<Rend::GLSLProgram> heavy = RendTest::programFromText("heavy", RendTest::foldingProgramText(20000, 1, {"Texture0"}));
    Core::Ref<Rend::GLSLProgram> plain = RendTest::programFromText("plain", RendTest::foldingProgramText(0, 1, {"Texture0"}));

    Stage()
    {
        window.addProgram(heavy);
        window.addProgram(plain);
        Core::Ref<Rend::TextureImage> texture(new Rend::TextureImage);
        texture->setImage(EffectTesting::rgbaImage("picture", kWidth, kHeight, [](int x, int y) {
            const int v = (x ^ y) & 0xff;
            return EffectTesting::RGBA{uint8_t(v), uint8_t(255 - v), uint8_t(v / 2), 255};
        }));
        Rend::TextureLibrary::instance().addTexture(texture);
    }
};

Stage& stage()
{
    static std::unique_ptr<Stage> made = std::make_unique<Stage>();
    return *made;
}

// A filter through the named program over `views` of the virtual screen (1 is all of it).
void BM_Filter(benchmark::State& state, const char* programName, double views)
{
    Stage& s = stage();
    Core::Ref<EFX::FilterEffect> filter(new EFX::FilterEffect);
    Core::refCast<Core::StringVariable>(filter->findVariable("Texture"))->setValue("picture");
    Core::refCast<Core::StringVariable>(filter->findVariable("Filter"))->setValue(programName);
    const double side = std::sqrt(std::min(views, 1.0));
    Core::refCast<Core::IntegerVariable>(filter->findVariable("Rect. Width"))->setValue(std::max(1, int(640 * side)));
    Core::refCast<Core::IntegerVariable>(filter->findVariable("Rect. Height"))->setValue(std::max(1, int(480 * side)));
    filter->init();

    auto frame = [&] {
        s.window.resetStatistics(); // a frame of its own: the draw tally starts again
        filter->render(&s.window, 0);
        glFinish();
    };
    frame(); // untimed: texture upload, first use of the program
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        frame();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double perFrame = seconds / double(state.iterations());
    const double tallied = s.window.getFrameTally().fill;
    state.counters["weight"] = s.window.findProgram(programName)->getWeight();
    state.counters["views"] = tallied;
    state.counters["cut"] = s.window.isFrameCut() ? 1 : 0;
    state.counters["msPerView"] = tallied > 0 ? 1000 * perFrame / tallied : 0;
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("HeavyFullView", [](benchmark::State& state) { BM_Filter(state, "heavy", 1); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("HeavyAtBudget",
                                 [](benchmark::State& state) {
                                     // Just inside the budget: the fill counts the view times the weight.
                                     const double weight = stage().heavy->getWeight();
                                     BM_Filter(state, "heavy", 0.95 * Core::FrameBudget::fill() / weight);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("PlainFullView", [](benchmark::State& state) { BM_Filter(state, "plain", 1); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    return true;
}();

} // namespace

// One frame of as many track effects of one class as the frame budget lets through at once,
// each at the sizes its limits allow, drawn for real in a 1024 x 768 window (llvmpipe under
// a virtual X server). The count is the largest the budget passes for that class's cost;
// the track is read back through the track resource first, so it is one the budget lets
// load. Each iteration updates and renders the whole track and ends with glFinish.
// Rows named after the tracks that used to stall a frame: Diffusion (500 at resolution 256),
// Text (1,000 texts of 400 glyphs), RadialBlur and RadialBlurSmall (2,000 of radius 256, into
// the whole window and into a 64 x 64 texture).
#include "BenchFont.h"
#include "BenchTextures.h"
#include "EffectBenchWindow.h"

#include "Core/budget/FrameBudget.h"
#include "Core/container/Resource.h"
#include "Core/stream/ClassRegistry.h"
#include "Core/variables/EnumVariable.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/variables/StringVariable.h"
#include "EFX/EFXRegistration.h"
#include "EFX/EffectTestHelpers.h" // from tests/
#include "EFX/TrackFixture.h"      // from tests/
#include "EFX/track/TrackBudget.h"
#include "Math/MathRegistration.h"
#include "Rend/ProgramText.h" // from tests/
#include "Rend/fonts/Font.h"
#include "Rend/fonts/FontLibrary.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kMostEffects = 10000; // a row whose effects cost almost nothing stops here

using TrackFixture::parameter;

// The window, the pictures, targets, programs and font, made on first use and kept.
struct Stage {
    EffectBenchWindow window{kWidth, kHeight};

    Stage()
    {
        Core::ClassRegistry::instance().registerCoreClasses();
        Math::registerClasses();
        EFX::registerClasses();
        addBenchImage("picture", 256, 256); // also the bitmap explosion's largest: 65,536 particles
        addBenchImage("brush", 16, 16);
        addBenchTarget("target", kWidth, kHeight);
        addBenchTarget("small target", 64, 64);
        for (const char* file : {"blur.glsl", "glow.glsl", "displacement.glsl", "tonemapping.glsl", "pixelate.glsl",
                                 "posterize.glsl", "dither_average.glsl", "edges.glsl", "screenmix.glsl"})
            window.addProgram(RendTest::programFromText(file, RendTest::showProgramText(file)));
        Rend::FontLibrary::instance().addFont(loadSansFont());
    }
};

Stage& stage()
{
    static std::unique_ptr<Stage> made = std::make_unique<Stage>();
    return *made;
}

void setString(EFX::Node& e, const char* key, const std::string& value)
{
    parameter<Core::StringVariable>(e, key)->setValue(value);
}
void setInteger(EFX::Node& e, const char* key, int value)
{
    parameter<Core::IntegerVariable>(e, key)->setValue(value);
}
void setFloat(EFX::Node& e, const char* key, float value)
{
    parameter<Core::FloatVariable>(e, key)->setValue(value);
}

using Setup = std::function<void(EFX::Node&)>;

// How many of one cost fit in the budget at once.
int mostWithinBudget(const Core::FrameCost& one)
{
    double most = kMostEffects;
    const double parts[][2] = {{one.triangles, Core::FrameBudget::triangles()},
                               {one.draws, Core::FrameBudget::draws()},
                               {one.vertices, Core::FrameBudget::vertices()},
                               {one.updates, Core::FrameBudget::updates()},
                               {one.bytes, Core::FrameBudget::bytes()},
                               {one.fill, Core::FrameBudget::fill()}};
    for (const auto& part : parts)
        if (part[0] > 0)
            most = std::min(most, std::floor(part[1] / part[0]));
    return int(most);
}

Core::Ref<EFX::Node> makeEffect(const std::string& className, const Setup& setup)
{
    auto effect = Core::refCast<EFX::Node>(Core::ClassRegistry::instance().create(className));
    effect->setName(className);
    effect->setTimeInterval(EFX::TimeInterval(0, 10));
    setup(*effect);
    return effect;
}

void runEffects(benchmark::State& state, const std::string& className, const Setup& setup)
{
    Stage& s = stage();
    Core::Ref<EFX::Node> one = makeEffect(className, setup);
    one->init();
    EFX::Node::SharedCosts shared;
    // Effects whose plans are random differ in cost: a few fewer until the track loads.
    Core::Ref<EFX::Track> track;
    for (int count = mostWithinBudget(one->frameCost(shared)); !track && count > 0; count -= std::max(1, count / 50)) {
        Core::Ref<EFX::Track> made = TrackFixture::node<EFX::Track>("bench", 0, 10);
        for (int i = 0; i < count; ++i)
            made->addChild(makeEffect(className, setup));
        try {
            track = TrackFixture::readTrack(TrackFixture::containerBytes(made)); // the budget's check
        } catch (const std::runtime_error&) {
        }
    }
    if (!track) {
        state.SkipWithError("no track of these effects loads");
        return;
    }
    track->initTree();
    const double count = double(track->getChildren().size());
    const Core::FrameCost worst = EFX::TrackBudget::worstFrame(*track);
    state.counters["effects"] = count;
    state.counters["fill"] = worst.fill;
    state.counters["triangles"] = worst.triangles;
    state.counters["draws"] = worst.draws;
    const auto frame = [&] {
        s.window.resetStatistics(); // a frame of its own: the draw tally starts again
        track->updateTree(5);
        track->renderTree(&s.window, 5);
        glFinish();
    };
    frame(); // first-use work
    for (auto _ : state)
        frame();
    // Load-time counts pass triangles and fill each on its own; where they are drawn the
    // two share one bound, so a frame at the triangle budget may lose its last effects.
    state.counters["cut"] = s.window.isFrameCut() ? 1 : 0;
    state.counters["tally triangles"] = s.window.getFrameTally().triangles;
    track = nullptr;
}

struct Row {
    const char* name;
    const char* className;
    Setup setup;
};

const Row kRows[] = {
    {"Diffusion", "DiffusionEffect",
     [](EFX::Node& e) {
         setString(e, "Texture", "picture");
         setInteger(e, "Resolution", 256);
     }},
    {"Distort", "DistortEffect",
     [](EFX::Node& e) {
         setString(e, "Texture", "picture");
         setInteger(e, "Rows", 256);
         setInteger(e, "Cols", 256);
     }},
    {"Deformer", "DeformerEffect",
     [](EFX::Node& e) {
         setString(e, "Texture", "picture");
         setInteger(e, "Rows", 256);
         setInteger(e, "Cols", 256);
     }},
    {"Blocks", "BlocksEffect",
     [](EFX::Node& e) {
         setString(e, "Texture", "picture");
         setInteger(e, "Rows", 64);
         setInteger(e, "Cols", 64);
     }},
    {"Tunnel", "TunnelEffect",
     [](EFX::Node& e) {
         setString(e, "Texture", "picture");
         setInteger(e, "Rows", 256);
         setInteger(e, "Cols", 256);
     }},
    {"CreationRays", "CreationRaysEffect",
     [](EFX::Node& e) {
         setString(e, "Texture", "picture");
         setFloat(e, "Frequency", 100);
         setFloat(e, "Duration", 100);
     }},
    {"CreationQuads", "CreationQuadsEffect",
     [](EFX::Node& e) {
         setString(e, "Texture", "picture");
         setFloat(e, "Frequency", 100);
         setFloat(e, "Duration", 100);
     }},
    {"BitmapExplosion", "BitmapExplosionEffect",
     [](EFX::Node& e) {
         setString(e, "Texture", "picture");
         setString(e, "Particle", "brush");
     }},
    {"KnifeExplosion", "KnifeExplosionEffect",
     [](EFX::Node& e) {
         setString(e, "Texture", "picture");
         setInteger(e, "Knives", 64);
     }},
    {"SplineBrush", "SplineBrushEffect",
     [](EFX::Node& e) {
         setString(e, "Texture", "picture");
         setString(e, "Brush", "brush");
         setFloat(e, "Segments", 1000);
     }},
    {"Tentacle", "TentacleEffect",
     [](EFX::Node& e) {
         setString(e, "Texture", "picture");
         setInteger(e, "Num. Joints", 64);
         setInteger(e, "Num. Iterations", 1 << 20);
     }},
    {"Text", "TextEffect",
     [](EFX::Node& e) {
         setString(e, "Font", "sans");
         setString(e, "Text", std::string(400, 'M'));
     }},
    {"Image", "ImageEffect",
     [](EFX::Node& e) {
         setString(e, "Texture", "picture");
         setInteger(e, "Width", 640);
         setInteger(e, "Height", 480);
     }},
    {"Blend", "BlendEffect",
     [](EFX::Node& e) {
         setString(e, "Base", "picture");
         setString(e, "Decal", "picture");
         setString(e, "Blender", "screenmix.glsl");
     }},
    {"Dissolve", "DissolveEffect",
     [](EFX::Node& e) {
         setString(e, "Texture", "picture");
         setString(e, "Pattern", "picture");
         setFloat(e, "Dissolve", 1);
     }},
    {"Noise", "NoiseEffect", [](EFX::Node& e) { setString(e, "Noise", "brush"); }},
    {"CopyTexture", "CopyTextureEffect", [](EFX::Node& e) { setString(e, "Destination", "target"); }},
    {"RenderTarget", "RenderTargetEffect", [](EFX::Node&) {}},
    {"BoxBlur", "BoxBlurEffect",
     [](EFX::Node& e) {
         setString(e, "Source", "picture");
         setString(e, "Destination", "target");
         setInteger(e, "Radius", 256);
     }},
    {"RadialBlur", "RadialBlurEffect",
     [](EFX::Node& e) {
         setString(e, "Source", "picture");
         setString(e, "Destination", "target");
         setInteger(e, "Radius", 256);
     }},
    {"RadialBlurSmall", "RadialBlurEffect",
     [](EFX::Node& e) {
         setString(e, "Source", "picture");
         setString(e, "Destination", "small target");
         setInteger(e, "Radius", 256);
     }},
    {"SpiralBlur", "SpiralBlurEffect",
     [](EFX::Node& e) {
         setString(e, "Source", "picture");
         setString(e, "Destination", "target");
         setInteger(e, "Radius", 256);
     }},
    {"Blur", "BlurEffect",
     [](EFX::Node& e) {
         setString(e, "Source", "picture");
         setString(e, "Destination", "target");
         setInteger(e, "Iterations", 32); // 64 into the whole window is over the budget alone
     }},
    {"Glow", "GlowEffect",
     [](EFX::Node& e) {
         setString(e, "Source", "picture");
         setString(e, "Destination", "target");
         setInteger(e, "Iterations", 32); // 64 into the whole window is over the budget alone
     }},
    {"Displacement", "DisplacementEffect",
     [](EFX::Node& e) {
         setString(e, "Texture", "picture");
         setString(e, "Displacement Map", "picture");
     }},
    {"Dither", "DitherEffect", [](EFX::Node& e) { setString(e, "Texture", "picture"); }},
    {"Filter", "FilterEffect",
     [](EFX::Node& e) {
         setString(e, "Texture", "picture");
         setString(e, "Filter", "edges.glsl");
     }},
    {"Tonemapping", "TonemappingEffect", [](EFX::Node& e) { setString(e, "Texture", "picture"); }},
    {"Pixelate", "PixelateEffect", [](EFX::Node& e) { setString(e, "Texture", "picture"); }},
    {"Posterize", "PosterizeEffect", [](EFX::Node& e) { setString(e, "Texture", "picture"); }},
};

[[maybe_unused]] const bool kRegistered = [] {
    for (const Row& row : kRows)
        benchmark::RegisterBenchmark((std::string("BM_EffectsAtTheBudget/") + row.name).c_str(),
                                     [&row](benchmark::State& state) { runEffects(state, row.className, row.setup); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2);
    return true;
}();

} // namespace

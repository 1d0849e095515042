// Each full-screen post effect drawn into a 1024 x 768 window (llvmpipe under Xvfb), beside
// a bare textured full-screen quad drawn in the same run. Every iteration ends with
// glFinish, so the time is the drawing's, not the queueing's. The counter "xQuad" is the
// effect's time per frame over the quad's (the quad runs first).
#include "EFX/RGBAImage.h"
#include "EffectBenchWindow.h"

#include "Core/variables/EnumVariable.h"
#include "Core/variables/StringVariable.h"
#include "EFX/image/BlendEffect.h"
#include "EFX/post/BlurEffect.h"
#include "EFX/post/DisplacementEffect.h"
#include "EFX/image/DissolveEffect.h"
#include "EFX/post/DitherEffect.h"
#include "EFX/post/FilterEffect.h"
#include "EFX/post/GlowEffect.h"
#include "EFX/image/NoiseEffect.h"
#include "EFX/post/RadialBlurEffect.h"
#include "EFX/post/SpiralBlurEffect.h"
#include "EFX/post/TextureProgramEffect.h"
#include "Img/PixelFormat.h"
#include "Rend/Renderer.h"
#include "Rend/textures/InternalTexture.h"
#include "Rend/ProgramText.h"
#include "Rend/textures/TextureImage.h"
#include "Rend/textures/TextureLibrary.h"
#include "Rend/TexturedQuad.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace {

// Registers a textured quad and a set of post effects as benchmarks while globals are initialised,
// then times them in one process. The first benchmark to run builds the Stage, which owns the
// window and adds the textures and programs, and later ones share it. Each benchmark hands
// runFrames a closure that draws one frame, and runFrames does the timing and the counter. The
// quad's time reaches the effects through the global quadSecondsPerFrame, so the quad must run
// before them. The setting lists name textures and programs that Stage adds, so the two have to
// change together.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// Prefixed to the fragment programs written out below. It passes on only texture coordinate set 0,
// so a program that reads two textures samples both at the same place.
const char* const kPlainVertex = "#vertexprogram\n"
                                 "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = ftransform(); }\n";

// The window, the pictures and the programs, made on first use and kept for the run.
struct Stage {
    // A member, so the window is constructed before the constructor's body uses it to add
    // programs.
    EffectBenchWindow window{kWidth, kHeight};

    Stage()
    {
        // Pictures as large as the window give one texel per pixel when drawn full-screen; the
        // masks keep each value within 0..255.
        addImage("picture", kWidth, kHeight, [](int x, int y) { return (x ^ y) & 0xff; });
        addImage("overlay", kWidth, kHeight, [](int x, int y) { return (x * 3 + y) & 0xff; });
        addImage("pattern", 64, 64, [](int x, int y) { return ((x * 37) ^ (y * 91)) & 0xff; });
        // Sixteen distinct levels from 0 to 240 in steps of 16: pixel (1, 2) gives (1 * 4 + 2) *
        // 16 = 96.
        addImage("bayer", 4, 4, [](int x, int y) { return ((x * 4 + y) * 16) & 0xff; });
        // These two split the range between them: the mask keeps "dark" in 0..127, and the set top
        // bit keeps "bright" in 128..255. At (5, 3) they give 4 and 184.
        addImage("dark", 32, 32, [](int x, int y) { return ((x * 7) ^ (y * 13)) & 0x7f; });
        addImage("bright", 32, 32, [](int x, int y) { return 0x80 | (((x * 11) ^ (y * 5)) & 0x7f); });
        Core::Ref<Rend::InternalTexture> target(new Rend::InternalTexture);
        target->setName("target");
        target->setSize(kWidth, kHeight, Img::RGBA);
        Rend::TextureLibrary::instance().addTexture(target);
        // Each program is added under its file name, while the two written out below take the
        // short names that kSharpen and kMix use.
        for (const char* file : {"blur.glsl", "glow.glsl", "displacement.glsl", "tonemapping.glsl", "pixelate.glsl",
                                 "posterize.glsl", "dither_average.glsl", "dither_ordered.glsl", "dither_random.glsl",
                                 "dither_awp.glsl"})
            addProgram(file, RendTest::showProgramText(file));
        // The weights add up to 5 - 4 = 1, so an area of one colour keeps it and only differences
        // between neighbours are amplified.
        addProgram("sharpen", std::string(kPlainVertex) +
                                  "#fragmentprogram\n"
                                  "uniform sampler2D Texture0; uniform vec4 Color; uniform vec2 TexelSize;\n"
                                  "void main() { vec2 t = gl_TexCoord[0].xy; vec2 dx = vec2(TexelSize.x, 0.0);"
                                  " vec2 dy = vec2(0.0, TexelSize.y);\n"
                                  "  vec4 c = texture2D(Texture0, t) * 5.0 - texture2D(Texture0, t + dx)"
                                  " - texture2D(Texture0, t - dx) - texture2D(Texture0, t + dy)"
                                  " - texture2D(Texture0, t - dy);\n"
                                  "  gl_FragColor = c * Color; }\n");
        addProgram("mix", std::string(kPlainVertex) +
                              "#fragmentprogram\n"
                              "uniform sampler2D Texture0; uniform sampler2D Texture1; uniform vec4 Color;\n"
                              "void main() { vec2 t = gl_TexCoord[0].xy;"
                              " gl_FragColor = mix(texture2D(Texture0, t), texture2D(Texture1, t), 0.5) * Color; }\n");
    }

    // Each pixel's value v in 0..255 as (v, 255 - v, v / 2, v).
    void addImage(const std::string& name, int width, int height, const std::function<int(int, int)>& value)
    {
        Core::Ref<Rend::TextureImage> texture(new Rend::TextureImage);
        texture->setImage(EffectTesting::rgbaImage(name, width, height, [&value](int x, int y) {
            // Picture pixel (300, 5) has v = (300 ^ 5) & 0xff = 41 and becomes (41, 214, 20, 41).
            // The casts below would wrap a value outside 0..255.
            const int v = value(x, y);
            return EffectTesting::RGBA{uint8_t(v), uint8_t(255 - v), uint8_t(v / 2), uint8_t(v)};
        }));
        Rend::TextureLibrary::instance().addTexture(texture);
    }

    void addProgram(const std::string& name, const std::string& text)
    {
        window.addProgram(RendTest::programFromText(name, text));
    }
};

Stage& stage()
{
    // Built on the first call, not at registration. The benchmarks call this before runFrames, so
    // the set-up stays out of the measured time.
    static std::unique_ptr<Stage> made = std::make_unique<Stage>();
    return *made;
}

// A benchmark may be run several times while the library settles the iteration count; the last
// quad run's value is the one the effects use.
double quadSecondsPerFrame = 0; // set by each run of the quad, which comes first

// Runs the frames after one untimed frame (texture uploads, first program use), then
// reports the time over the quad's.
template <class Draw>
void runFrames(benchmark::State& state, Draw&& draw, bool isQuad = false)
{
    // Finishing this frame before the clock starts keeps its queued work out of the first timed
    // frame.
    draw();
    glFinish();
    // A clock of its own, because the ratio below needs the seconds as a value here.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        Rend::currentRenderer->resetStatistics(); // a frame of its own: the draw tally starts again
        draw();
        glFinish();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double perFrame = seconds / double(state.iterations());
    // Stored before the division, so the quad's own ratio is exactly 1. With a quad of 2 ms, an
    // effect taking 9 ms reports 4.5.
    if (isQuad)
        quadSecondsPerFrame = perFrame;
    state.counters["xQuad"] = perFrame / quadSecondsPerFrame;
}

void BM_TexturedQuad(benchmark::State& state)
{
    Stage& s = stage();
    const Core::Ref<Rend::Texture> picture = Rend::TextureLibrary::instance().findTexture("picture");
    runFrames(state, [&] {
        // The state is set again in every frame, so its cost is part of the baseline. With both
        // matrices at identity, vertex positions are already clip coordinates.
        s.window.bindTexture(0, picture);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        RendTest::drawViewportQuad();
        s.window.unbindTexture(0, picture);
    }, true);
}

// Holds bare pointers, so both strings must outlive the benchmarks; the lists below use string
// literals, which do.
struct Setting {
    const char* key;
    const char* value;
};

// An effect of class E with its string parameters set (which runs init).
template <class E>
void BM_Effect(benchmark::State& state, std::initializer_list<Setting> settings)
{
    Stage& s = stage();
    // Each run makes a new effect, whose first-use work falls in the untimed frame of runFrames.
    Core::Ref<E> effect(new E);
    effect->init();
    for (const Setting& setting : settings) {
        // The variable's type picks the setter: text is stored as it stands, while an enum takes
        // the value by name. A key that is neither kind is passed over without a message.
        if (auto text = Core::refCast<Core::StringVariable>(effect->findVariable(setting.key)))
            text->setValue(setting.value);
        else if (auto choice = Core::refCast<Core::EnumVariable>(effect->findVariable(setting.key)))
            choice->setValueByName(setting.value);
    }
    // The time is 0 in every frame, so all iterations draw the effect at the same moment.
    runFrames(state, [&] { effect->render(&s.window, 0); });
}

// These lists must stay at namespace scope: copying an initializer_list copies no elements, and
// the array behind it lasts only as long as the original list. The benchmarks read them long after
// registration.
const std::initializer_list<Setting> kBlurInto = {{"Source", "picture"}, {"Destination", "target"}};
const std::initializer_list<Setting> kPicture = {{"Texture", "picture"}};
const std::initializer_list<Setting> kDisplace = {{"Texture", "picture"}, {"Displacement Map", "overlay"}};
const std::initializer_list<Setting> kSharpen = {{"Texture", "picture"}, {"Filter", "sharpen"}};
const std::initializer_list<Setting> kMix = {{"Base", "picture"}, {"Decal", "overlay"}, {"Blender", "mix"}};
const std::initializer_list<Setting> kOrdered = {{"Texture", "picture"}, {"Pattern 1", "bayer"}, {"Dither", "Ordered"}};
const std::initializer_list<Setting> kRandom = {{"Texture", "picture"}, {"Pattern 1", "pattern"}, {"Dither", "Random"}};
const std::initializer_list<Setting> kAwp = {
    {"Texture", "picture"}, {"Pattern 1", "dark"}, {"Pattern 2", "bright"}, {"Dither", "AWP"}};
const std::initializer_list<Setting> kNoise = {{"Noise", "pattern"}};
const std::initializer_list<Setting> kDissolve = {{"Texture", "picture"}, {"Pattern", "overlay"}};

template <class E>
void registerEffect(const char* name, std::initializer_list<Setting> settings)
{
    // The closure's copy of the list still points at the caller's array. Wall time is used because
    // llvmpipe rasterises on threads of its own, whose work the main thread's CPU time would miss.
    benchmark::RegisterBenchmark(name, [settings](benchmark::State& state) { BM_Effect<E>(state, settings); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

// The quad first: the effects' "xQuad" counters divide by its time.
const bool kRegistered = [] {
    // Benchmarks run in the order registered unless the library is told to interleave them, so new
    // effects belong after this line.
    benchmark::RegisterBenchmark("TexturedQuad", BM_TexturedQuad)->Unit(benchmark::kMillisecond)->UseRealTime();
    registerEffect<EFX::RadialBlurEffect>("RadialBlur", kBlurInto);
    registerEffect<EFX::SpiralBlurEffect>("SpiralBlur", kBlurInto);
    registerEffect<EFX::BlurEffect>("Blur", kBlurInto);
    registerEffect<EFX::GlowEffect>("Glow", kBlurInto);
    registerEffect<EFX::DisplacementEffect>("Displacement", kDisplace);
    registerEffect<EFX::TonemappingEffect>("Tonemapping", kPicture);
    registerEffect<EFX::PixelateEffect>("Pixelate", kPicture);
    registerEffect<EFX::PosterizeEffect>("Posterize", kPicture);
    registerEffect<EFX::FilterEffect>("Filter", kSharpen);
    registerEffect<EFX::BlendEffect>("Blend", kMix);
    // One class under four names, each with its own settings; this one sets no "Dither" and so
    // measures the effect's default choice.
    registerEffect<EFX::DitherEffect>("DitherAverage", kPicture);
    registerEffect<EFX::DitherEffect>("DitherOrdered", kOrdered);
    registerEffect<EFX::DitherEffect>("DitherRandom", kRandom);
    registerEffect<EFX::DitherEffect>("DitherAWP", kAwp);
    registerEffect<EFX::NoiseEffect>("Noise", kNoise);
    registerEffect<EFX::DissolveEffect>("Dissolve", kDissolve);
    // The value only gives the global an initialiser, which is what makes the registrations run.
    return true;
}();

} // namespace

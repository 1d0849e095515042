// One frame of each image effect drawn for real in a 640 x 480 window (llvmpipe under a
// virtual X server in CI): a textured turned quad, two lines of text, a render-target
// selection with a colour and depth clear, a radius-8 box blur of 256 x 256 and a
// 256 x 256 frame-buffer copy. Each iteration ends with glFinish, so the time includes
// the driver's drawing. Counts heap allocations per frame (C++ allocations of the whole
// process, the driver's included) through a replaced operator new.
#include "BenchFont.h"
#include "AllocationCounter.h"
#include "Core/variables/EnumVariable.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/container/Resource.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/VectorVariable.h"
#include "EFX/post/BoxBlurEffect.h"
#include "EFX/image/CopyTextureEffect.h"
#include "EFX/image/ImageEffect.h"
#include "EFX/image/RenderTargetEffect.h"
#include "EFX/image/TextEffect.h"
#include "Img/Image2D.h"
#include "Img/PixelFormat.h"
#include "Rend/ApplicationAdapter.h"
#include "Rend/fonts/FontLibrary.h"
#include "Rend/textures/InternalTexture.h"
#include "Rend/textures/TextureImage.h"
#include "Rend/textures/TextureLibrary.h"

#include <GL/glew.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

namespace {

template <class V, class T>
void set(EFX::Node& node, const char* key, const T& value)
{
    Core::refCast<V>(node.findVariable(key))->setValue(value);
}

// What every benchmark finds: a 256 x 256 picture "picture", an internal texture "grab"
// of the same size, the font "sans" and the render target "offscreen".
void fillLibraries(Rend::Renderer& renderer)
{
    constexpr int kSize = 256;
    Core::Ref<Img::Image2D> image(new Img::Image2D);
    image->create(kSize, kSize, Img::RGBA);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            image->setPixel(x, y, (x ^ y) & 16 ? 0xffffffffu : 0xff000000u);
    image->setName("picture");
    Core::Ref<Rend::TextureImage> picture(new Rend::TextureImage);
    picture->setImage(image);
    Rend::TextureLibrary::instance().addTexture(picture);

    Core::Ref<Rend::InternalTexture> grab(new Rend::InternalTexture);
    grab->setName("grab");
    grab->setSize(kSize, kSize, Img::RGBA);
    Rend::TextureLibrary::instance().addTexture(grab);

    Rend::FontLibrary::instance().addFont(loadSansFont());

    renderer.createRenderTarget("offscreen", kSize, kSize, false);
}

using MakeEffect = std::function<Core::Ref<EFX::Node>()>;

class EffectApp : public Rend::ApplicationAdapter {
public:
    EffectApp(benchmark::State& state, MakeEffect make) : state_(state), make_(std::move(make)) {}

    void onIdle(float) override
    {
        fillLibraries(*this);
        Core::Ref<EFX::Node> effect = make_();
        for (int frame = 0; frame < 10; ++frame) // first-use work: textures, driver shader variants
            drawFrame(*effect, 0.1f * float(frame));
        glFinish();
        const size_t before = Bench::allocationCount();
        float timeSec = 1;
        for (auto _ : state_) {
            drawFrame(*effect, timeSec);
            glFinish();
            timeSec += 0.01f;
        }
        state_.counters["allocs/frame"] = double(Bench::allocationCount() - before) / double(state_.iterations());
        effect = nullptr;
        setRenderTarget("screen");
        unbindAllTextures();
        Rend::TextureLibrary::destroyInstance();
        Rend::FontLibrary::destroyInstance();
        quit();
    }

private:
    void drawFrame(EFX::Node& effect, float timeSec)
    {
        effect.render(this, timeSec);
        setRenderTarget("screen"); // the render-target effect's choice lasts; start each frame afresh
    }

    benchmark::State& state_;
    MakeEffect make_;
};

void run(benchmark::State& state, MakeEffect make)
{
    SDL_InitSubSystem(SDL_INIT_VIDEO); // one display for every run
    EffectApp app(state, std::move(make));
    app.run();
    state.SetItemsProcessed(state.iterations());
}

void BM_ImageEffect(benchmark::State& state)
{
    run(state, [] {
        Core::Ref<EFX::ImageEffect> effect(new EFX::ImageEffect);
        set<Core::StringVariable>(*effect, "Texture", "picture");
        set<Core::FloatVariable>(*effect, "Angle", 30.0f);
        return Core::Ref<EFX::Node>(effect);
    });
}

void BM_TextEffect(benchmark::State& state)
{
    run(state, [] {
        Core::Ref<EFX::TextEffect> effect(new EFX::TextEffect);
        set<Core::StringVariable>(*effect, "Font", "sans");
        set<Core::StringVariable>(*effect, "Text", "The quick brown fox jumps\nover the lazy dog");
        return Core::Ref<EFX::Node>(effect);
    });
}

void BM_RenderTargetEffect(benchmark::State& state)
{
    run(state, [] {
        Core::Ref<EFX::RenderTargetEffect> effect(new EFX::RenderTargetEffect);
        set<Core::StringVariable>(*effect, "RenderTarget", "offscreen");
        Core::refCast<Core::EnumVariable>(effect->findVariable("ClearMask"))->setValueByName("color, depth");
        return Core::Ref<EFX::Node>(effect);
    });
}

void BM_BoxBlurEffect(benchmark::State& state)
{
    run(state, [] {
        Core::Ref<EFX::BoxBlurEffect> effect(new EFX::BoxBlurEffect);
        set<Core::StringVariable>(*effect, "Source", "picture");
        set<Core::StringVariable>(*effect, "Destination", "grab");
        return Core::Ref<EFX::Node>(effect);
    });
}

void BM_CopyTextureEffect(benchmark::State& state)
{
    run(state, [] {
        Core::Ref<EFX::CopyTextureEffect> effect(new EFX::CopyTextureEffect);
        set<Core::StringVariable>(*effect, "Destination", "grab");
        return Core::Ref<EFX::Node>(effect);
    });
}

BENCHMARK(BM_ImageEffect)->Iterations(300)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextEffect)->Iterations(300)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderTargetEffect)->Iterations(300)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoxBlurEffect)->Iterations(300)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyTextureEffect)->Iterations(300)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

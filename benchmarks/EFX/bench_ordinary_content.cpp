// A frame of each row of ordinary track content (tests/EFX/OrdinaryTrackContent.h: title
// lines pulsing, blurs whose passes follow a wave or the music, a glow, pictures growing,
// text fading in, a brush on the bass), drawn as the player draws a frame in a 1024 x 768
// window (llvmpipe under a virtual X server). Each row's track is read back through the
// track resource first, so it is one the budget lets load; the music's spectrum is at its
// bound in every band, so what follows the music is at its largest. After a warm-up frame
// at each time, an iteration is a frame at one of three times of the row's active span, in
// turn: its peak, 2.5 s and 7.5 s. Each frame updates and renders the track and ends with
// glFinish.
// Counters: the largest fill (views of the window) and triangles the renderer's tally
// counted in a frame, whether any frame was cut (none may be), the time of the frame at
// the peak, and the fill the budget estimated at load. The particle content is timed by
// bench_frame_budget (BM_OrdinaryParticleContent).
#include "BenchFont.h"
#include "BenchTextures.h"
#include "EffectBenchWindow.h"

#include "EFX/OrdinaryTrackContent.h" // from tests/
#include "EFX/TrackFixture.h"         // from tests/
#include "Rend/ProgramText.h"         // from tests/

#include "Core/Spectrum.h"
#include "Core/stream/ClassRegistry.h"
#include "EFX/EFXRegistration.h"
#include "EFX/track/TrackBudget.h"
#include "Math/MathRegistration.h"
#include "Rend/fonts/FontLibrary.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kTimes = 3; // the peak, 2.5 s and 7.5 s

// The window and what the rows draw from, made on first use and kept.
struct Stage {
    EffectBenchWindow window{kWidth, kHeight};

    Stage()
    {
        Core::ClassRegistry::instance().registerCoreClasses();
        Math::registerClasses();
        EFX::registerClasses();
        addBenchImage("picture", 64, 64);
        addBenchImage("small picture", 8, 8);
        addBenchTarget("screen", 640, 480);
        addBenchTarget("512 target", 512, 512);
        for (const char* file : {"blur.glsl", "glow.glsl"})
            window.addProgram(RendTest::programFromText(file, RendTest::showProgramText(file)));
        Rend::FontLibrary::instance().addFont(loadSansFont());
        std::fill_n(Core::musicGetSpectrum(), Core::spectrumSize, Core::spectrumBound);
    }
};

Stage& stage()
{
    static std::unique_ptr<Stage> made = std::make_unique<Stage>();
    return *made;
}

// One frame as the player makes it: the update, then the cleared window in its default
// states, the track drawn over it, and the driver's drawing finished.
void drawFrame(Rend::Renderer& renderer, EFX::Track& track, float timeSec)
{
    renderer.resetStatistics(); // a frame of its own: the tally starts again
    track.updateTree(timeSec);
    renderer.setClearColor(0, 0, 0, 1);
    renderer.setClearDepth(1);
    renderer.setClearStencil(0);
    renderer.clear(1 | 2 | 4);
    renderer.resetViewport();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    renderer.resetStateMask();
    renderer.applyDefaultStates();
    track.renderTree(&renderer, timeSec);
    glFinish();
}

void BM_OrdinaryTrackContent(benchmark::State& state)
{
    const TrackContent::Row& row = TrackContent::kRows[state.range(0)];
    state.SetLabel(row.name);
    Rend::Renderer& renderer = stage().window;
    Core::Ref<EFX::Track> track;
    try {
        track = TrackFixture::readTrack( // checked and initialised as the player loads it
            TrackFixture::containerBytes(TrackFixture::trackOf(row.className, row.count, row.setup)));
    } catch (const std::runtime_error& e) {
        state.SkipWithError(e.what()); // the budget refuses the row
        return;
    }
    const float times[kTimes] = {row.peakSec, 2.5f, 7.5f};
    for (float t : times)
        drawFrame(renderer, *track, t); // first-use work: buffers, programs, llvmpipe's code

    double fill = 0, triangles = 0, peakSec = 0;
    bool cut = false;
    int frame = 0;
    for (auto _ : state) {
        const int at = frame++ % kTimes;
        const auto start = std::chrono::steady_clock::now();
        drawFrame(renderer, *track, times[at]);
        if (at == 0)
            peakSec += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const Rend::Renderer::FrameTally& tally = renderer.getFrameTally();
        fill = std::max(fill, tally.fill);
        triangles = std::max(triangles, tally.triangles);
        cut = cut || renderer.isFrameCut();
    }
    state.counters["fill"] = fill;
    state.counters["triangles"] = triangles;
    state.counters["cut"] = cut ? 1 : 0;
    state.counters["peak ms"] = 1000 * peakSec / double((frame + kTimes - 1) / kTimes);
    state.counters["load fill"] = EFX::TrackBudget::worstFrame(*track).fill;
    renderer.resetStatistics();
    track = nullptr;
}

BENCHMARK(BM_OrdinaryTrackContent)
    ->DenseRange(0, int(std::size(TrackContent::kRows)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kTimes); // a frame at each time: the whole file stays within seconds

} // namespace

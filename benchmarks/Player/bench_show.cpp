// The sample show's frames against a bare GL loop, in one run and one 1024 x 768 window:
//   ShowFrame:  the Player's update, render and buffer swap at a fixed part of the show
//               (the music is sought back there between batches, outside the timing);
//   UpdateRender: the same without the swap (the CPU cost of a frame on this thread);
//   BareQuads:  clear, as many textured full-screen quads as the show has effects active
//               at that time, swap; what a program without the player would do at least.
//               (While the effects built so far draw nothing, BareQuads/0 is the loop
//               doing the same drawing as the show.)
// Heap allocations per frame are counted through a replaced operator new.
#include "Player/Music.h"
#include "Player/Player.h"

#include "show/SampleShow.h"
#include "show/ShowWriter.h"

#include "Core/PPCFormat.h"
#include "EFX/Effect.h"
#include "EFX/TrackResource.h"

#include <GL/glew.h>
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>

namespace {

size_t allocations = 0;

} // namespace

// Kept out of line so the free() below is never paired with an inlined new-expression.
__attribute__((noinline)) void* operator new(size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept
{
    std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}

namespace {

namespace fs = std::filesystem;

constexpr float kShowTimeSec = 7.0f; // the tunnel and the diffusion overlap here

// Effects of the track whose interval holds the time (their ancestors' too).
int activeEffects(Core::Node& node, float timeSec)
{
    int count = 0;
    for (const Core::Ref<Core::Node>& child : node.getChildren()) {
        auto* trackNode = dynamic_cast<EFX::Node*>(child.get());
        if (!trackNode || !trackNode->isActive(timeSec))
            continue;
        count += dynamic_cast<EFX::Effect*>(trackNode) ? 1 : 0;
        count += activeEffects(*trackNode, timeSec);
    }
    return count;
}

// The Player with the sample show loaded, in a window of its own, for the whole run.
struct ShowSession {
    fs::path folder;
    std::unique_ptr<Player> player;
    int effectsAtTime = 0;

    ShowSession()
    {
        folder = fs::temp_directory_path() / ("player-bench-" + std::to_string(getpid()));
        fs::create_directories(folder);
        fs::current_path(folder);
        {
            Show::ShowWriter writer;
            Show::writeSampleShow(writer, Show::SampleShowDesc());
            writer.save("demo.ppz");
        }
        player = std::make_unique<Player>();
        player->open();
        SDL_GL_SetSwapInterval(0);

        Core::Ref<Core::PPCFormat> container(new Core::PPCFormat);
        container->load("demo.ppz");
        if (auto track = Core::refCast<EFX::TrackResource>(container->find("track.efx")))
            effectsAtTime = activeEffects(*track->getTrack(), kShowTimeSec);
        musicSeek(kShowTimeSec);
    }
    ~ShowSession()
    {
        player->quit();
        player.reset();
        fs::current_path(fs::temp_directory_path());
        fs::remove_all(folder);
    }
};

ShowSession& session()
{
    static ShowSession s;
    return s;
}

// Keeps the show near its measured time: the music runs on in real time.
void holdShowTime(benchmark::State& state)
{
    if (musicGetPosition() > kShowTimeSec + 0.5f) {
        state.PauseTiming();
        musicSeek(kShowTimeSec);
        state.ResumeTiming();
    }
}

void ShowFrame(benchmark::State& state)
{
    Player& player = *session().player;
    player.onIdle(0);
    player.onDisplay(); // the first frame may allocate what later frames reuse
    const size_t before = allocations;
    for (auto _ : state) {
        player.onIdle(0);
        player.onDisplay();
        player.swapBuffers();
        holdShowTime(state);
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["allocs/frame"] = static_cast<double>(allocations - before) / static_cast<double>(state.iterations());
    state.counters["effects"] = session().effectsAtTime;
}

void UpdateRender(benchmark::State& state)
{
    Player& player = *session().player;
    const size_t before = allocations;
    for (auto _ : state) {
        player.onIdle(0);
        player.onDisplay();
        holdShowTime(state);
    }
    glFinish();
    state.counters["allocs/frame"] = static_cast<double>(allocations - before) / static_cast<double>(state.iterations());
}

void BareQuads(benchmark::State& state)
{
    Player& player = *session().player;
    const int quads = state.range(0) < 0 ? session().effectsAtTime : static_cast<int>(state.range(0));
    // One 256 x 256 texture, like the show's images.
    std::vector<uint8_t> pixels(256 * 256 * 4, 128);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glViewport(0, 0, player.getWindowWidth(), player.getWindowHeight());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 1, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    const size_t before = allocations;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glBegin(GL_QUADS);
        for (int i = 0; i < quads; ++i) {
            glTexCoord2f(0, 0);
            glVertex2f(0, 0);
            glTexCoord2f(1, 0);
            glVertex2f(1, 0);
            glTexCoord2f(1, 1);
            glVertex2f(1, 1);
            glTexCoord2f(0, 1);
            glVertex2f(0, 1);
        }
        glEnd();
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
        player.swapBuffers();
    }
    glDeleteTextures(1, &texture);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["allocs/frame"] = static_cast<double>(allocations - before) / static_cast<double>(state.iterations());
    state.counters["quads"] = quads;
}

BENCHMARK(ShowFrame)->UseRealTime();
BENCHMARK(BareQuads)->Arg(-1)->Arg(0)->UseRealTime(); // -1: the show's effect count
BENCHMARK(UpdateRender);

} // namespace

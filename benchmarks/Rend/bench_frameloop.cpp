// The frame loop's own cost: 10,000 frames of the renderer's loop (event check, timer,
// idle and display callbacks, swap) against a bare SDL2 loop that polls, clears and swaps
// the same kind of window, both without vsync. Real time: the swap's work is the X server's.
#include "Rend/ApplicationAdapter.h"

#include <GL/glew.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

namespace {

constexpr int kFrames = 10000;

class LoopApp : public Rend::ApplicationAdapter {
public:
    LoopApp(benchmark::State& state, bool bare) : state_(state), bare_(bare) {}

    void onInit() override { SDL_GL_SetSwapInterval(0); }
    void onIdle(float) override
    {
        if (bare_) {
            runBareLoop();
            quit();
        } else if (!state_.KeepRunning()) {
            quit();
        }
    }
    void onDisplay() override { clear(1); }

private:
    // What a program without the renderer would do each frame, in the renderer's window.
    void runBareLoop()
    {
        SDL_Window* sdlWindow = SDL_GL_GetCurrentWindow();
        for (auto _ : state_) {
            SDL_Event event;
            SDL_PollEvent(&event);
            glClear(GL_COLOR_BUFFER_BIT);
            SDL_GL_SwapWindow(sdlWindow);
        }
    }

    benchmark::State& state_;
    bool bare_;
};

void runLoop(benchmark::State& state, bool bare)
{
    SDL_InitSubSystem(SDL_INIT_VIDEO);  // one display for both runs
    LoopApp app(state, bare);
    app.run();
    state.SetItemsProcessed(state.iterations());
}

void BM_BareSdlLoop(benchmark::State& state) { runLoop(state, true); }
void BM_RendererLoop(benchmark::State& state) { runLoop(state, false); }

BENCHMARK(BM_BareSdlLoop)->Iterations(kFrames)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RendererLoop)->Iterations(kFrames)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

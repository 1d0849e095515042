// The show's picture (1024 x 768) copied into a full-screen window of the display's size
// (1920 x 1080 in the test script's display), with llvmpipe on 2 threads:
//   PresentCopy/scaled:1  the picture cleared, as a frame draws it, then the renderer's own
//                         copy as each swap makes it (picture, bars): the copy meets the
//                         picture still being drawn, as in a frame;
//   PresentCopy/scaled:0  the same with the copy 1:1, as into a window of the picture's size;
//   PictureClear          the picture's clear alone, the part of PresentCopy that is no copy;
//   BlitCopy/linear:1     one scaling blit with linear filtering, and nothing more;
//   BlitCopy/linear:0     the same with nearest filtering;
//   WindowFill/scaled:1   the floor under PresentCopy/scaled:1: the same window pixels written
//                         by a clear, the cheapest write the GL has (no texture is read);
//   WindowFill/scaled:0   the same for the 1:1 copy's pixels (a scissored clear).
// Each copy is finished before the next (glFinish), so the time is the copy's whole cost.
#include "Rend/ApplicationAdapter.h"

#include <GL/glew.h>
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>

namespace {

class CopyApp : public Rend::ApplicationAdapter {
public:
    void onIdle(float) override {}
};

CopyApp& app()
{
    static std::unique_ptr<CopyApp> shared = [] {
        setenv("LP_NUM_THREADS", "2", 1); // read when the first context is made
        auto made = std::make_unique<CopyApp>();
        Rend::WindowSettings settings = made->getWindowSettings();
        settings.width = 1024;
        settings.height = 768;
        settings.fullscreen = true;
        made->setWindowSettings(settings);
        made->open();
        SDL_GL_SetSwapInterval(0);
        return made;
    }();
    return *shared;
}

void windowSize(benchmark::State& state, int& width, int& height)
{
    SDL_GL_GetDrawableSize(SDL_GL_GetCurrentWindow(), &width, &height);
    state.counters["window_width"] = width;
    state.counters["window_height"] = height;
}

void PresentCopy(benchmark::State& state)
{
    CopyApp& a = app();
    int width = a.getWindowWidth(), height = a.getWindowHeight(); // the picture's size
    if (state.range(0))
        windowSize(state, width, height);
    glClearColor(0, 0, 0, 1);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        a.presentScreen(width, height);
        glFinish();
    }
}

void PictureClear(benchmark::State& state)
{
    app();
    glClearColor(0, 0, 0, 1);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
    }
}

void BlitCopy(benchmark::State& state)
{
    CopyApp& a = app();
    int width = 0, height = 0;
    windowSize(state, width, height);
    const GLenum filter = state.range(0) ? GL_LINEAR : GL_NEAREST;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, a.getScreenFramebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    for (auto _ : state) {
        glBlitFramebuffer(0, 0, 1024, 768, 240, 0, 1680, 1080, GL_COLOR_BUFFER_BIT, filter);
        glFinish();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, a.getScreenFramebuffer());
}

void WindowFill(benchmark::State& state)
{
    CopyApp& a = app();
    int width = a.getWindowWidth(), height = a.getWindowHeight();
    if (state.range(0))
        windowSize(state, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glScissor(0, 0, width, height);
    glEnable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
    }
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, a.getScreenFramebuffer());
}

BENCHMARK(PresentCopy)->ArgName("scaled")->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PictureClear)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BlitCopy)->ArgName("linear")->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(WindowFill)->ArgName("scaled")->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

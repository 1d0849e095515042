// EffectBenchWindow: the window an effect benchmark draws into, opened at the given size
// when made and closed when destroyed. Set-up only; measures nothing.
#pragma once

#include "Rend/ApplicationAdapter.h"

#include <SDL.h>

class EffectBenchWindow : public Rend::ApplicationAdapter {
public:
    EffectBenchWindow(int width, int height)
    {
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        Rend::WindowSettings settings;
        settings.width = width;
        settings.height = height;
        setWindowSettings(settings);
        open();
        resetViewport();
    }
    ~EffectBenchWindow() override { quit(); }

    void onIdle(float) override {}
};

// NoWindowRenderer: a renderer that never opens a window, for tests of what the renderer
// keeps (state mask, default states, program list) without a GL context.
#pragma once

#include "Rend/Renderer.h"

namespace RendTest {

class NoWindowRenderer : public Rend::Renderer {
public:
    void open() override {}
    void close() override {}
    bool processMessages() override { return false; }
    void swapBuffers() override {}
    void quit() override {}
    void redraw() override {}
    void onInit() override {}
    void onExit() override {}
    void onIdle(float) override {}
    void onDisplay() override {}
    void onMouseMove(int, int) override {}
    void onMouseDown(int, int, int) override {}
    void onMouseUp(int, int, int) override {}
    void onKeyDown(int) override {}
    void onKeyUp(int) override {}
    void onFocus() override {}
    void onFocusLost() override {}
    void onResize(int, int) override {}
    double getTime() const override { return 0; }
    double getFrameTime() const override { return 0; }
    void resetTimer() override {}
    void updateTimer() override {}
};

} // namespace RendTest

// ApplicationAdapter: the base an application derives from. Every callback does nothing
// except onIdle, which each application must write.
#pragma once

#include "Rend/platform/RendererSDL.h"

namespace Rend {

class ApplicationAdapter : public RendererSDL {
public:
    void onInit() override {}
    void onExit() override {}
    void onDisplay() override {}
    void onMouseMove(int x, int y) override {}
    void onMouseDown(int x, int y, int button) override {}
    void onMouseUp(int x, int y, int button) override {}
    void onKeyDown(int key) override {}
    void onKeyUp(int key) override {}
    void onFocus() override {}
    void onFocusLost() override {}
    void onResize(int width, int height) override {}
};

} // namespace Rend

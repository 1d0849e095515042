// RecordingApp: a test application that writes every callback it receives into a log and
// lets a test act from inside the loop (hooks run in onInit, onIdle and onDisplay).
#pragma once

#include "Rend/ApplicationAdapter.h"

#include <functional>
#include <string>
#include <vector>

namespace RendTest {

class RecordingApp : public Rend::ApplicationAdapter {
public:
    using Hook = std::function<void(RecordingApp&)>;

    std::vector<std::string> log;   // "init", "idle", "display", "keyUp 27", ...
    std::vector<float> idleTimes;   // argument of each onIdle
    int messagesHandled = 0;        // processMessages calls that kept the loop going
    int swaps = 0;

    Hook initHook, idleHook, displayHook;
    Hook swapHook; // runs before each swap, with the frame still in the back buffer

    // Ends the loop from the n-th onIdle on (1 = the first).
    void quitOnIdle(int n)
    {
        idleHook = [n](RecordingApp& app) {
            if (static_cast<int>(app.idleTimes.size()) >= n)
                app.quit();
        };
    }

    // The log without the entries whose first word is not in `names`.
    std::vector<std::string> only(const std::vector<std::string>& names) const;

    void onInit() override { record("init"); if (initHook) initHook(*this); }
    void onExit() override { record("exit"); }
    void onIdle(float timeSec) override
    {
        record("idle");
        idleTimes.push_back(timeSec);
        if (idleHook)
            idleHook(*this);
    }
    void onDisplay() override { record("display"); if (displayHook) displayHook(*this); }
    void onMouseMove(int x, int y) override { record("mouseMove", {x, y}); }
    void onMouseDown(int x, int y, int button) override { record("mouseDown", {x, y, button}); }
    void onMouseUp(int x, int y, int button) override { record("mouseUp", {x, y, button}); }
    void onKeyDown(int key) override { record("keyDown", {key}); }
    void onKeyUp(int key) override { record("keyUp", {key}); }
    void onFocus() override { record("focus"); }
    void onFocusLost() override { record("focusLost"); }
    void onResize(int width, int height) override
    {
        // The renderer must know the new size before the application hears of it.
        record("resize", {width, height, getWindowWidth(), getWindowHeight()});
    }

    // A frame time in place of the clock's, for tests that pace frames themselves; below 0
    // (as at start) the clock's own.
    void setFrameTimeOverride(double frameTimeSec) { frameTimeOverride_ = frameTimeSec; }
    double getFrameTime() const override
    {
        return frameTimeOverride_ >= 0 ? frameTimeOverride_ : ApplicationAdapter::getFrameTime();
    }

    bool processMessages() override
    {
        const bool running = ApplicationAdapter::processMessages();
        messagesHandled += running;
        return running;
    }
    void swapBuffers() override
    {
        ++swaps;
        if (swapHook)
            swapHook(*this);
        ApplicationAdapter::swapBuffers();
    }

private:
    void record(const std::string& name, const std::vector<int>& args = {});

    double frameTimeOverride_ = -1;
};

} // namespace RendTest

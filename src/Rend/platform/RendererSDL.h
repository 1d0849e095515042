// RendererSDL: the renderer's window layer on SDL2: a window (full screen: borderless over the
// primary monitor, never a display mode of its own), OpenGL compatibility context with the
// pixel format the window settings ask for, the extension loader, the show's picture with the
// most samples the driver allows up to those asked for, the event pump that calls the
// application's callbacks, the picture's copy into the window at each buffer swap and the
// high-resolution timer. It draws nothing else itself.
// Only the renderer includes this folder; SDL's headers stay inside its .cpp files.
#pragma once

#include "Rend/Renderer.h"
#include "Rend/platform/PrimaryMonitor.h"

#include <cstdint>

struct SDL_Window;
union SDL_Event;

namespace Rend {

class RendererSDL : public Renderer {
public:
    RendererSDL();
    ~RendererSDL() override;  // releases a window still open (run left by an exception)

    void open() override;
    void close() override;
    bool processMessages() override;
    void swapBuffers() override;
    void quit() override;
    void redraw() override;
    void setTitle(const std::string& title) override;

    double getTime() const override { return totalTime; }
    double getFrameTime() const override { return frameTime; }
    void resetTimer() override;
    void updateTimer() override;

    bool hasWindow() const { return window != nullptr; }

private:
    void createWindow();
    SDL_Window* makeWindow();      // a hidden window with the pixel format set up last
    void openScreen();             // the show's picture, with the multisample search
    void destroyWindow();          // the close path: onExit, shutdown, context and window go
    void releaseContext();
    void releaseWindow();
    void handleEvent(const SDL_Event& event);
    struct Point {
        int x, y;
    };
    Point onPicture(int x, int y) const; // a point of the window on the show's picture

    PrimaryMonitor monitor;      // where a full-screen window plays
    SDL_Window* window = nullptr;
    void* context = nullptr;     // SDL_GLContext
    bool videoStarted = false;   // this renderer holds a reference on SDL's video subsystem
    bool quitPosted = false;     // the window is gone: the next message check ends the loop
    bool closing = false;        // inside the close path (onExit, shutdown)
    int windowPixelsWide = 0, windowPixelsHigh = 0; // what the picture is copied into

    uint64_t lastCounter = 0;       // performance counter at the last timer reading
    uint64_t counterFrequency = 1;  // ticks per second
    double totalTime = 0;
    double frameTime = 0;
};

} // namespace Rend

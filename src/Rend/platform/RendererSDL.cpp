#include "Rend/platform/RendererSDL.h"

#include "Core/budget/FrameActivity.h"

#include "Rend/platform/FullScreenHint.h"
#include "Rend/platform/HeapSettings.h"
#include "Rend/platform/KeyCodes.h"
#include "Rend/platform/MultisampleSearch.h"
#include "Rend/platform/PrimaryMonitor.h"

#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace Rend {

namespace {

// Pixel format of the window, which only ever receives the copy of the show's picture
// (ShowFramebuffer): colour alone. The picture has the settings' alpha, depth, stencil and
// samples; a depth buffer in the window would only slow the copy (a software rasteriser
// leaves its fast path for a framebuffer with one).
void setPixelFormat(const WindowSettings& settings)
{
    const int channelBits = settings.colorBits >= 24 ? 8 : 5;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channelBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, channelBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channelBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
}

// GLEW's own reason; the one it has no words for is a context it cannot reach through GLX,
// which is what SDL's Wayland driver makes.
std::string glewFailure(GLenum status)
{
    if (status == GLEW_ERROR_NO_GLX_DISPLAY)
        return "no GLX display (OpenGL is reached through GLX only: on Wayland the player runs through XWayland)";
    return reinterpret_cast<const char*>(glewGetErrorString(status));
}

std::runtime_error noDisplay(const std::string& reason)
{
    return std::runtime_error("Unable to create window: no display (" + reason + ")");
}

// With no display to reach, SDL falls back to video drivers that show nothing; OpenGL
// cannot be loaded through them.
bool drawsNowhere(const char* driver)
{
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                      std::strcmp(driver, "evdev") == 0);
}

// SDL's reason why its first choice, the usual display driver, could not start.
std::string firstDriverFailure()
{
    const char* first = SDL_GetNumVideoDrivers() > 0 ? SDL_GetVideoDriver(0) : nullptr;
    if (!first)
        return "no video driver";
    if (SDL_VideoInit(first) == 0) {
        SDL_VideoQuit();
        return std::string(first) + " started only on a second try";
    }
    return SDL_GetError();
}

} // namespace

RendererSDL::RendererSDL()
{
    resetTimer();  // the clock is readable even before run starts it again
}

RendererSDL::~RendererSDL()
{
    // Only a window abandoned by an exception is still here; the application part of this
    // object is gone, so no callback runs.
    releaseContext();
    releaseWindow();
}

void RendererSDL::open()
{
    keepHeapForFrames();
    createWindow();
    glewExperimental = GL_TRUE;
    if (const GLenum status = glewInit(); status != GLEW_OK) {
        destroyWindow();
        throw std::runtime_error("glewInit() failed: " + glewFailure(status));
    }
    try {
        openScreen();
    } catch (const std::runtime_error&) {
        destroyWindow();
        throw;
    }
    onInit();
    onResize(getWindowWidth(), getWindowHeight());
}

void RendererSDL::openScreen()
{
    // More samples than one are searched for, down to none, as the driver allows.
    int samples = -1;
    if (windowSettings.samples > 1)
        samples = findMultisampleFormat(
            [&](int count, int sampleBuffers) { return Renderer::openScreen(sampleBuffers ? count : 1); });
    else if (Renderer::openScreen(1))
        samples = 1;
    if (samples < 0)
        throw std::runtime_error("Unable to make the show's picture (" + std::to_string(windowSettings.width) +
                                 " x " + std::to_string(windowSettings.height) + " framebuffer)");
    windowSettings.samples = std::max(samples, 1);
    if (windowSettings.samples > 1)
        glEnable(GL_MULTISAMPLE_ARB);
}

void RendererSDL::close()
{
    onExit();
    shutdown();
}

void RendererSDL::createWindow()
{
    // The show plays on where it is when another window takes the focus (SDL's full screen
    // would minimise it).
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw noDisplay(SDL_GetError());
    if (drawsNowhere(SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw noDisplay(firstDriverFailure());
    }
    videoStarted = true;
    quitPosted = false;

    monitor = PrimaryMonitor::find();

    setPixelFormat(windowSettings);
    window = makeWindow();
    if (!window) {
        // SDL chooses the pixel format as it makes the window; a plain window tells
        // whether the format or the window system refused.
        SDL_Window* plain = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
        const bool formatRefused = plain != nullptr;
        if (plain)
            SDL_DestroyWindow(plain);
        releaseWindow();
        throw std::runtime_error(formatRefused ? "Unable to choose pixel format"
                                               : "Unable to create window");
    }

    try {
        context = SDL_GL_CreateContext(window);
        if (!context)
            throw std::runtime_error("Unable to create OpenGL context");
        if (windowSettings.fullscreen)
            hintFullScreen(window);
        SDL_ShowWindow(window);
        SDL_ShowCursor(SDL_DISABLE);
        SDL_GL_GetDrawableSize(window, &windowPixelsWide, &windowPixelsHigh);
    } catch (const std::runtime_error&) {
        destroyWindow();
        throw;
    }
}

SDL_Window* RendererSDL::makeWindow()
{
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    int x = SDL_WINDOWPOS_UNDEFINED, y = SDL_WINDOWPOS_UNDEFINED;
    int width = windowSettings.width, height = windowSettings.height;
    if (windowSettings.fullscreen) {
        // A borderless window over the whole monitor; the display's mode stays as it is. On X
        // the window manager is asked for full screen as the window maps (hintFullScreen), and
        // the window is resizable so that its size hints leave the window manager free to fit
        // it to the monitor's next mode; elsewhere SDL's full screen on the desktop's mode.
        const char* driver = SDL_GetCurrentVideoDriver();
        flags |= driver && std::strcmp(driver, "x11") == 0 ? SDL_WINDOW_BORDERLESS | SDL_WINDOW_RESIZABLE
                                                           : SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(monitor.display, &bounds) == 0) {
            x = bounds.x;
            y = bounds.y;
            width = bounds.w;
            height = bounds.h;
        } else {
            x = y = int(SDL_WINDOWPOS_UNDEFINED_DISPLAY(monitor.display));
        }
    }
    return SDL_CreateWindow(windowSettings.title.c_str(), x, y, width, height, flags);
}

void RendererSDL::destroyWindow()
{
    if (!window || closing)
        return;  // a quit from inside the close path itself changes nothing
    closing = true;
    close();
    closing = false;
    releaseContext();
    releaseWindow();
    quitPosted = true;
}

void RendererSDL::releaseContext()
{
    if (!context)
        return;
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(context);
    context = nullptr;
}

void RendererSDL::releaseWindow()
{
    monitorWatch.reset();
    if (window) {
        SDL_ShowCursor(SDL_ENABLE);
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    if (videoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoStarted = false;
    }
}

bool RendererSDL::processMessages()
{
    if (quitPosted)
        return false;
    if (windowSettings.fullscreen && window) {
        if (!monitorWatch) // here rather than with the window: off the way to the first frame
            monitorWatch = std::make_unique<MonitorWatch>(window);
        monitorWatch->poll();
    }
    SDL_Event event;
    if (windowSettings.eventDriven ? SDL_WaitEvent(&event) : SDL_PollEvent(&event))
        handleEvent(event);
    return true;
}

void RendererSDL::handleEvent(const SDL_Event& event)
{
    if (!window)
        return;
    switch (event.type) {
    case SDL_QUIT:
        destroyWindow();
        break;
    case SDL_WINDOWEVENT:
        if (event.window.windowID != SDL_GetWindowID(window))
            break;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // Only the copy into the window follows; the show keeps drawing at its own size.
            SDL_GL_GetDrawableSize(window, &windowPixelsWide, &windowPixelsHigh);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            onFocus();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            onFocusLost();
            break;
        case SDL_WINDOWEVENT_CLOSE:
            destroyWindow();
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
        onKeyDown(keyCode(event.key.keysym));
        break;
    case SDL_KEYUP:
        onKeyUp(keyCode(event.key.keysym));
        break;
    case SDL_MOUSEMOTION: {
        const Point at = onPicture(event.motion.x, event.motion.y);
        onMouseMove(at.x, at.y);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (const int button = mouseButtonCode(event.button.button)) {
            const Point at = onPicture(event.button.x, event.button.y);
            if (event.type == SDL_MOUSEBUTTONDOWN)
                onMouseDown(at.x, at.y, button);
            else
                onMouseUp(at.x, at.y, button);
        }
        break;
    case SDL_MOUSEWHEEL: {
        int away = event.wheel.y;  // > 0: turned away from the user
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            away = -away;
        if (away == 0)
            break;  // sideways scrolling is not reported
        // Wheel positions count from the window's outer corner, frame included.
        int top = 0, left = 0;
        SDL_GetWindowBordersSize(window, &top, &left, nullptr, nullptr);
        const Point at = onPicture(event.wheel.mouseX, event.wheel.mouseY);
        onMouseDown(at.x + left, at.y + top, away > 0 ? 5 : 4);
        break;
    }
    default:
        break;
    }
}

RendererSDL::Point RendererSDL::onPicture(int x, int y) const
{
    // The window's points (origin at the top left) on the picture scaled into it.
    int wide = 0, high = 0;
    SDL_GetWindowSize(window, &wide, &high);
    const ShowFramebuffer::Placement place =
        ShowFramebuffer::fit(getWindowWidth(), getWindowHeight(), wide, high);
    if (place.width <= 0 || place.height <= 0)
        return {x, y};
    const int top = high - place.y - place.height;
    return {int(int64_t(x - place.x) * getWindowWidth() / place.width),
            int(int64_t(y - top) * getWindowHeight() / place.height)};
}

void RendererSDL::swapBuffers()
{
    if (window && context) {
        const Core::FrameActivity::Presenting presenting; // the driver draws what it still holds
        presentScreen(windowPixelsWide, windowPixelsHigh);
        SDL_GL_SwapWindow(window);
    }
}

void RendererSDL::quit()
{
    destroyWindow();
}

void RendererSDL::redraw()
{
    if (!window)
        return;
    if (windowSettings.eventDriven) {
        // Wake the waiting loop, which draws one frame after every event. (SDL drops
        // expose events pushed from outside, so this is an event of our own.)
        static const Uint32 redrawEvent = SDL_RegisterEvents(1);
        SDL_Event wake{};
        wake.type = redrawEvent;
        SDL_PushEvent(&wake);
    } else {
        onDisplay();
        swapBuffers();
    }
}

void RendererSDL::setTitle(const std::string& title)
{
    if (window)
        SDL_SetWindowTitle(window, title.c_str());
}

void RendererSDL::resetTimer()
{
    lastCounter = SDL_GetPerformanceCounter();
    counterFrequency = SDL_GetPerformanceFrequency();
    frameTime = 0;
    totalTime = 0;
}

void RendererSDL::updateTimer()
{
    const uint64_t counter = SDL_GetPerformanceCounter();
    frameTime = static_cast<double>(counter - lastCounter) / static_cast<double>(counterFrequency);
    totalTime += frameTime;
    lastCounter = counter;
}

} // namespace Rend

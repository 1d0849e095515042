// The frame loop, the window layer's events and its failures, each test in its own window.
#include "Rend/RecordingApp.h"
#include "Rend/VideoSession.h"

#include <GL/glew.h>
#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

namespace {

using RendTest::RecordingApp;
using Log = std::vector<std::string>;
using Pixel = std::array<GLubyte, 4>;

class HoldVideo : public testing::Environment {
    void SetUp() override { RendTest::holdVideoSession(); }
};

const testing::Environment* const kHoldVideo = testing::AddGlobalTestEnvironment(new HoldVideo);

// Nothing of a closed window may stay current.
void expectReleased(const RecordingApp& app)
{
    EXPECT_FALSE(app.hasWindow());
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    EXPECT_EQ(SDL_GL_GetCurrentWindow(), nullptr);
}

SDL_Window* currentWindow()
{
    return SDL_GL_GetCurrentWindow();
}

void push(SDL_Event event)
{
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

SDL_Event windowEvent(Uint8 kind, int data1 = 0, int data2 = 0)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = kind;
    e.window.windowID = SDL_GetWindowID(currentWindow());
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

SDL_Event keyEvent(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0)
{
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

SDL_Event buttonEvent(Uint32 type, Uint8 button, int x, int y)
{
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event motionEvent(int x, int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event wheelEvent(int dx, int dy, int mouseX, int mouseY, Uint32 direction = SDL_MOUSEWHEEL_NORMAL)
{
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.x = dx;
    e.wheel.y = dy;
    e.wheel.direction = direction;
    e.wheel.mouseX = mouseX;
    e.wheel.mouseY = mouseY;
    return e;
}

// Runs the application and returns the message of the error that ended run ("" if none).
std::string runFailing(RecordingApp& app)
{
    try {
        app.run();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

TEST(FrameLoop, CallsInitResizeThenIdleAndDisplayUntilQuitThenExit)
{
    RecordingApp app;
    app.quitOnIdle(3);
    app.initHook = [](RecordingApp& a) { a.reserveVertexBuffer(64); };
    app.run();

    // The quit inside the third onIdle closes the window at once (onExit), the current
    // frame still displays, and the next message check ends the loop.
    EXPECT_EQ(app.only({"init", "resize", "idle", "display", "exit"}),
              (Log{"init", "resize 640 480 640 480", "idle", "display", "idle", "display",
                   "idle", "exit", "display"}));
    EXPECT_EQ(app.swaps, 3);
    expectReleased(app);
    EXPECT_EQ(app.getVertexCapacity(), 0u) << "shutdown frees the scratch vertices";
}

TEST(FrameLoop, ClockStartsAfterStartUpAndAdvancesEachFrame)
{
    RecordingApp app;
    // A slow load; the wall time from its end to the first frame bounds that frame's clock
    // however busy the machine is.
    Uint64 loadEnd = 0;
    double wallToFirstIdle = 0;
    app.initHook = [&](RecordingApp&) {
        SDL_Delay(500);
        loadEnd = SDL_GetPerformanceCounter();
    };
    app.idleHook = [&](RecordingApp& a) {
        if (a.idleTimes.size() == 1)
            wallToFirstIdle = double(SDL_GetPerformanceCounter() - loadEnd) / double(SDL_GetPerformanceFrequency());
        if (a.idleTimes.size() == 5)
            a.quit();
        else
            SDL_Delay(20);
    };
    app.run();

    ASSERT_EQ(app.idleTimes.size(), 5u);
    EXPECT_GE(app.idleTimes[0], 0.0f);
    EXPECT_LE(app.idleTimes[0], wallToFirstIdle + 1e-3) << "the load time must not count";
    for (size_t i = 1; i < app.idleTimes.size(); ++i)
        EXPECT_GE(app.idleTimes[i] - app.idleTimes[i - 1], 0.019f) << "frame " << i;
    EXPECT_GE(app.getFrameTime(), 0.019);
    EXPECT_NEAR(app.getTime(), app.idleTimes.back(), 1e-3);
}

TEST(FrameLoop, ExceptionFromCallbackLeavesRunAndTheWindowIsReleasedWithTheApp)
{
    auto app = std::make_unique<RecordingApp>();
    app->idleHook = [](RecordingApp&) { throw std::runtime_error("from onIdle"); };
    EXPECT_EQ(runFailing(*app), "from onIdle");
    EXPECT_TRUE(app->hasWindow());
    EXPECT_EQ(app->only({"exit"}).size(), 0u);
    app.reset();
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    EXPECT_EQ(SDL_GL_GetCurrentWindow(), nullptr);
}

// An application that asks to quit again while it is being closed.
class QuitOnExitApp : public RecordingApp {
public:
    void onExit() override
    {
        RecordingApp::onExit();
        quit();
    }
};

TEST(FrameLoop, QuitWhileClosingIsNotASecondClose)
{
    QuitOnExitApp app;
    app.quitOnIdle(1);
    app.run();
    EXPECT_EQ(app.only({"exit"}).size(), 1u);
    expectReleased(app);
}

TEST(FrameLoop, TextureUnitsAreTheDriversCappedAtEight)
{
    RecordingApp app;
    GLint driverUnits = 0;
    app.initHook = [&](RecordingApp&) { glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &driverUnits); };
    app.quitOnIdle(1);
    app.run();
    ASSERT_GT(driverUnits, 0);
    EXPECT_EQ(app.getTextureUnitCount(), std::min(driverUnits, 8));
}

TEST(FrameLoop, EventDrivenLoopDisplaysOncePerEventAndNeverIdles)
{
    RecordingApp app;
    app.setEventDriven(true);
    app.initHook = [](RecordingApp& a) {
        a.redraw();  // wakes the waiting loop
        a.redraw();
        push(windowEvent(SDL_WINDOWEVENT_CLOSE));
    };
    app.run();

    EXPECT_TRUE(app.idleTimes.empty());
    EXPECT_GE(app.messagesHandled, 3);
    EXPECT_EQ(static_cast<int>(app.only({"display"}).size()), app.messagesHandled);
    EXPECT_EQ(app.swaps, app.messagesHandled);
    EXPECT_EQ(app.only({"exit"}).size(), 1u);
}

TEST(FrameLoop, RedrawOutsideTheLoopDisplaysAndSwapsAtOnce)
{
    RecordingApp app;
    app.initHook = [](RecordingApp& a) {
        a.redraw();
        a.quit();
    };
    app.run();
    EXPECT_EQ(app.only({"init", "display", "exit"}), (Log{"init", "display", "exit"}));
    EXPECT_EQ(app.swaps, 1);
}

// A renderer run again makes a new context: the window's copy of the picture works in it too.
TEST(FrameLoop, RunAgainTheWindowStillGetsThePicture)
{
    RecordingApp app;
    for (int run = 0; run < 2; ++run) {
        Pixel shown{};
        GLenum error = GL_NO_ERROR;
        app.initHook = [&](RecordingApp& a) {
            a.setClearColor(1, 0, 0, 1);
            a.clear(1);
            a.presentScreen(a.getWindowWidth(), a.getWindowHeight());
            glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
            glReadBuffer(GL_BACK);
            glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, shown.data());
            error = glGetError();
            a.quit();
        };
        app.run();
        EXPECT_EQ(shown, (Pixel{255, 0, 0, 255})) << "run " << run;
        EXPECT_EQ(error, GLenum(GL_NO_ERROR)) << "run " << run;
    }
}

// Closing from outside: the close button and the system's quit request.
class ClosedFromOutside : public testing::TestWithParam<bool> {};

TEST_P(ClosedFromOutside, EndsTheLoopAfterExit)
{
    const bool systemQuit = GetParam();
    RecordingApp app;
    app.idleHook = [systemQuit](RecordingApp& a) {
        if (a.idleTimes.size() != 2)
            return;
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        push(systemQuit ? quit : windowEvent(SDL_WINDOWEVENT_CLOSE));
    };
    app.run();

    // The close is handled by the message check of the third iteration, which then still
    // runs its frame.
    const Log loop = app.only({"idle", "display", "exit"});
    ASSERT_GE(loop.size(), 4u);
    EXPECT_EQ(Log(loop.end() - 3, loop.end()), (Log{"exit", "idle", "display"}));
    EXPECT_EQ(app.only({"exit"}).size(), 1u);
    expectReleased(app);
}

INSTANTIATE_TEST_SUITE_P(Window, ClosedFromOutside, testing::Values(false, true),
                         [](const auto& c) { return std::string(c.param ? "SystemQuit" : "CloseButton"); });

TEST(WindowEvents, KeysMouseFocusAndSizeReachTheCallbacks)
{
    RecordingApp app;
    app.initHook = [](RecordingApp& a) {
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // only our own events from here on
        a.log.clear();

        push(keyEvent(SDL_KEYDOWN, SDLK_PAGEUP));
        for (int i = 0; i < 3; ++i)  // a held key repeats
            push(keyEvent(SDL_KEYDOWN, SDLK_a, KMOD_LSHIFT, i > 0));
        push(keyEvent(SDL_KEYUP, SDLK_F1));
        push(keyEvent(SDL_KEYUP, SDLK_ESCAPE));
        push(motionEvent(10, 20));
        push(buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 6));
        push(buttonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 7, 8));
        push(buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 9, 10));
        push(buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 1, 1));  // not reported
        push(wheelEvent(0, 1, 30, 40));                               // away from the user
        push(wheelEvent(0, -2, 31, 41));
        push(wheelEvent(0, 1, 32, 42, SDL_MOUSEWHEEL_FLIPPED));
        push(wheelEvent(1, 0, 33, 43));  // sideways: not reported
        push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
        push(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
        push(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 320, 200)); // only the window's copy follows
        push(windowEvent(SDL_WINDOWEVENT_CLOSE));
    };
    app.run();

    // onResize follows onInit, with the show's picture's size, which a change of the window's
    // size leaves as it is; then the events come in the order they were pushed. The
    // wheel reports positions from the window's outer corner; without a window
    // manager (as under Xvfb) the frame is empty, so they equal the client positions.
    EXPECT_EQ(app.only({"keyDown", "keyUp", "mouseMove", "mouseDown", "mouseUp", "focus",
                        "focusLost", "resize", "exit"}),
              (Log{"resize 640 480 640 480", "keyDown 280", "keyDown 65", "keyDown 65", "keyDown 65", "keyUp 0",
                   "keyUp 27", "mouseMove 10 20", "mouseDown 5 6 1", "mouseUp 7 8 2",
                   "mouseDown 9 10 3", "mouseDown 30 40 5", "mouseDown 31 41 4",
                   "mouseDown 32 42 4", "focusLost", "focus", "exit"}));
}

TEST(WindowEvents, EventsAfterTheWindowClosedReachNobody)
{
    RecordingApp app;
    app.initHook = [](RecordingApp&) {
        push(windowEvent(SDL_WINDOWEVENT_CLOSE));
        push(keyEvent(SDL_KEYUP, SDLK_ESCAPE));
    };
    app.run();
    EXPECT_TRUE(app.only({"keyUp"}).empty());
    app.swapBuffers();  // no window: nothing to present, nothing to crash
    app.quit();
    EXPECT_EQ(app.only({"exit"}).size(), 1u);
}

TEST(WindowEvents, SetTitleRenamesTheWindowOnly)
{
    RecordingApp app;
    std::string shownTitle;
    app.initHook = [&](RecordingApp& a) {
        a.setTitle("Renamed");
        shownTitle = SDL_GetWindowTitle(currentWindow());
        a.quit();
    };
    app.run();
    EXPECT_EQ(shownTitle, "Renamed");
    EXPECT_EQ(app.getWindowSettings().title, "Morvi");
}

// What the window and the driver were asked for, and what the renderer ended up with.
struct WindowCase {
    const char* name;
    Rend::WindowSettings settings;
    Uint32 windowFlag;   // SDL_WINDOW_BORDERLESS (full screen on X, asked of the window manager) or 0
    int windowWidth;     // the window's pixels
    int windowHeight;
    int samples;         // the settings' samples after opening
    int glSampleBuffers; // what the show's picture reports
    int glSamples;
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

Rend::WindowSettings settingsOf(int width, int height, bool fullscreen, int samples)
{
    Rend::WindowSettings s;
    s.width = width;
    s.height = height;
    s.fullscreen = fullscreen;
    s.samples = samples;
    return s;
}

// Xvfb's screen is 1280x1024 and offers that one display mode; Mesa's llvmpipe makes
// multisampled pictures of 4 samples at most.
const WindowCase kWindowCases[] = {
    {"Windowed", settingsOf(640, 480, false, 1), 0, 640, 480, 1, 0, 0},
    {"FullscreenCoversTheMonitorAtAnySize", settingsOf(800, 600, true, 1), SDL_WINDOW_BORDERLESS, 1280, 1024, 1, 0, 0},
    {"FullscreenOfTheMonitorsOwnSize", settingsOf(1280, 1024, true, 1), SDL_WINDOW_BORDERLESS, 1280, 1024, 1, 0, 0},
    {"MultisampleSearchSettlesOnTheDriversCount", settingsOf(640, 480, false, 8), 0, 640, 480, 4, 1, 4},
    {"MultisampleTwoFindsTheDriversCountToo", settingsOf(640, 480, false, 2), 0, 640, 480, 4, 1, 4},
};

class WindowCreation : public testing::TestWithParam<WindowCase> {};

TEST_P(WindowCreation, GivesTheWindowAndPictureTheDisplayAndDriverAllow)
{
    const WindowCase& c = GetParam();
    RecordingApp app;
    app.setWindowSettings(c.settings);
    Uint32 flags = 0;
    int clientW = 0, clientH = 0;
    GLint sampleBuffers = -1, samples = -1;
    GLboolean multisampleOn = GL_FALSE;
    std::array<GLubyte, 4> read{};
    GLenum readError = GL_NO_ERROR;
    app.initHook = [&](RecordingApp& a) {
        flags = SDL_GetWindowFlags(currentWindow());
        SDL_GL_GetDrawableSize(currentWindow(), &clientW, &clientH);
        glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
        glGetIntegerv(GL_SAMPLES, &samples);
        multisampleOn = glIsEnabled(GL_MULTISAMPLE);
        // The picture reads back as drawn, multisampled or not.
        a.setClearColor(1, 0, 0, 1);
        a.clear(1);
        a.prepareScreenRead();
        glReadPixels(3, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
        readError = glGetError();
        a.quit();
    };
    app.run();

    EXPECT_EQ(app.only({"init", "exit"}), (Log{"init", "exit"}));
    EXPECT_EQ(app.getWindowSettings().fullscreen, c.settings.fullscreen);
    EXPECT_EQ(flags & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS), c.windowFlag);
    EXPECT_EQ(clientW, c.windowWidth);
    EXPECT_EQ(clientH, c.windowHeight);
    EXPECT_EQ(app.getWindowWidth(), c.settings.width); // the picture keeps the show's size
    EXPECT_EQ(app.getWindowHeight(), c.settings.height);
    EXPECT_EQ(app.getWindowSettings().samples, c.samples);
    EXPECT_EQ(sampleBuffers, c.glSampleBuffers);
    EXPECT_EQ(samples, c.glSamples);
    if (c.samples > 1) {
        EXPECT_TRUE(multisampleOn);
    }
    EXPECT_EQ(readError, GLenum(GL_NO_ERROR));
    EXPECT_EQ(read, (std::array<GLubyte, 4>{255, 0, 0, 255}));
}

INSTANTIATE_TEST_SUITE_P(Window, WindowCreation, testing::ValuesIn(kWindowCases),
                         [](const auto& c) { return std::string(c.param.name); });

// The window has colour alone; the depth the settings ask for is the picture's.
TEST(WindowFailure, DepthNoPictureCanHold)
{
    RecordingApp app;
    Rend::WindowSettings settings;
    settings.depthBits = 64;
    app.setWindowSettings(settings);
    EXPECT_EQ(runFailing(app), "Unable to make the show's picture (640 x 480 framebuffer)");
    EXPECT_EQ(app.log, Log{"exit"}) << "the window's close path ran; onInit did not";
    expectReleased(app);
}

TEST(WindowFailure, ContextTheDriverCannotMake)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 9);  // no driver offers OpenGL 9
    RecordingApp app;
    const std::string error = runFailing(app);
    SDL_GL_ResetAttributes();
    EXPECT_EQ(error, "Unable to create OpenGL context");
    // The window existed: its close path ran, although onInit never did.
    EXPECT_EQ(app.log, Log{"exit"});
    expectReleased(app);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// GLEW here reaches its extensions through GLX: a context made through EGL gives it no
// display to ask, so the extension loader refuses to start, and says so (as it does with
// SDL's Wayland driver).
TEST(WindowFailure, ExtensionLoaderThatCannotStart)
{
    // Kept loaded, so that what the EGL driver leaves behind is reported under its name.
    ASSERT_TRUE(dlopen("libEGL_mesa.so.0", RTLD_NOW | RTLD_NODELETE)) << dlerror();
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    RecordingApp app;
    const std::string error = runFailing(app);
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, nullptr);
    EXPECT_EQ(error, "glewInit() failed: no GLX display (OpenGL is reached through GLX only: on Wayland the "
                     "player runs through XWayland)");
    EXPECT_EQ(app.log, Log{"exit"}) << "the window's close path ran; onInit did not";
    expectReleased(app);
}

} // namespace

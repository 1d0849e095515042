// The desktop's display mode after each way the `player` program ends, under a real X server
// whose mode XRandR switches (Xorg with the dummy driver, XorgServer): the player shows its
// shows at 1024x768 full screen, and however it ends (the show's end, Escape, the window
// closed, an error, a stop signal between frames or in a frame or load that does not end,
// the frame watchdog's last resort, SIGKILL, a crash) the desktop is at 1920x1080 again once
// it and every process it made have ended, with the exit code the README gives. The
// watchdog's last-resort box comes up on the desktop in its own mode, with the player's
// windows taken off the screen, also under a window manager that frames them.
#include "Player/support/PlayerProcess.h"

#include "Player/support/CaseName.h"
#include "Player/support/HeavyFrames.h"
#include "Player/support/ManyResources.h"
#include "Player/support/DesktopModes.h"
#include "Player/support/OnXorg.h"
#include "Player/support/PlayerWindows.h"
#include "Player/support/WindowManager.h"
#include "Player/support/SharedXorgServer.h"
#include "Player/support/XorgServer.h"

#include "show/ShowWriter.h"
#include "show/TrackParts.h"

#include "EFX/EFXRegistration.h"
#include "EFX/track/Track.h"
#include "EFX/track/TrackResource.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Xlib's macros (None, Bool, Status) clash with GoogleTest's names: it comes last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>

#include "Rend/platform/ScreenLayout.h"
#include "Rend/platform/WindowOwner.h"

namespace {

using PlayerTest::PlayerProcess;
using PlayerTest::PlayerRun;
using PlayerTest::StopPlan;
using PlayerTest::XorgServer;
using PlayerTest::sharedServer;
using PlayerTest::currentMode;
using PlayerTest::setMode;
using PlayerTest::DisplayHandle;
using PlayerTest::OnXorg;
using PlayerTest::screenSize;
using PlayerTest::askToClose;
using PlayerTest::childrenOf;
using PlayerTest::findWindow;
using PlayerTest::isMapped;
using PlayerTest::isTitled;
using PlayerTest::sendKey;
using PlayerTest::topLevelWindows;

const std::string kDesktopMode = XorgServer::kDesktopMode;
const std::string kShowMode = XorgServer::kShowMode; // the player's full-screen size

enum class Content {
    EndingShow,  // a tunnel for 3 s of music: it ends by itself
    HeldFrame,   // a tunnel with no music: its first frame is drawn again and again
    SlowLoad,    // reads for many seconds
    FailingLoad, // reads for a moment, then fails
    HeavyFrame,  // one frame far past a frame limit of 2 s, inside the GL driver
};

void writeContent(PlayerProcess& player, Content content)
{
    using PlayerTest::emptyResourcesContainer;
    using PlayerTest::kSlowLoadResources;
    switch (content) {
    case Content::EndingShow:
    case Content::HeldFrame:
        PlayerTest::writeTunnelShow(player, content == Content::EndingShow);
        break;
    case Content::SlowLoad:
        PlayerTest::saveGzip(player.folder() + "/demo.ppz",
                             emptyResourcesContainer(kSlowLoadResources, kSlowLoadResources));
        break;
    case Content::FailingLoad: // a second or so of empty resources, then garbage where more were announced
        PlayerTest::saveGzip(player.folder() + "/demo.ppz",
                             emptyResourcesContainer(0xFFFFFFFF, kSlowLoadResources / 10) + std::string(4096, '\xFF'));
        break;
    case Content::HeavyFrame:
        player.setFrameLimit(2);
        for (const PlayerTest::HeavyFrame& kind : PlayerTest::heavyFrames())
            if (kind.name == "LoopCountFromTheEffectsUniform")
                PlayerTest::saveHeavyShow(player, kind);
        break;
    }
}

// What the test does once the show is up at the player's mode.
enum class Act { Nothing, Signal, Escape, CloseWindow };

struct EndCase {
    std::string name;
    Content content;
    Act act;
    int signal;        // Act::Signal: to the process group (as Ctrl+C sends it) or the PID
    double holdSec;    // the capture hook holds each show frame this long; 0: it does not
    int exitCode;      // -1: ended by `endSignal`
    int endSignal;
};

void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

class DisplayModeTest : public OnXorg, public testing::WithParamInterface<EndCase> {};

TEST_P(DisplayModeTest, PutBackHoweverThePlayerEnds)
{
    const EndCase& c = GetParam();
    PlayerProcess player;
    player.setDisplay(sharedServer->name());
    writeContent(player, c.content);
    StopPlan plan;
    plan.captureFrames = true; // no error box to wait on; the frames tell the state
    plan.captureTimes = "0";
    plan.frameSeconds = c.holdSec;
    if (c.holdSec > 0)
        player.setFrameLimit(120); // the held frame is no overrun
    // Signal 0 sends nothing: the run only waits for the player's own end.
    plan.signals = {{c.act == Act::Signal ? c.signal : 0, c.act == Act::Signal ? 0.5 : 1e6}};
    plan.timeoutSec = 120;
    const bool loads = c.content == Content::SlowLoad || c.content == Content::FailingLoad;
    const std::string readyFile = player.folder() + "/frames/" + (loads ? "loading-0" : "show-0") + ".ppm";
    bool sawShowMode = false;
    const PlayerRun run = player.stopWhen(
        [&](pid_t pid) {
            sawShowMode = sawShowMode || currentMode(display.get()) == kShowMode;
            const bool started = c.act == Act::Nothing || std::filesystem::exists(readyFile);
            if (!sawShowMode || !started)
                return false;
            if (c.act == Act::Escape || c.act == Act::CloseWindow) {
                const Window window = findWindow(display.get(), pid);
                if (!window)
                    return false;
                if (c.act == Act::Escape)
                    sendKey(display.get(), window, XK_Escape);
                else
                    askToClose(display.get(), window);
            }
            return true;
        },
        plan);
    const std::string after = currentMode(display.get());
    std::printf("| %s | %d | %s | %s | %s |\n", c.name.c_str(), run.endSignal ? -run.endSignal : run.exitCode,
                kDesktopMode.c_str(), sawShowMode ? kShowMode.c_str() : "(not seen)", after.c_str());
    RecordProperty("modeAfter", after);

    ASSERT_FALSE(run.timedOut) << run.errorText;
    EXPECT_TRUE(sawShowMode) << "the player never switched to " << kShowMode << ": the check proves nothing";
    if (c.act == Act::Signal) {
        EXPECT_EQ(run.signalsSent, 1) << "it ended before the signal\n" << run.errorText;
    }
    EXPECT_EQ(run.exitCode, c.exitCode) << "ended by signal " << run.endSignal << "\n" << run.errorText;
    EXPECT_EQ(run.endSignal, c.endSignal) << run.errorText;
    EXPECT_EQ(after, kDesktopMode) << "the desktop's mode once the player and all it made had ended";
}

const EndCase kEnds[] = {
    {"TrackEnd", Content::EndingShow, Act::Nothing, 0, 0, 0, 0},
    {"Escape", Content::HeldFrame, Act::Escape, 0, 0, 0, 0},
    {"WindowClosed", Content::HeldFrame, Act::CloseWindow, 0, 0, 0, 0},
    {"Error", Content::FailingLoad, Act::Nothing, 0, 0, 1, 0},
    {"SignalBetweenFrames", Content::HeldFrame, Act::Signal, SIGTERM, 0, 0, 0},
    {"SignalInAFrameThatDoesNotEnd", Content::HeldFrame, Act::Signal, SIGINT, 10, 128 + SIGINT, 0},
    {"SignalInALoadThatDoesNotEnd", Content::SlowLoad, Act::Signal, SIGTERM, 0, 128 + SIGTERM, 0},
    {"WatchdogLastResort", Content::HeavyFrame, Act::Nothing, 0, 0, 1, 0},
    {"Killed", Content::HeldFrame, Act::Signal, SIGKILL, 0, -1, SIGKILL},
    {"Crash", Content::HeldFrame, Act::Signal, SIGABRT, 0, -1, SIGABRT}, // as abort() ends it
};

INSTANTIATE_TEST_SUITE_P(Ends, DisplayModeTest, testing::ValuesIn(kEnds), PlayerTest::caseName<EndCase>);

// The frame watchdog's last resort as a user meets it: its box comes up on top, on the
// desktop in its own mode, while the player is stuck in the GL driver, with the player's
// windows taken off the screen (a window manager may keep a full-screen window over any
// other), whether they are the root's children or in a window manager's frames. Closing the
// box ends the player with exit code 1; a player killed meanwhile takes the box with it.
// Either way the mode stays the desktop's.
struct BoxCase {
    std::string name;
    bool underWindowManager; // openbox frames every window: the player's is no child of the root
    bool killPlayer; // SIGKILL to the player while the box is up; else the box is closed (Return)
    int exitCode;
    int endSignal;
};

void PrintTo(const BoxCase& c, std::ostream* os)
{
    *os << c.name;
}

// The layout the guard records is put back whether the show's mode left the screen's size
// alone (as the player's window layer does) or shrank the screen with it.
TEST_F(OnXorg, ScreenLayoutPutsBackTheDesktop)
{
    const Rend::ScreenLayout desktop = Rend::ScreenLayout::read(display.get());
    ASSERT_FALSE(desktop.empty()) << "the server has no XRandR 1.2";
    for (const bool resizeScreen : {false, true}) {
        SCOPED_TRACE(resizeScreen ? "screen resized with the mode" : "screen left at its size");
        setMode(display.get(), kShowMode, resizeScreen);
        ASSERT_EQ(currentMode(display.get()), kShowMode);
        ASSERT_EQ(screenSize(display.get()), resizeScreen ? kShowMode : kDesktopMode);
        EXPECT_NE(Rend::ScreenLayout::read(display.get()), desktop);
        EXPECT_EQ(desktop.restore(display.get()), std::vector<std::string>{}) << "the guard's lines";
        EXPECT_EQ(currentMode(display.get()), kDesktopMode);
        EXPECT_EQ(screenSize(display.get()), kDesktopMode);
        EXPECT_EQ(Rend::ScreenLayout::read(display.get()), desktop);
    }
}

// Every window below `parent`, each before its children.
void collectWindows(Display* display, Window parent, std::vector<Window>& windows)
{
    for (const Window child : childrenOf(display, parent)) {
        windows.push_back(child);
        collectWindows(display, child, windows);
    }
}

// Every window on the screen, at any depth: under a window manager a program's window is in
// a frame of the manager's.
std::vector<Window> allWindows(Display* display)
{
    std::vector<Window> windows;
    collectWindows(display, DefaultRootWindow(display), windows);
    return windows;
}

// The root's child that holds the window (the window itself when no frame does), or 0.
Window topLevelOf(Display* display, Window window)
{
    const Window screenRoot = DefaultRootWindow(display);
    for (;;) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        if (parent == screenRoot)
            return window;
        window = parent;
    }
}

// The viewable window titled `title`, at any depth, or 0.
Window findTitled(Display* display, const std::string& title)
{
    for (const Window window : allWindows(display))
        if (isTitled(display, window, title) && isMapped(display, window))
            return window;
    return 0;
}

// The windows `owner` made, at any depth, viewable or not.
std::vector<Window> windowsOf(Display* display, pid_t owner)
{
    std::vector<Window> windows;
    for (const Window window : allWindows(display))
        if (Rend::windowOwner(display, window) == owner)
            windows.push_back(window);
    return windows;
}

// A viewable child of the root stacked over the one that holds `window` and covering part of
// it, or 0. Windows a window manager keeps off the screen cover nothing.
Window windowOver(Display* display, Window window)
{
    const Window top = topLevelOf(display, window);
    XWindowAttributes held{};
    if (!XGetWindowAttributes(display, top, &held))
        return 0;
    bool above = false;
    for (const Window other : topLevelWindows(display)) {
        XWindowAttributes over{};
        if (!above) {
            above = other == top;
            continue;
        }
        if (!XGetWindowAttributes(display, other, &over) || over.map_state != IsViewable)
            continue;
        const int heldRight = held.x + held.width + 2 * held.border_width;
        const int heldBottom = held.y + held.height + 2 * held.border_width;
        const int overRight = over.x + over.width + 2 * over.border_width;
        const int overBottom = over.y + over.height + 2 * over.border_width;
        if (over.x < heldRight && held.x < overRight && over.y < heldBottom && held.y < overBottom)
            return other;
    }
    return 0;
}

class LastResortBoxTest : public OnXorg, public testing::WithParamInterface<BoxCase> {};

TEST_P(LastResortBoxTest, ComesUpOnTheDesktop)
{
    const BoxCase& c = GetParam();
    std::unique_ptr<PlayerTest::WindowManager> manager;
    if (c.underWindowManager) {
        manager = std::make_unique<PlayerTest::WindowManager>(sharedServer->name());
        if (!manager->running())
            GTEST_SKIP() << "no window manager: " << manager->failure();
    }
    PlayerProcess player;
    player.setDisplay(sharedServer->name());
    writeContent(player, Content::HeavyFrame);
    StopPlan plan;
    // Closing the box sends nothing (signal 0).
    plan.signals = {{c.killPlayer ? SIGKILL : 0, c.killPlayer ? 0.0 : 1e6}};
    plan.toGroup = false;
    plan.timeoutSec = 120; // a box no one could close, or one that outlives the player, hangs here
    bool sawShowMode = false;
    bool sawPlayerFramed = false; // the window manager's case proves something only then
    bool boxOnTop = false;
    bool playerWindowLeft = false; // only the last resort shows the box with the player's window still there
    bool playerWindowsHidden = false;
    std::string modeWithBox;
    const PlayerRun run = player.stopWhen(
        [&](pid_t pid) {
            const std::string mode = currentMode(display.get());
            sawShowMode = sawShowMode || mode == kShowMode;
            const Window box = findTitled(display.get(), "std::runtime_error");
            if (!box) {
                for (const Window window : windowsOf(display.get(), pid))
                    sawPlayerFramed = sawPlayerFramed || topLevelOf(display.get(), window) != window;
                return false;
            }
            modeWithBox = mode;
            boxOnTop = windowOver(display.get(), box) == 0;
            const std::vector<Window> playerWindows = windowsOf(display.get(), pid);
            playerWindowLeft = !playerWindows.empty();
            playerWindowsHidden = true;
            for (const Window window : playerWindows)
                playerWindowsHidden = playerWindowsHidden && !isMapped(display.get(), window);
            if (!c.killPlayer)
                sendKey(display.get(), box, XK_Return);
            return true;
        },
        plan);
    const std::string after = currentMode(display.get());
    std::printf("| LastResortBox%s | %d | %s | %s, box at %s | %s |\n", c.name.c_str(),
                run.endSignal ? -run.endSignal : run.exitCode, kDesktopMode.c_str(),
                sawShowMode ? kShowMode.c_str() : "(not seen)", modeWithBox.c_str(), after.c_str());

    ASSERT_FALSE(run.timedOut) << run.errorText;
    EXPECT_TRUE(sawShowMode) << "the player never switched to " << kShowMode;
    if (c.underWindowManager) {
        EXPECT_TRUE(sawPlayerFramed) << "the player's window was never in a frame: the case proves nothing";
    }
    ASSERT_FALSE(modeWithBox.empty()) << "no box came up\n" << run.errorText;
    EXPECT_EQ(modeWithBox, kDesktopMode) << "the mode while the box was up";
    EXPECT_TRUE(boxOnTop) << "the box came up under another window";
    EXPECT_TRUE(playerWindowLeft) << "the player's window was gone: the main thread showed the box, not the last resort";
    EXPECT_TRUE(playerWindowsHidden) << "a window of the player's was still on the screen with the box";
    EXPECT_EQ(run.exitCode, c.exitCode) << "ended by signal " << run.endSignal << "\n" << run.errorText;
    EXPECT_EQ(run.endSignal, c.endSignal);
    EXPECT_FALSE(findTitled(display.get(), "std::runtime_error")) << "the box outlived the player";
    EXPECT_EQ(after, kDesktopMode);
}

const BoxCase kBoxCases[] = {
    {"Closed", false, false, 1, 0},
    {"PlayerKilled", false, true, -1, SIGKILL},
    {"ClosedUnderAWindowManager", true, false, 1, 0},
};

INSTANTIATE_TEST_SUITE_P(LastResort, LastResortBoxTest, testing::ValuesIn(kBoxCases),
                         PlayerTest::caseName<BoxCase>);

} // namespace

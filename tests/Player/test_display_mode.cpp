// The desktop's layout after each way the `player` program ends, under a real X server with
// monitors (Xorg with the dummy driver, XorgServer): the player shows its shows full screen in
// a borderless window over the primary monitor and sets no display mode, so however it ends
// (the show's end, Escape, the window closed, an error, a stop signal between frames or in a
// frame or load that does not end, the frame watchdog's last resort, SIGKILL, a crash) a
// watcher that looks every 20 ms sees the layout never change until it and every process it
// made have ended, and it ends with the exit code the README gives. The watchdog's last-resort
// box comes up on the desktop from the display guard, with the player's windows taken off the
// screen, also under a window manager that frames them, and never outlives the player.
#include "Player/support/PlayerProcess.h"

#include "Player/support/CaseName.h"
#include "Player/support/HeavyFrames.h"
#include "Player/support/ManyResources.h"
#include "Player/support/DesktopModes.h"
#include "Player/support/LayoutWatcher.h"
#include "Player/support/desktop/OnXorg.h"
#include "Player/support/PlayerWindows.h"
#include "Player/support/desktop/WindowManager.h"
#include "Player/support/desktop/SharedXorgServer.h"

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
#include <X11/keysym.h>

namespace {

using PlayerTest::DisplayLayout;
using PlayerTest::LayoutWatcher;
using PlayerTest::OnXorg;
using PlayerTest::PlayerProcess;
using PlayerTest::PlayerRun;
using PlayerTest::StopPlan;
using PlayerTest::XWindow;
using PlayerTest::askToClose;
using PlayerTest::isMapped;
using PlayerTest::isTitled;
using PlayerTest::sendKey;
using PlayerTest::sharedServer;
using PlayerTest::topLevelWindows;
using PlayerTest::windowsOf;

// Whether a window of the player's covers the monitor the show plays on exactly.
bool coversTheMonitor(Display* display, pid_t player, const DisplayLayout& desktop)
{
    const XWindow window = PlayerTest::shownWindowOf(display, player);
    return window && PlayerTest::placeOnScreen(display, window) == desktop.showsMonitor()->place.text();
}

// Each layout seen, one a line.
std::string listed(const std::vector<DisplayLayout>& layouts)
{
    std::string text;
    for (const DisplayLayout& layout : layouts)
        text += "\n  " + layout.text();
    return text;
}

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

// What the test does once the show is up full screen.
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

class DisplayLayoutTest : public OnXorg, public testing::WithParamInterface<EndCase> {};

TEST_P(DisplayLayoutTest, StaysHoweverThePlayerEnds)
{
    const EndCase& c = GetParam();
    LayoutWatcher watcher(sharedServer->name());
    ASSERT_TRUE(watcher.running()) << watcher.failure();
    const DisplayLayout desktop = watcher.seen().front();
    ASSERT_TRUE(desktop.showsMonitor()) << desktop.text();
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
    bool sawFullScreen = false;
    const PlayerRun run = player.stopWhen(
        [&](pid_t pid) {
            sawFullScreen = sawFullScreen || coversTheMonitor(display.get(), pid, desktop);
            const bool started = c.act == Act::Nothing || std::filesystem::exists(readyFile);
            if (!sawFullScreen || !started)
                return false;
            if (c.act == Act::Escape || c.act == Act::CloseWindow) {
                const XWindow window = PlayerTest::shownWindowOf(display.get(), pid);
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
    watcher.stop();
    const std::vector<DisplayLayout> seen = watcher.seen();
    std::printf("| %s | %d | %zu layout(s) seen |\n", c.name.c_str(), run.endSignal ? -run.endSignal : run.exitCode,
                seen.size());

    ASSERT_FALSE(run.timedOut) << run.errorText;
    EXPECT_TRUE(sawFullScreen) << "the player's window never covered " << desktop.showsMonitor()->place.text()
                               << ": the check proves nothing";
    if (c.act == Act::Signal) {
        EXPECT_EQ(run.signalsSent, 1) << "it ended before the signal\n" << run.errorText;
    }
    EXPECT_EQ(run.exitCode, c.exitCode) << "ended by signal " << run.endSignal << "\n" << run.errorText;
    EXPECT_EQ(run.endSignal, c.endSignal) << run.errorText;
    EXPECT_EQ(seen.size(), 1u) << "the layouts seen until the player and all it made had ended:" << listed(seen);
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

INSTANTIATE_TEST_SUITE_P(Ends, DisplayLayoutTest, testing::ValuesIn(kEnds), PlayerTest::caseName<EndCase>);

// The frame watchdog's last resort as a user meets it: its box comes up on top, from the
// display guard, while the player is stuck in the GL driver, with the player's windows taken
// off the screen (a window manager may keep a full-screen window over any other), whether
// they are the root's children or in a window manager's frames. Closing the box ends the
// player with exit code 1; a player killed meanwhile takes the box with it. Either way the
// layout never changes.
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
    for (const Window window : PlayerTest::allWindows(display))
        if (isTitled(display, window, title) && isMapped(display, window))
            return window;
    return 0;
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
    LayoutWatcher watcher(sharedServer->name());
    ASSERT_TRUE(watcher.running()) << watcher.failure();
    const DisplayLayout desktop = watcher.seen().front();
    ASSERT_TRUE(desktop.showsMonitor()) << desktop.text();
    PlayerProcess player;
    player.setDisplay(sharedServer->name());
    writeContent(player, Content::HeavyFrame);
    StopPlan plan;
    // Closing the box sends nothing (signal 0).
    plan.signals = {{c.killPlayer ? SIGKILL : 0, c.killPlayer ? 0.0 : 1e6}};
    plan.toGroup = false;
    plan.timeoutSec = 120; // a box no one could close, or one that outlives the player, hangs here
    bool sawFullScreen = false;
    bool sawPlayerFramed = false; // the window manager's case proves something only then
    bool boxOnTop = false;
    bool playerWindowLeft = false; // only the last resort shows the box with the player's window still there
    bool playerWindowsHidden = false;
    bool boxCame = false;
    const PlayerRun run = player.stopWhen(
        [&](pid_t pid) {
            sawFullScreen = sawFullScreen || coversTheMonitor(display.get(), pid, desktop);
            const Window box = findTitled(display.get(), "std::runtime_error");
            if (!box) {
                for (const Window window : windowsOf(display.get(), pid))
                    sawPlayerFramed = sawPlayerFramed || topLevelOf(display.get(), window) != window;
                return false;
            }
            boxCame = true;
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
    watcher.stop();
    const std::vector<DisplayLayout> seen = watcher.seen();
    std::printf("| LastResortBox%s | %d | box %s | %zu layout(s) seen |\n", c.name.c_str(),
                run.endSignal ? -run.endSignal : run.exitCode, boxCame ? "came" : "never came", seen.size());

    ASSERT_FALSE(run.timedOut) << run.errorText;
    EXPECT_TRUE(sawFullScreen) << "the player's window never covered " << desktop.showsMonitor()->place.text();
    if (c.underWindowManager) {
        EXPECT_TRUE(sawPlayerFramed) << "the player's window was never in a frame: the case proves nothing";
    }
    ASSERT_TRUE(boxCame) << "no box came up\n" << run.errorText;
    EXPECT_TRUE(boxOnTop) << "the box came up under another window";
    EXPECT_TRUE(playerWindowLeft) << "the player's window was gone: the main thread showed the box, not the last resort";
    EXPECT_TRUE(playerWindowsHidden) << "a window of the player's was still on the screen with the box";
    EXPECT_EQ(run.exitCode, c.exitCode) << "ended by signal " << run.endSignal << "\n" << run.errorText;
    EXPECT_EQ(run.endSignal, c.endSignal);
    EXPECT_FALSE(findTitled(display.get(), "std::runtime_error")) << "the box outlived the player";
    EXPECT_EQ(seen.size(), 1u) << "the layouts seen:" << listed(seen);
}

const BoxCase kBoxCases[] = {
    {"Closed", false, false, 1, 0},
    {"PlayerKilled", false, true, -1, SIGKILL},
    {"ClosedUnderAWindowManager", true, false, 1, 0},
};

INSTANTIATE_TEST_SUITE_P(LastResort, LastResortBoxTest, testing::ValuesIn(kBoxCases),
                         PlayerTest::caseName<BoxCase>);

} // namespace

// Where the show plays and what it leaves, under real display servers: Xorg with the dummy
// video driver (XorgServer: DUMMY0 at 1920x1080 and DUMMY1 at 1280x1024, laid out with xrandr
// as a user does) and Weston's headless backend with XWayland (WestonServer). Full screen is
// a borderless window over the primary monitor: no mode is ever set. A watcher that looks at
// the layout every 20 ms, from before the player starts until it and everything it made have
// ended, sees it never change, but for the user's own change, after which nothing changes.
// While the show plays its window covers the primary exactly, its picture fills the height
// centred with black bars beside it, and every other monitor shows what it showed before.
#include "Player/support/PlayerProcess.h"

#include "Player/support/CaseName.h"
#include "Player/support/DesktopModes.h"
#include "Player/support/DisplayLayout.h"
#include "Player/support/LayoutWatcher.h"
#include "Player/support/desktop/OnXorg.h"
#include "Player/support/PlayerWindows.h"
#include "Player/support/desktop/SharedXorgServer.h"
#include "Player/support/ShownPicture.h"
#include "Player/support/UserWindow.h"
#include "Player/support/desktop/WestonServer.h"
#include "Player/support/desktop/WindowManager.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Xlib's macros (None, Bool, Status) clash with GoogleTest's names: it comes last.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

using PlayerTest::DisplayLayout;
using PlayerTest::PlayerProcess;
using PlayerTest::PlayerRun;
using PlayerTest::ScreenRect;
using PlayerTest::StopPlan;
using PlayerTest::XWindow;

enum class Desktop {
    One,    // DUMMY0 alone, 1920x1080
    Right,  // DUMMY1 1280x1024 at +0+0, DUMMY0 (the primary) 1920x1080 right of it
    Under,  // DUMMY0 (the primary) under DUMMY1
    Weston, // Weston's one 1920x1080 output, through XWayland
};

// What the user does while the show plays.
enum class Act {
    Nothing,
    UsersWindow,       // has a window of their own on the primary from before the show
    SecondPlayer,      // starts a second player
    UsersMode,         // sets the monitor to 800x600
    DensityAndFocus,   // sets 144 dpi; another window takes the focus and gives it back
};

enum class End { Escape, Terminated, Killed };

struct Row {
    std::string name;
    Desktop desktop;
    bool windowManager; // openbox, which frames every window
    Act act;
    End end;
};

void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

const char* const kRight =
    "--output DUMMY1 --mode 1280x1024 --pos 0x0 --output DUMMY0 --mode 1920x1080 --pos 1280x0 --primary";
const char* const kUnder =
    "--output DUMMY1 --mode 1280x1024 --pos 0x0 --output DUMMY0 --mode 1920x1080 --pos 0x1024 --primary";
const char* const kUsersMode = "--output DUMMY0 --mode 800x600";
const char* const kUsersDensity = "--dpi 144";
constexpr double kUsersDpi = 144;
const ScreenRect kUsersWindowPlace{300, 200, 2600, 100}; // on the primary of "right"
constexpr unsigned long kRootColour = 0x305070; // neither black nor the show's
constexpr unsigned long kUsersWindowColour = 0x40A040;

// What standard error never says.
const char* const kNeverSaid[] = {"mode switch", "refused", "X Error of failed request", "display guard:"};

// A signal 0 sends nothing: an Escape run waits for the player's own end.
StopPlan planToEnd(End end)
{
    StopPlan plan;
    plan.captureFrames = true; // no error box; the first frame tells the show is up
    plan.captureTimes = "0";
    plan.timeoutSec = 120; // a hang detector only
    plan.signals = {end == End::Escape ? PlayerTest::Stop{0, 1e6}
                                       : PlayerTest::Stop{end == End::Killed ? SIGKILL : SIGTERM, 0}};
    return plan;
}

// Exit code 0 for Escape; SIGTERM ends it as Escape does between frames, or with 128 + 15 in
// a frame that does not end within half a second.
void expectEnded(const std::string& who, int exitCode, int endSignal, End end, const std::string& errorText)
{
    SCOPED_TRACE(who);
    switch (end) {
    case End::Escape:
        EXPECT_EQ(exitCode, 0) << "ended by signal " << endSignal << "\n" << errorText;
        break;
    case End::Terminated:
        EXPECT_TRUE(exitCode == 0 || exitCode == 128 + SIGTERM)
            << "exit code " << exitCode << ", signal " << endSignal << "\n" << errorText;
        break;
    case End::Killed:
        EXPECT_EQ(endSignal, SIGKILL) << errorText;
        break;
    }
    for (const char* phrase : kNeverSaid)
        EXPECT_EQ(errorText.find(phrase), std::string::npos) << "standard error says \"" << phrase << "\":\n"
                                                             << errorText;
}

// One step of a case while the show plays: `done` looks (and acts) and says whether the
// step is over; `waitsFor` says what it waits for, should it never be.
struct Step {
    std::string waitsFor;
    std::function<bool(pid_t player)> done;
};

class LayoutsTest : public testing::TestWithParam<Row> {
public:
    static void TearDownTestSuite() { weston.reset(); }

protected:
    void SetUp() override
    {
        const Row& row = GetParam();
        if (row.desktop == Desktop::Weston) {
            if (!weston)
                weston = std::make_unique<PlayerTest::WestonServer>();
            if (!weston->running())
                GTEST_SKIP() << "Weston with XWayland could not start: " << weston->failure();
            displayName = weston->name();
        } else {
            if (!PlayerTest::sharedServer->running())
                GTEST_SKIP() << "Xorg with the dummy video driver could not start: "
                             << PlayerTest::sharedServer->failure();
            displayName = PlayerTest::sharedServer->name();
            ASSERT_TRUE(xrandr(PlayerTest::kDesktopLayout));
            ASSERT_TRUE(xrandr("--addmode DUMMY1 1280x1024")); // adding it again changes nothing
            if (row.desktop != Desktop::One)
                ASSERT_TRUE(xrandr(row.desktop == Desktop::Right ? kRight : kUnder));
        }
        display = PlayerTest::connectTo(displayName);
        ASSERT_TRUE(display) << "no connection to " << displayName;
        Display* x = display.get();
        // The root's pixels are the screen's on Xorg: one colour where no window is, which the
        // show's black bars are not.
        if (readsRoot()) {
            XSetWindowBackground(x, DefaultRootWindow(x), kRootColour);
            XClearWindow(x, DefaultRootWindow(x));
            XSync(x, False);
        }
        if (row.windowManager) {
            manager = std::make_unique<PlayerTest::WindowManager>(displayName);
            if (!manager->running())
                GTEST_SKIP() << "no window manager: " << manager->failure();
        }
    }
    void TearDown() override
    {
        manager.reset();
        if (!display || !readsRoot())
            return;
        Display* x = display.get();
        XSetWindowBackgroundPixmap(x, DefaultRootWindow(x), 0); // None: the server's own background
        XClearWindow(x, DefaultRootWindow(x));
        XSync(x, False);
        EXPECT_TRUE(xrandr(PlayerTest::kDesktopLayout)); // as the other cases expect the desktop
    }

    bool xrandr(const std::string& arguments) const
    {
        std::string why;
        const bool done = PlayerTest::runXrandr(displayName, arguments, why);
        EXPECT_TRUE(done) << why;
        return done;
    }
    // XWayland keeps each window's pixels apart and shows none in its root.
    bool readsRoot() const { return GetParam().desktop != Desktop::Weston; }

    // What is wrong with the show `player` plays over `monitor`, or empty: its window, its
    // first frame, its picture, and every other monitor's pixels against `before`.
    std::string playingFault(pid_t player, const PlayerProcess& process, const ScreenRect& monitor,
                             const std::vector<std::pair<ScreenRect, std::vector<uint32_t>>>& before) const
    {
        Display* x = display.get();
        const XWindow window = PlayerTest::shownWindowOf(x, player);
        if (!window)
            return "no window of the player's on the screen";
        if (!std::filesystem::exists(process.folder() + "/frames/show-0.ppm"))
            return "no show frame yet";
        const std::string place = PlayerTest::placeOnScreen(x, window);
        if (place != monitor.text())
            return "its window is at " + place + ", not over the monitor at " + monitor.text();
        const std::string picture =
            readsRoot() ? PlayerTest::letterboxFault(x, DefaultRootWindow(x), monitor)
                        : PlayerTest::letterboxFault(x, window, {monitor.width, monitor.height, 0, 0});
        if (!picture.empty())
            return picture;
        for (const auto& [other, pixels] : before)
            if (PlayerTest::pixelsOf(x, DefaultRootWindow(x), other) != pixels)
                return "the monitor at " + other.text() + " shows something else than before the show";
        return "";
    }

    inline static std::unique_ptr<PlayerTest::WestonServer> weston;
    std::string displayName;
    PlayerTest::DisplayHandle display;
    std::unique_ptr<PlayerTest::WindowManager> manager;
};

TEST_P(LayoutsTest, ShowCoversThePrimaryAndTheLayoutStays)
{
    const Row& row = GetParam();
    Display* x = display.get();
    std::optional<PlayerTest::UserWindow> usersWindow;
    std::string usersWindowBefore;
    if (row.act == Act::UsersWindow) {
        usersWindow.emplace(displayName, kUsersWindowPlace, kUsersWindowColour);
        ASSERT_TRUE(usersWindow->waitUntilShown(row.windowManager)) << "the user's window never came up";
        usersWindowBefore = usersWindow->place();
    }
    PlayerTest::LayoutWatcher watcher(displayName);
    ASSERT_TRUE(watcher.running()) << watcher.failure();
    const DisplayLayout desktop = watcher.seen().front();
    ASSERT_TRUE(desktop.showsMonitor()) << "no monitor is lit: " << desktop.text();
    ScreenRect monitor = desktop.showsMonitor()->place;
    std::vector<std::pair<ScreenRect, std::vector<uint32_t>>> othersBefore;
    if (readsRoot())
        for (const DisplayLayout::Monitor& other : desktop.monitors)
            if (other.place != monitor)
                othersBefore.emplace_back(other.place, PlayerTest::pixelsOf(x, DefaultRootWindow(x), other.place));

    PlayerProcess player, second;
    player.setDisplay(displayName);
    PlayerTest::writeTunnelShow(player, false);
    StopPlan plan = planToEnd(row.end);
    pid_t firstPid = 0, secondPid = 0;
    bool secondSignalled = false, secondEndedEarly = false;
    int secondStatus = -1;
    if (row.act == Act::SecondPlayer) {
        second.setDisplay(displayName);
        PlayerTest::writeTunnelShow(second, false);
        // The second is ended once the first has.
        plan.onEnd = [&](pid_t process, int status) {
            if (process == secondPid) {
                secondStatus = status;
                secondEndedEarly = !secondSignalled;
            } else if (process == firstPid && secondPid && secondStatus < 0) {
                kill(-secondPid, SIGTERM);
                secondSignalled = true;
            }
        };
    }

    std::string fault; // the last one seen, for a step that never ends
    const auto plays = [&](const PlayerProcess& process) {
        return [&, shows = &process](pid_t pid) {
            fault = playingFault(pid, *shows, monitor, othersBefore);
            return fault.empty();
        };
    };
    size_t beforeUsersChange = 0, afterUsersChange = 0;
    const auto usersChange = [&](const std::string& arguments) {
        return [&, arguments](pid_t) {
            beforeUsersChange = watcher.catchUp();
            const bool done = xrandr(arguments);
            afterUsersChange = watcher.catchUp();
            return done;
        };
    };
    std::vector<Step> steps = {{"the show on the primary", plays(player)}};
    switch (row.act) {
    case Act::Nothing:
    case Act::UsersWindow:
        break;
    case Act::SecondPlayer:
        steps.push_back({"the second player started", [&](pid_t) {
                             secondPid = second.launch(planToEnd(End::Terminated));
                             return true;
                         }});
        steps.push_back({"the second player's show on the primary", [&](pid_t) {
                             return secondStatus < 0 && plays(second)(secondPid);
                         }});
        break;
    case Act::UsersMode:
        steps.push_back({"the user's 800x600", usersChange(kUsersMode)});
        steps.push_back({"the show on the monitor at 800x600", [&](pid_t pid) {
                             monitor = {800, 600, 0, 0};
                             return plays(player)(pid);
                         }});
        break;
    case Act::DensityAndFocus: {
        steps.push_back({"the user's density", usersChange(kUsersDensity)});
        auto other = std::make_shared<std::optional<PlayerTest::UserWindow>>();
        steps.push_back({"another window shown", [&, other](pid_t) {
                             other->emplace(displayName, ScreenRect{400, 300, monitor.x + 100, monitor.y + 100},
                                            kUsersWindowColour);
                             return (*other)->waitUntilShown(row.windowManager);
                         }});
        steps.push_back({"the other window with the focus", [&, other](pid_t) {
                             (*other)->activate();
                             return PlayerTest::focusedWindow(x) == (*other)->id();
                         }});
        // SDL takes a focus change 200 ms after it reads it: the player is asked twice, the
        // second time well after, then once more for what it did then to have been sent.
        steps.push_back({"the player's answers after losing the focus", [&](pid_t pid) {
                             const XWindow window = PlayerTest::shownWindowOf(x, pid);
                             if (!PlayerTest::answersPing(x, window))
                                 return false;
                             std::this_thread::sleep_for(std::chrono::milliseconds(400));
                             return PlayerTest::answersPing(x, window) && PlayerTest::answersPing(x, window);
                         }});
        steps.push_back({"the focus given back to the player", [&, other](pid_t pid) {
                             other->reset();
                             const XWindow window = PlayerTest::shownWindowOf(x, pid);
                             fault = window ? "the focus is elsewhere" : "no window of the player's on the screen";
                             return window && PlayerTest::focusedWindow(x) == window;
                         }});
        steps.push_back({"the show on the primary after the focus came back", plays(player)});
        break;
    }
    }
    steps.push_back({"the end", [&](pid_t pid) {
                         if (row.end == End::Escape)
                             PlayerTest::sendKey(x, PlayerTest::shownWindowOf(x, pid), XK_Escape);
                         return true;
                     }});
    size_t next = 0;
    const PlayerRun run = player.stopWhen(
        [&](pid_t pid) {
            firstPid = pid;
            while (next < steps.size() && steps[next].done(pid))
                ++next;
            return next == steps.size();
        },
        plan);
    watcher.stop();
    const std::vector<DisplayLayout> seen = watcher.seen();
    std::printf("| %s | %zu layout(s) seen, last %s | exit %d |\n", row.name.c_str(), seen.size(),
                seen.back().text().c_str(), run.endSignal ? -run.endSignal : run.exitCode);

    ASSERT_FALSE(run.timedOut) << "waiting for " << (next < steps.size() ? steps[next].waitsFor : "its end") << ": "
                               << fault << "\n" << run.errorText;
    ASSERT_EQ(next, steps.size()) << "it ended waiting for " << steps[next].waitsFor << ": " << fault << "\n"
                                  << run.errorText;
    std::string layouts;
    for (const DisplayLayout& layout : seen)
        layouts += "\n  " + layout.text();
    if (afterUsersChange == 0) {
        EXPECT_EQ(seen.size(), 1u) << "the layouts seen:" << layouts;
    } else {
        EXPECT_EQ(beforeUsersChange, 1u) << "the layout changed before the user's change:" << layouts;
        EXPECT_EQ(seen.size(), afterUsersChange) << "the layout changed after the user's change:" << layouts;
    }
    if (row.act == Act::UsersMode) {
        const DisplayLayout::Monitor* after = seen.back().find("DUMMY0");
        EXPECT_TRUE(after && after->place == (ScreenRect{800, 600, 0, 0})) << seen.back().text();
    }
    if (row.act == Act::DensityAndFocus) {
        EXPECT_NEAR(seen.back().dpiAcross(), kUsersDpi, 1) << seen.back().text();
    }
    if (usersWindow) {
        EXPECT_EQ(usersWindow->place(), usersWindowBefore) << "the user's window moved";
    }
    EXPECT_EQ(run.signalsSent, row.end == End::Escape ? 0 : 1) << "it ended before it was asked to";
    expectEnded("the player", run.exitCode, run.endSignal, row.end, run.errorText);
    if (row.act == Act::SecondPlayer) {
        EXPECT_TRUE(secondSignalled) << "the second player had ended before the first";
        EXPECT_FALSE(secondEndedEarly) << "the second player ended before it was asked to";
        expectEnded("the second player", WIFEXITED(secondStatus) ? WEXITSTATUS(secondStatus) : -1,
                    WIFSIGNALED(secondStatus) ? WTERMSIG(secondStatus) : 0, End::Terminated, second.errorText());
    }
}

const Row kRows[] = {
    {"OneMonitorThenEscape", Desktop::One, false, Act::Nothing, End::Escape},
    {"OneMonitorThenKilled", Desktop::One, false, Act::Nothing, End::Killed},
    {"RightThenEscape", Desktop::Right, false, Act::Nothing, End::Escape},
    {"RightThenTerminated", Desktop::Right, false, Act::Nothing, End::Terminated},
    {"UnderThenEscape", Desktop::Under, false, Act::Nothing, End::Escape},
    {"RightWithUsersWindowUnderAWindowManagerThenEscape", Desktop::Right, true, Act::UsersWindow, End::Escape},
    {"RightWithASecondPlayerThenTerminated", Desktop::Right, false, Act::SecondPlayer, End::Terminated},
    // The window follows its monitor's new size: the player moves it itself where no window
    // manager does.
    {"UsersModeThenEscape", Desktop::One, false, Act::UsersMode, End::Escape},
    {"UsersModeUnderAWindowManagerThenEscape", Desktop::One, true, Act::UsersMode, End::Escape},
    {"UsersDensityAndFocusUnderAWindowManagerThenEscape", Desktop::One, true, Act::DensityAndFocus, End::Escape},
    {"WestonThenEscape", Desktop::Weston, false, Act::Nothing, End::Escape},
};

INSTANTIATE_TEST_SUITE_P(Layouts, LayoutsTest, testing::ValuesIn(kRows), PlayerTest::caseName<Row>);

} // namespace

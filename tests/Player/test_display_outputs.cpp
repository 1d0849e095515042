// No monitor is left dark, however the player ends, when a monitor is plugged in or taken
// away mid-show, or the show's own monitor is turned off (a laptop's lid closed). The Xorg
// server's dummy driver has sixteen outputs: DUMMY0 is the desktop's monitor at 1920x1080,
// switched to 1024x768 by the show, and DUMMY1 is a second monitor at 1024x768, turned on and
// off with xrandr as a user does. What the user did stays as they left it; what the show
// changed comes back, made to fit the screen as the user left it.
//
// Where the show plays and what it leaves: on X's primary monitor, wherever that is; in a
// window, with the desktop's layout back at once, when the display refuses the switch into
// the show's mode; and however the player ends, the screen keeps the desktop's density (96
// dpi), a monitor the user moved mid-show gets its mode back where the user put it, and a
// change the user makes to another monitor while the show's switch is in progress stays.
#include "Player/support/PlayerProcess.h"

#include "Player/support/CaseName.h"
#include "Player/support/DesktopModes.h"
#include "Player/support/MapGate.h"
#include "Player/support/OnXorg.h"
#include "Player/support/PlayerWindows.h"
#include "Player/support/SharedXorgServer.h"
#include "Player/support/XorgServer.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Xlib's macros (None, Bool, Status) clash with GoogleTest's names: it comes last.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

using PlayerTest::DisplayHandle;
using PlayerTest::MapGate;
using PlayerTest::outputState;
using PlayerTest::PlayerProcess;
using PlayerTest::PlayerRun;
using PlayerTest::screenSize;
using PlayerTest::sharedServer;
using PlayerTest::StopPlan;
using PlayerTest::XorgServer;

const char* const kFirst = "DUMMY0";
const char* const kSecond = "DUMMY1";
const std::string kDesktopState = "1920x1080+0+0";
const std::string kShowState = "1024x768+0+0";
// At the desktop's density: a case before may have left other millimetres.
const std::string kSingleDesktop =
    "--output DUMMY1 --off --output DUMMY0 --mode 1920x1080 --pos 0x0 --primary --fb 1920x1080 --dpi 96";
const double kDesktopDpi = 96;
const std::string kSecondRightOfFirst = "--output DUMMY1 --mode 1024x768 --right-of DUMMY0";

struct Outputs {
    std::string first, second, screen;
    bool operator==(const Outputs& other) const
    {
        return first == other.first && second == other.second && screen == other.screen;
    }
    bool operator!=(const Outputs& other) const { return !(*this == other); }
};

std::ostream& operator<<(std::ostream& os, const Outputs& outputs)
{
    return os << kFirst << " " << outputs.first << ", " << kSecond << " " << outputs.second << ", screen "
              << outputs.screen;
}

Outputs outputsOf(Display* display)
{
    return {outputState(display, kFirst), outputState(display, kSecond), screenSize(display)};
}

// `expected` where its fields are given, `otherwise` where they are empty.
Outputs filledIn(const Outputs& expected, const Outputs& otherwise)
{
    return {expected.first.empty() ? otherwise.first : expected.first,
            expected.second.empty() ? otherwise.second : expected.second,
            expected.screen.empty() ? otherwise.screen : expected.screen};
}

bool xrandr(const XorgServer& on, const std::string& arguments, std::string& why)
{
    return PlayerTest::runXrandr(on.name(), arguments, why);
}

enum class End { Escape, Terminated, Killed };

// The show's first frame held until the player is ended; signal 0 sends nothing: an Escape
// run waits for the player's own end.
StopPlan planToEnd(End end)
{
    StopPlan plan;
    plan.captureFrames = true; // no error box; the frames tell the state
    plan.captureTimes = "0";
    plan.timeoutSec = 120; // a hang detector only
    plan.signals = {end == End::Escape ? PlayerTest::Stop{0, 1e6}
                                       : PlayerTest::Stop{end == End::Killed ? SIGKILL : SIGTERM, 0.5}};
    return plan;
}

// The exit code the ending gives; no X error that Xlib's default handler reported, and
// nothing the guard could not put back.
void expectEnded(const PlayerRun& run, End end)
{
    switch (end) {
    case End::Escape:
        EXPECT_EQ(run.exitCode, 0) << run.errorText;
        break;
    case End::Terminated:
        EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 128 + SIGTERM)
            << "exit code " << run.exitCode << ", signal " << run.endSignal << "\n" << run.errorText;
        break;
    case End::Killed:
        EXPECT_EQ(run.endSignal, SIGKILL) << run.errorText;
        break;
    }
    EXPECT_EQ(run.errorText.find("X Error of failed request"), std::string::npos) << run.errorText;
    EXPECT_EQ(run.errorText.find("display guard:"), std::string::npos)
        << "the guard could not put something back\n" << run.errorText;
}

// The lines of `text` that start with `start`.
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& start)
{
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        if (text.compare(at, start.size(), start) == 0)
            lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

struct MonitorCase {
    std::string name;
    bool secondAtStart;      // the desktop has DUMMY1 on, right of DUMMY0
    std::string usersChange; // xrandr's arguments, mid-show
    End end;
    Outputs expected;    // an empty field: as the user left it
    bool refusedSwitch;  // the server refuses the player's switch back as it ends
};

void PrintTo(const MonitorCase& c, std::ostream* os)
{
    *os << c.name;
}

class MonitorsTest : public PlayerTest::OnXorg, public testing::WithParamInterface<MonitorCase> {
protected:
    void SetUp() override
    {
        OnXorg::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        std::string why;
        // The second monitor's mode; adding it again changes nothing.
        ASSERT_TRUE(xrandr(*sharedServer, "--addmode DUMMY1 1024x768", why)) << why;
        ASSERT_TRUE(xrandr(*sharedServer, kSingleDesktop, why)) << why;
        if (GetParam().secondAtStart)
            ASSERT_TRUE(xrandr(*sharedServer, kSecondRightOfFirst, why)) << why;
    }
    void TearDown() override
    {
        std::string why;
        if (display)
            EXPECT_TRUE(xrandr(*sharedServer, kSingleDesktop, why)) << why; // as the other tests expect the desktop
    }
};

TEST_P(MonitorsTest, NoneLeftDark)
{
    const MonitorCase& c = GetParam();
    Display* x = display.get();
    const Outputs desktop = outputsOf(x);
    PlayerProcess player;
    player.setDisplay(sharedServer->name());
    PlayerTest::writeTunnelShow(player, false);
    const std::string firstFrame = player.folder() + "/frames/show-0.ppm";
    bool changed = false, changeFailed = false;
    std::string why;
    Outputs usersLeft;
    const PlayerRun run = player.stopWhen(
        [&](pid_t pid) {
            if (!changed) {
                if (outputState(x, kFirst) != kShowState || !std::filesystem::exists(firstFrame))
                    return false;
                changeFailed = !xrandr(*sharedServer, c.usersChange, why);
                usersLeft = outputsOf(x);
                changed = true;
                if (c.end != End::Escape)
                    return true;
            }
            const PlayerTest::XWindow window = PlayerTest::findWindow(x, pid);
            if (!window)
                return false;
            PlayerTest::sendKey(x, window, XK_Escape);
            return true;
        },
        planToEnd(c.end));
    const Outputs after = outputsOf(x);
    const Outputs expected = filledIn(c.expected, usersLeft);
    std::printf("| %s | %s %s, %s %s, screen %s | %s %s, %s %s, screen %s | %d |\n", c.name.c_str(), kFirst,
                usersLeft.first.c_str(), kSecond, usersLeft.second.c_str(), usersLeft.screen.c_str(), kFirst,
                after.first.c_str(), kSecond, after.second.c_str(), after.screen.c_str(),
                run.endSignal ? -run.endSignal : run.exitCode);

    ASSERT_FALSE(run.timedOut) << run.errorText;
    ASSERT_FALSE(changeFailed) << why;
    ASSERT_TRUE(changed) << "the show never played at " << kShowState << " on " << kFirst << "\n" << run.errorText;
    EXPECT_NE(usersLeft, desktop) << "the user's change changed nothing: the case proves nothing";
    EXPECT_EQ(after, expected) << "the desktop as it was: " << desktop << "\nas the user left it: " << usersLeft;
    expectEnded(run, c.end);
    EXPECT_EQ(linesStartingWith(run.errorText, "mode switch: the display refused").size(),
              c.refusedSwitch && c.end != End::Killed ? 1u : 0u)
        << run.errorText;
}

const std::string kPlugIn = kSecondRightOfFirst;
const std::string kTakeAway = "--output DUMMY1 --off";
const std::string kCloseTheLid = "--output DUMMY0 --off";
const Outputs kPluggedIn{kDesktopState, "", "2048x1080"}; // the screen grows to hold both
const Outputs kTakenAway{kDesktopState, "off", "1920x1080"};
const Outputs kAsTheUserLeftThem{"", "", ""};

const MonitorCase kCases[] = {
    {"PluggedInThenEscape", false, kPlugIn, End::Escape, kPluggedIn, true},
    {"PluggedInThenTerminated", false, kPlugIn, End::Terminated, kPluggedIn, true},
    {"PluggedInThenKilled", false, kPlugIn, End::Killed, kPluggedIn, true},
    {"TakenAwayThenEscape", true, kTakeAway, End::Escape, kTakenAway, false},
    {"TakenAwayThenTerminated", true, kTakeAway, End::Terminated, kTakenAway, false},
    {"TakenAwayThenKilled", true, kTakeAway, End::Killed, kTakenAway, false},
    {"LidClosedThenEscape", true, kCloseTheLid, End::Escape, kAsTheUserLeftThem, true},
    {"LidClosedThenTerminated", true, kCloseTheLid, End::Terminated, kAsTheUserLeftThem, true},
    {"LidClosedThenKilled", true, kCloseTheLid, End::Killed, kAsTheUserLeftThem, true},
};

INSTANTIATE_TEST_SUITE_P(Monitors, MonitorsTest, testing::ValuesIn(kCases), PlayerTest::caseName<MonitorCase>);

// --- Where the show plays, and what it leaves ---
//
// Each case makes a desktop of DUMMY0 (and DUMMY1) at 96 dpi, plays the show until its first
// frame is on the screen, looks at where it plays (the monitors, the player's window, the
// picture over DUMMY0), makes the user's change and ends the player. What happens between the
// player's mapping its window and its switch is staged with a window manager of the case's
// own (MapGate), which holds the window back until it has run the case's change: no verdict
// waits on the clock.

const std::string kSecondAtDesktopRightOfFirst = "--output DUMMY1 --mode 1920x1080 --right-of DUMMY0";
const std::string kRefusedStart = "mode switch: the display refused the switch to 1024x768 (";
const std::string kRefusedEnd = "); the show plays in a 1024x768 window";

struct LayoutCase {
    std::string name;
    std::string desktop;     // xrandr's arguments that make the desktop from DUMMY0 alone; empty: DUMMY0 alone
    std::string inSwitch;    // xrandr's arguments run between the player's mapping its window and its switch
    std::string usersChange; // xrandr's arguments, mid-show
    End end;
    Outputs playing;    // while the show plays, before the user's change; an empty field: not looked at
    std::string window; // the player's window then: "WxH+X+Y", or "WxH" wherever it is
    Outputs expected;   // once everything has ended; an empty field: as it was after the user's change
    bool refused; // on a server without the show's mode, with a 1024x768 of the case's own that
                  // `inSwitch` takes away: the display refuses the switch
    double dpi = kDesktopDpi; // the user's change sets the screen's density to this, which stays
};

void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

// The window's place as expected: all of it, or its size alone where `expected` has no place.
bool placedAs(const std::string& place, const std::string& expected)
{
    return place == expected || (expected.find('+') == std::string::npos && place.rfind(expected + "+", 0) == 0);
}

// Each field given in `expected` holds.
bool matches(const Outputs& outputs, const Outputs& expected)
{
    return filledIn(expected, outputs) == outputs;
}

class LayoutsTest : public testing::TestWithParam<LayoutCase> {
public:
    static void TearDownTestSuite() { ownServer.reset(); }

protected:
    void SetUp() override
    {
        const LayoutCase& c = GetParam();
        // The refused cases' server is their own: it lacks the player's mode.
        if (c.refused && !ownServer)
            ownServer = std::make_unique<XorgServer>(false);
        server = c.refused ? ownServer.get() : sharedServer;
        if (!server->running())
            GTEST_SKIP() << "Xorg with the dummy video driver could not start: " << server->failure();
        display = PlayerTest::connectAtDesktopMode(*server);
        ASSERT_TRUE(display) << "no connection to " << server->name();
        std::string why;
        if (c.refused)
            ASSERT_TRUE(xrandr(*server, std::string("--newmode 1024x768 ") + XorgServer::kShowModeTimings, why) &&
                        xrandr(*server, "--addmode DUMMY0 1024x768", why))
                << why;
        else // the second monitor's modes; adding them again changes nothing
            ASSERT_TRUE(xrandr(*server, "--addmode DUMMY1 1024x768", why) &&
                        xrandr(*server, "--addmode DUMMY1 1920x1080", why))
                << why;
        ASSERT_TRUE(xrandr(*server, kSingleDesktop, why)) << why;
        if (!c.desktop.empty())
            ASSERT_TRUE(xrandr(*server, c.desktop, why)) << why;
        const PlayerTest::ScreenDensity density = PlayerTest::screenDensity(server->name());
        ASSERT_NEAR(density.x, kDesktopDpi, 1);
        ASSERT_NEAR(density.y, kDesktopDpi, 1);

        // One colour where no window is: a picture on a monitor is a window's.
        Display* x = display.get();
        XSetWindowBackground(x, DefaultRootWindow(x), BlackPixel(x, DefaultScreen(x)));
        XClearWindow(x, DefaultRootWindow(x));
        XSync(x, False);
        ASSERT_FALSE(PlayerTest::showsAPicture(x, outputState(x, kFirst))) << "a picture before the show";
    }
    void TearDown() override
    {
        if (!display)
            return;
        Display* x = display.get();
        XSetWindowBackgroundPixmap(x, DefaultRootWindow(x), 0); // None: the server's own background
        XClearWindow(x, DefaultRootWindow(x));
        XSync(x, False);
        std::string why;
        EXPECT_TRUE(xrandr(*server, kSingleDesktop, why)) << why; // as the other tests expect the desktop
        if (GetParam().refused) {
            xrandr(*server, "--delmode DUMMY0 1024x768", why); // when the case did not get that far
            EXPECT_TRUE(xrandr(*server, "--rmmode 1024x768", why)) << why;
        }
    }

    inline static std::unique_ptr<XorgServer> ownServer;
    const XorgServer* server = nullptr;
    DisplayHandle display;
};

TEST_P(LayoutsTest, ShowPlaysWhereItShouldAndLeavesTheLayout)
{
    const LayoutCase& c = GetParam();
    Display* x = display.get();
    PlayerProcess player;
    player.setDisplay(server->name());
    PlayerTest::writeTunnelShow(player, false);
    // A window manager that holds the player's window back until the case's change is made:
    // the show's switch is then in progress (SDL has listed the modes and switches right after).
    std::optional<MapGate> gate;
    bool inSwitchDone = false;
    std::string inSwitchWhy;
    if (!c.inSwitch.empty()) {
        gate.emplace(server->name(), [&] { inSwitchDone = xrandr(*server, c.inSwitch, inSwitchWhy); });
        ASSERT_TRUE(gate->running()) << gate->failure();
    }
    const std::string firstFrame = player.folder() + "/frames/show-0.ppm";
    bool seen = false, changeFailed = false, pictureOnFirst = false;
    std::string window, why;
    Outputs playing, usersLeft;
    PlayerTest::ScreenDensity usersDensity;
    const PlayerRun run = player.stopWhen(
        [&](pid_t pid) {
            const PlayerTest::XWindow shown = PlayerTest::findWindow(x, pid);
            if (!shown || !std::filesystem::exists(firstFrame))
                return false;
            window = PlayerTest::placeOnScreen(x, shown);
            if (!PlayerTest::showsAPicture(x, window))
                return false; // the frame is not on the screen yet
            seen = true;
            playing = outputsOf(x);
            pictureOnFirst = PlayerTest::showsAPicture(x, playing.first);
            if (!c.usersChange.empty())
                changeFailed = !xrandr(*server, c.usersChange, why);
            usersLeft = outputsOf(x);
            usersDensity = PlayerTest::screenDensity(server->name());
            usersDensity = PlayerTest::screenDensity(server->name());
            if (c.end == End::Escape)
                PlayerTest::sendKey(x, shown, XK_Escape);
            return true;
        },
        planToEnd(c.end));
    const bool gateActed = gate && gate->acted();
    gate.reset();
    const Outputs after = outputsOf(x);
    const PlayerTest::ScreenDensity density = PlayerTest::screenDensity(server->name());
    std::printf("| %s | %s, %s %s, %s %s, window %s | %s %s, %s %s, screen %s | %s %s, %s %s, screen %s, %.1fx%.1f dpi "
                "| %d |\n",
                c.name.c_str(), c.inSwitch.empty() ? "-" : ("in the switch: " + c.inSwitch).c_str(), kFirst,
                playing.first.c_str(), kSecond, playing.second.c_str(), window.c_str(), kFirst, usersLeft.first.c_str(),
                kSecond, usersLeft.second.c_str(), usersLeft.screen.c_str(), kFirst, after.first.c_str(), kSecond,
                after.second.c_str(), after.screen.c_str(), density.x, density.y,
                run.endSignal ? -run.endSignal : run.exitCode);

    ASSERT_FALSE(run.timedOut) << run.errorText;
    if (!c.inSwitch.empty()) {
        ASSERT_TRUE(gateActed) << "the player never mapped a window: the case proves nothing\n" << run.errorText;
        ASSERT_TRUE(inSwitchDone) << inSwitchWhy;
    }
    ASSERT_TRUE(seen) << "the show's first frame never came on the screen\n" << run.errorText;
    ASSERT_FALSE(changeFailed) << why;
    EXPECT_TRUE(matches(playing, c.playing)) << "while the show played: " << playing << "\nexpected " << c.playing;
    EXPECT_TRUE(placedAs(window, c.window)) << "the player's window at " << window << ", expected " << c.window;
    EXPECT_TRUE(pictureOnFirst) << "the show's picture is not on " << kFirst << " (" << playing.first << ")";
    if (c.dpi != kDesktopDpi) {
        EXPECT_NEAR(usersDensity.y, c.dpi, 1) << "the user's density did not take: the case proves nothing";
    } else if (!c.usersChange.empty()) {
        EXPECT_NE(usersLeft, playing) << "the user's change changed nothing: the case proves nothing";
    }
    EXPECT_EQ(after, filledIn(c.expected, usersLeft)) << "mid-show: " << usersLeft;
    EXPECT_NEAR(density.x, c.dpi, 1) << "the screen's density across, at " << after.screen;
    EXPECT_NEAR(density.y, c.dpi, 1) << "the screen's density down, at " << after.screen;
    expectEnded(run, c.end);
    const std::vector<std::string> switchLines = linesStartingWith(run.errorText, "mode switch:");
    if (c.refused) {
        ASSERT_EQ(switchLines.size(), 1u) << run.errorText;
        EXPECT_EQ(switchLines[0].rfind(kRefusedStart, 0), 0u) << switchLines[0];
        const std::string& line = switchLines[0];
        EXPECT_TRUE(line.size() >= kRefusedEnd.size() &&
                    line.compare(line.size() - kRefusedEnd.size(), kRefusedEnd.size(), kRefusedEnd) == 0)
            << line;
    } else {
        for (const std::string& line : switchLines)
            EXPECT_NE(line.rfind(kRefusedStart, 0), 0u) << "the show's own switch was refused: " << line;
    }
}

const std::string kShowOnPrimary = "1024x768+1920+0";
const Outputs kSecondLeftPrimaryRight{"1920x1080+1920+0", "1920x1080+0+0", "3840x1080"};
const std::string kPrimaryRightOfSecond =
    "--output DUMMY1 --mode 1920x1080 --pos 0x0 --output DUMMY0 --mode 1920x1080 --pos 1920x0 --primary";
const Outputs kShowOnThePrimary{kShowOnPrimary, "1920x1080+0+0", ""};
const Outputs kRefusedPlaying{kDesktopState, "off", ""}; // lit at the desktop's mode
const Outputs kDesktopAlone{kDesktopState, "off", "1920x1080"};
const std::string kRemoveTheShowsMode = "--delmode DUMMY0 1024x768";
const std::string kUsersOtherMode = std::string("--output DUMMY0 --mode ") + XorgServer::kOtherMode;
const Outputs kUsersOtherModeLeft{"800x600+0+0", "off", "800x600"};
const Outputs kShowAloneOnFirst{kShowState, "off", ""};
const Outputs kShowBesideSecond{kShowState, "1920x1080+1920+0", ""};
const Outputs kShowBesideSmallSecond{kShowState, "1024x768+1920+0", ""};
const std::string kSwap = "--output DUMMY1 --pos 0x0 --output DUMMY0 --pos 1024x0";
const Outputs kSwapped{"1920x1080+1024+0", "1024x768+0+0", "2944x1080"}; // the screen grows to hold DUMMY0
const std::string kSecondToShowsMode = "--output DUMMY1 --mode 1024x768";
const Outputs kSecondKeptAtShowsMode{kDesktopState, "1024x768+1920+0", "2944x1080"};

const LayoutCase kLayouts[] = {
    {"OnThePrimaryThenEscape", kPrimaryRightOfSecond, "", "", End::Escape, kShowOnThePrimary, kShowOnPrimary,
     kSecondLeftPrimaryRight, false},
    {"OnThePrimaryThenTerminated", kPrimaryRightOfSecond, "", "", End::Terminated, kShowOnThePrimary, kShowOnPrimary,
     kSecondLeftPrimaryRight, false},
    {"OnThePrimaryThenKilled", kPrimaryRightOfSecond, "", "", End::Killed, kShowOnThePrimary, kShowOnPrimary,
     kSecondLeftPrimaryRight, false},
    {"SwitchRefusedThenEscape", "", kRemoveTheShowsMode, "", End::Escape, kRefusedPlaying, "1024x768", kDesktopAlone,
     true},
    {"SwitchRefusedThenKilled", "", kRemoveTheShowsMode, "", End::Killed, kRefusedPlaying, "1024x768", kDesktopAlone,
     true},
    {"UsersOtherModeThenEscape", "", "", kUsersOtherMode, End::Escape, kShowAloneOnFirst, kShowState,
     kUsersOtherModeLeft, false},
    {"UsersOtherModeThenKilled", "", "", kUsersOtherMode, End::Killed, kShowAloneOnFirst, kShowState,
     kUsersOtherModeLeft, false},
    // The user's own density, set mid-show, is the one the screen keeps.
    {"UsersDensityThenEscape", "", "", "--dpi 144", End::Escape, kShowAloneOnFirst, kShowState, kDesktopAlone, false,
     144},
    {"UsersDensityThenKilled", "", "", "--dpi 144", End::Killed, kShowAloneOnFirst, kShowState, kDesktopAlone, false,
     144},
    {"SecondTurnedOffThenEscape", kSecondAtDesktopRightOfFirst, "", "--output DUMMY1 --off", End::Escape,
     kShowBesideSecond, kShowState, kDesktopAlone, false},
    {"SecondTurnedOffThenKilled", kSecondAtDesktopRightOfFirst, "", "--output DUMMY1 --off", End::Killed,
     kShowBesideSecond, kShowState, kDesktopAlone, false},
    {"SwappedThenEscape", kSecondRightOfFirst, "", kSwap, End::Escape, kShowBesideSmallSecond, kShowState, kSwapped,
     false},
    {"SwappedThenKilled", kSecondRightOfFirst, "", kSwap, End::Killed, kShowBesideSmallSecond, kShowState, kSwapped,
     false},
    {"SecondChangedInTheSwitchThenEscape", kSecondAtDesktopRightOfFirst, kSecondToShowsMode, "", End::Escape,
     kShowBesideSmallSecond, kShowState, kSecondKeptAtShowsMode, false},
    {"SecondChangedInTheSwitchThenKilled", kSecondAtDesktopRightOfFirst, kSecondToShowsMode, "", End::Killed,
     kShowBesideSmallSecond, kShowState, kSecondKeptAtShowsMode, false},
};

INSTANTIATE_TEST_SUITE_P(Layouts, LayoutsTest, testing::ValuesIn(kLayouts), PlayerTest::caseName<LayoutCase>);

} // namespace

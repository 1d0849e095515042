// No monitor is left dark, however the player ends, when a monitor is plugged in or taken
// away mid-show, or the show's own monitor is turned off (a laptop's lid closed). The Xorg
// server's dummy driver has sixteen outputs: DUMMY0 is the desktop's monitor at 1920x1080,
// switched to 1024x768 by the show, and DUMMY1 is a second monitor at 1024x768, turned on and
// off with xrandr as a user does. What the user did stays as they left it; what the show
// changed comes back, made to fit the screen as the user left it.
#include "Player/support/PlayerProcess.h"

#include "Player/support/CaseName.h"
#include "Player/support/DesktopModes.h"
#include "Player/support/OnXorg.h"
#include "Player/support/PlayerWindows.h"
#include "Player/support/SharedXorgServer.h"
#include "Player/support/XorgServer.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

// Xlib's macros (None, Bool, Status) clash with GoogleTest's names: it comes last.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

using PlayerTest::outputState;
using PlayerTest::PlayerProcess;
using PlayerTest::PlayerRun;
using PlayerTest::runXrandr;
using PlayerTest::screenSize;
using PlayerTest::sharedServer;
using PlayerTest::StopPlan;

const char* const kFirst = "DUMMY0";
const char* const kSecond = "DUMMY1";
const std::string kDesktopState = "1920x1080+0+0";
const std::string kShowState = "1024x768+0+0";
const std::string kSingleDesktop = "--output DUMMY1 --off --output DUMMY0 --mode 1920x1080 --pos 0x0 --fb 1920x1080";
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

enum class End { Escape, Terminated, Killed };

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
        ASSERT_TRUE(xrandr("--addmode DUMMY1 1024x768", why)) << why;
        ASSERT_TRUE(xrandr(kSingleDesktop, why)) << why;
        if (GetParam().secondAtStart)
            ASSERT_TRUE(xrandr(kSecondRightOfFirst, why)) << why;
    }
    void TearDown() override
    {
        std::string why;
        if (display)
            EXPECT_TRUE(xrandr(kSingleDesktop, why)) << why; // as the other tests expect the desktop
    }

    bool xrandr(const std::string& arguments, std::string& why) const
    {
        return runXrandr(sharedServer->name(), arguments, why);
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
    StopPlan plan;
    plan.captureFrames = true; // no error box; the frames tell the state
    plan.captureTimes = "0";
    plan.timeoutSec = 120; // a hang detector only
    // Signal 0 sends nothing: an Escape run waits for the player's own end.
    plan.signals = {c.end == End::Escape ? PlayerTest::Stop{0, 1e6}
                                         : PlayerTest::Stop{c.end == End::Killed ? SIGKILL : SIGTERM, 0.5}};
    const std::string firstFrame = player.folder() + "/frames/show-0.ppm";
    bool changed = false, changeFailed = false;
    std::string why;
    Outputs usersLeft;
    const PlayerRun run = player.stopWhen(
        [&](pid_t pid) {
            if (!changed) {
                if (outputState(x, kFirst) != kShowState || !std::filesystem::exists(firstFrame))
                    return false;
                changeFailed = !xrandr(c.usersChange, why);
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
        plan);
    const Outputs after = outputsOf(x);
    const Outputs expected{c.expected.first.empty() ? usersLeft.first : c.expected.first,
                           c.expected.second.empty() ? usersLeft.second : c.expected.second,
                           c.expected.screen.empty() ? usersLeft.screen : c.expected.screen};
    std::printf("| %s | %s %s, %s %s, screen %s | %s %s, %s %s, screen %s | %d |\n", c.name.c_str(), kFirst,
                usersLeft.first.c_str(), kSecond, usersLeft.second.c_str(), usersLeft.screen.c_str(), kFirst,
                after.first.c_str(), kSecond, after.second.c_str(), after.screen.c_str(),
                run.endSignal ? -run.endSignal : run.exitCode);

    ASSERT_FALSE(run.timedOut) << run.errorText;
    ASSERT_FALSE(changeFailed) << why;
    ASSERT_TRUE(changed) << "the show never played at " << kShowState << " on " << kFirst << "\n" << run.errorText;
    EXPECT_NE(usersLeft, desktop) << "the user's change changed nothing: the case proves nothing";
    EXPECT_EQ(after, expected) << "the desktop as it was: " << desktop << "\nas the user left it: " << usersLeft;
    switch (c.end) {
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
    size_t refusals = 0;
    for (size_t at = 0; (at = run.errorText.find("mode switch: the display refused", at)) != std::string::npos; ++at)
        ++refusals;
    EXPECT_EQ(refusals, c.refusedSwitch && c.end != End::Killed ? 1u : 0u) << run.errorText;
    EXPECT_EQ(run.errorText.find("display guard:"), std::string::npos)
        << "the guard could not put something back\n" << run.errorText;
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

} // namespace

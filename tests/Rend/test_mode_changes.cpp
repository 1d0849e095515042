// What the display guard puts back once the player has ended: only the parts of the screen
// (each CRTC, the screen's size) that the player's own switches changed and that are still as
// it left them, fitted to the screen as others left it. The layouts are written by hand, each
// one a server could hold: no display is needed.
#include "Rend/platform/ModeChanges.h"
#include "Rend/platform/RestorePlan.h"

#include "ScreenLayouts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace RendTest;
using Rend::ModeChanges;
using Rend::RestorePlan;

// The screen once the guard has put back what `changes` holds.
ScreenLayout putBack(const ModeChanges& changes, const ScreenLayout& now)
{
    return RestorePlan::make(now, changes.undoing(now)).result;
}

struct Step {
    RRMode players;      // a switch of the player's to this mode, noted; 0: someone else's
    ScreenLayout screen; // what the screen shows after it
    RROutput output = 0; // the monitor the player switched; 0: whichever
};

struct Case {
    std::string name;
    ScreenLayout desktop; // before anything
    std::vector<Step> steps;
    ScreenLayout expected; // once the guard has put back what it must
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class ModeChangesTest : public testing::TestWithParam<Case> {};

TEST_P(ModeChangesTest, PutsBackOnlyWhatThePlayerChangedAndLeft)
{
    const Case& c = GetParam();
    ASSERT_EQ(unholdable(c.desktop), "");
    ModeChanges changes;
    ScreenLayout now = c.desktop;
    for (const Step& step : c.steps) {
        ASSERT_EQ(unholdable(step.screen), "");
        if (step.players)
            changes.note(now, step.screen, static_cast<unsigned>(step.players), heightOf(step.players), step.output);
        now = step.screen;
    }
    const ScreenLayout result = putBack(changes, now);
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(unholdable(result), "");
    EXPECT_EQ(putBack(changes, result), result) << "a second put-back moved it";
}

const ScreenLayout kPlugged = screen(2048, 768, kShow, kShow, 1024); // a monitor right of the show's
const ScreenLayout kTwoMonitors = screen(2944, 1080, kDesktop, kShow, 1920);
const ScreenLayout kShowBesideTheSecond = screen(2944, 1080, kShow, kShow, 1920); // the screen too wide to shrink

// The first monitor showing `first` at `firstX` and the second `second` at `secondX`.
ScreenLayout placed(int width, int height, RRMode first, int firstX, RRMode second, int secondX)
{
    ScreenLayout layout = screen(width, height, 0);
    layout.crtcs = {crtc(kFirst, first, firstX), crtc(kSecond, second, secondX)};
    return layout;
}

// The user swaps the show's monitor and the one right of it: only their places change.
const ScreenLayout kSwapped = placed(2048, 768, kShow, 1024, kShow, 0);

const Case kCases[] = {
    {"ThePlayersSwitch", single(kDesktop), {{kShow, single(kShow)}}, single(kDesktop)},
    {"TheUsersSwitchAfterwardsStays", single(kDesktop), {{kShow, single(kShow)}, {0, single(kOther)}},
     single(kOther)},
    {"NeverChangedIsNeverTouched", single(kDesktop), {{0, single(kOther)}}, single(kOther)},
    // A second player finds the first one's mode and switches to the same: it changed nothing.
    {"SwitchToTheModeShownChangesNothing", single(kShow), {{kShow, single(kShow)}}, single(kShow)},
    // ... and the first one, losing its focus to it, gives the desktop its mode back meanwhile.
    {"AnotherPlayersSwitchMeanwhileIsNotOurs", single(kShow), {{kShow, single(kDesktop)}}, single(kDesktop)},
    {"SwitchedBackByThePlayer", single(kDesktop),
     {{kShow, single(kShow)}, {kDesktop, single(kDesktop)}, {0, single(kShow)}}, single(kShow)},
    // The player's close puts its desktop mode over the user's choice: the user's comes back.
    {"ThePlayersSwitchBackOverTheUsersChoice", single(kDesktop),
     {{kShow, single(kShow)}, {0, single(kOther)}, {kDesktop, single(kDesktop)}}, single(kOther)},
    {"ThePlayersOtherSwitchesCountFromTheFirst", single(kDesktop), {{kShow, single(kShow)}, {kOther, single(kOther)}},
     single(kDesktop)},
    // A window layer that leaves the screen's size as it was: the CRTC alone comes back.
    {"ScreenLeftAtItsSize", single(kDesktop), {{kShow, screen(1920, 1080, kShow)}}, single(kDesktop)},
    // A monitor plugged in right of the show's: it stays where the user put it, overlapped by
    // the desktop's mode, and the screen grows to hold both.
    {"MonitorPluggedInStays", single(kDesktop), {{kShow, single(kShow)}, {0, kPlugged}},
     screen(2048, 1080, kDesktop, kShow, 1024)},
    // ... and the player's switch back, refused part way by the server, left its output dark.
    {"OutputThePlayersSwitchLeftDarkIsLitAgain", single(kDesktop),
     {{kShow, single(kShow)}, {0, kPlugged}, {kDesktop, screen(2048, 768, 0, kShow, 1024)}},
     screen(2048, 1080, kDesktop, kShow, 1024)},
    // A monitor taken away: the screen shrank to the show's mode, and grows to the desktop's.
    {"MonitorTakenAwayStaysAway", kTwoMonitors, {{kShow, kShowBesideTheSecond}, {0, single(kShow)}},
     screen(1920, 1080, kDesktop)},
    // The show's own monitor turned off, as a laptop's lid: the player changed nothing left.
    {"TheShowsMonitorTurnedOffStaysOff", kTwoMonitors,
     {{kShow, kShowBesideTheSecond}, {0, screen(2944, 1080, 0, kShow, 1920)}},
     screen(2944, 1080, 0, kShow, 1920)},
    // A monitor the user moved keeps its place and gets its mode back there, the screen
    // grown to hold it ...
    {"AMovedMonitorGetsItsModeBackWhereItStands", kTwoMonitors, {{kShow, kShowBesideTheSecond}, {0, kSwapped}},
     placed(2944, 1080, kDesktop, 1024, kShow, 0)},
    // ... also where the player's switch back, made at the new place, was refused part way
    // (the screen shrunk to the desktop's mode first) and left it dark.
    {"AMovedMonitorLeftDarkByTheSwitchBack", kTwoMonitors,
     {{kShow, kShowBesideTheSecond}, {0, kSwapped}, {kDesktop, placed(1920, 1080, 0, 0, kShow, 0)}},
     placed(2944, 1080, kDesktop, 1024, kShow, 0)},
    // The user sets the other monitor to the show's size while the show's switch is made:
    // only what the switch did to its own monitor is the player's.
    {"AnotherMonitorSetMeanwhileIsNotThePlayers", placed(3840, 1080, kDesktop, 0, kDesktop, 1920),
     {{kShow, placed(3840, 1080, kShow, 0, kShow, 1920), kFirstOutput}},
     placed(3840, 1080, kDesktop, 0, kShow, 1920)},
    {"TheShowsMonitorOffAndTheSwitchBackRefused", kTwoMonitors,
     {{kShow, kShowBesideTheSecond}, {0, screen(2944, 1080, 0, kShow, 1920)},
      {kDesktop, screen(2944, 1080, 0, kShow, 1920)}},
     screen(2944, 1080, 0, kShow, 1920)},
};

INSTANTIATE_TEST_SUITE_P(Switches, ModeChangesTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

} // namespace

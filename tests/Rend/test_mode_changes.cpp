// What the display guard puts back once the player has ended: only the parts of the screen
// (each CRTC, the screen's size) that the player's own switches changed and that are still as
// it left them. The layouts are written by hand: no display is needed.
#include "Rend/platform/ModeChanges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Rend::ModeChanges;
using Rend::ScreenLayout;

// Modes by their sizes, as on the test server: the desktop's, the show's, a user's choice.
constexpr RRMode kDesktop = 1920, kShow = 1024, kOther = 800;
constexpr RRCrtc kFirst = 61, kSecond = 62; // two monitors
constexpr RROutput kFirstOutput = 71, kSecondOutput = 72;

unsigned heightOf(RRMode mode)
{
    return mode == kDesktop ? 1080 : mode == kShow ? 768 : mode == kOther ? 600 : 0;
}

// A screen of one monitor, or two side by side (the second right of where the desktop's
// mode ends), sized to hold them as the player's window layer and a user's settings size it.
ScreenLayout screen(RRMode first, RRMode second = 0)
{
    ScreenLayout layout;
    layout.crtcs.push_back({kFirst, first, 0, 0, RR_Rotate_0, {kFirstOutput}, static_cast<unsigned>(first), heightOf(first)});
    layout.crtcs.push_back({kSecond, second, second ? static_cast<int>(kDesktop) : 0, 0, RR_Rotate_0, {},
                            static_cast<unsigned>(second), heightOf(second)});
    if (second)
        layout.crtcs.back().outputs = {kSecondOutput};
    const int width = static_cast<int>(second ? kDesktop + second : first);
    layout.size = ScreenLayout::Size{width, static_cast<int>(std::max(heightOf(first), heightOf(second))), 500, 300};
    return layout;
}

ScreenLayout atDesktopSize(ScreenLayout layout)
{
    layout.size = screen(kDesktop).size;
    return layout;
}

// The screen a guard would set: a whole screen's parts that `undo` holds, the rest of `now`.
ScreenLayout after(const ScreenLayout& now, const ScreenLayout& undo)
{
    ScreenLayout result = now;
    for (const ScreenLayout::Crtc& crtc : undo.crtcs)
        result.set(crtc);
    if (undo.size)
        result.size = undo.size;
    return result;
}

struct Step {
    RRMode players;      // a switch of the player's to this mode, noted; 0: someone else's
    ScreenLayout screen; // what the screen shows after it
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
    ModeChanges changes;
    ScreenLayout now = c.desktop;
    for (const Step& step : c.steps) {
        if (step.players)
            changes.note(now, step.screen, static_cast<unsigned>(step.players), heightOf(step.players));
        now = step.screen;
    }
    const ScreenLayout undo = changes.undoing(now);
    EXPECT_EQ(after(now, undo), c.expected);
    EXPECT_EQ(after(after(now, undo), changes.undoing(after(now, undo))), c.expected) << "a second put-back moved it";
}

const Case kCases[] = {
    {"ThePlayersSwitch", screen(kDesktop), {{kShow, screen(kShow)}}, screen(kDesktop)},
    {"TheUsersSwitchAfterwardsStays", screen(kDesktop), {{kShow, screen(kShow)}, {0, screen(kOther)}},
     screen(kOther)},
    {"NeverChangedIsNeverTouched", screen(kDesktop), {{0, screen(kOther)}}, screen(kOther)},
    // A second player finds the first one's mode and switches to the same: it changed nothing.
    {"SwitchToTheModeShownChangesNothing", screen(kShow), {{kShow, screen(kShow)}}, screen(kShow)},
    // ... and the first one, losing its focus to it, gives the desktop its mode back meanwhile.
    {"AnotherPlayersSwitchMeanwhileIsNotOurs", screen(kShow), {{kShow, screen(kDesktop)}}, screen(kDesktop)},
    {"SwitchedBackByThePlayer", screen(kDesktop),
     {{kShow, screen(kShow)}, {kDesktop, screen(kDesktop)}, {0, screen(kShow)}}, screen(kShow)},
    // The player's close puts its desktop mode over the user's choice: the user's comes back.
    {"ThePlayersSwitchBackOverTheUsersChoice", screen(kDesktop),
     {{kShow, screen(kShow)}, {0, screen(kOther)}, {kDesktop, screen(kDesktop)}}, screen(kOther)},
    {"ThePlayersOtherSwitchesCountFromTheFirst", screen(kDesktop), {{kShow, screen(kShow)}, {kOther, screen(kOther)}},
     screen(kDesktop)},
    // A monitor plugged in mid-show is not the player's to take away, nor the screen's new size.
    {"MonitorPluggedInStays", screen(kDesktop), {{kShow, screen(kShow)}, {0, screen(kShow, kOther)}},
     [] {
         ScreenLayout expected = screen(kShow, kOther);
         expected.set(screen(kDesktop).crtcs[0]);
         return expected;
     }()},
    // A window layer that leaves the screen's size as it was: the CRTC alone comes back.
    {"ScreenLeftAtItsSize", screen(kDesktop), {{kShow, atDesktopSize(screen(kShow))}}, screen(kDesktop)},
};

INSTANTIATE_TEST_SUITE_P(Switches, ModeChangesTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

} // namespace

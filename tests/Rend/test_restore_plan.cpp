// How the display guard puts a layout back on a screen others may have changed: the screen
// grows to hold every CRTC that will be lit and shrinks only to a size asked for, a CRTC goes
// off only to be set again, and a lit output is never darkened. Each plan is run step by step
// against a model of a server, which refuses a screen smaller than a lit CRTC and a CRTC past
// the screen, as X servers do.
#include "Rend/platform/RestorePlan.h"

#include "ScreenLayouts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace RendTest;
using Rend::RestorePlan;

// Runs `plan` on a screen showing `now` as a server would; the first step it refuses, if any.
std::string refusedStep(ScreenLayout now, const RestorePlan& plan)
{
    for (RRCrtc id : plan.switchOff)
        now.set(crtc(id, 0));
    if (plan.size) {
        ScreenLayout resized = now;
        resized.size = plan.size;
        if (!unholdable(resized).empty())
            return "the screen's size: " + unholdable(resized);
        now = resized;
    }
    for (const ScreenLayout::Crtc& part : plan.set) {
        now.set(part);
        if (!unholdable(now).empty())
            return "CRTC " + std::to_string(part.id) + ": " + unholdable(now);
    }
    return now == plan.result ? "" : "the steps end elsewhere than the plan's result";
}

struct Case {
    std::string name;
    ScreenLayout now, wanted;
    ScreenLayout expected;              // the screen afterwards
    std::vector<RRCrtc> switchedOff;    // before the screen's size changes
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

ScreenLayout parts(std::vector<ScreenLayout::Crtc> crtcs, std::optional<ScreenLayout::Size> size = std::nullopt)
{
    ScreenLayout layout;
    layout.crtcs = std::move(crtcs);
    layout.size = size;
    return layout;
}

class RestorePlanTest : public testing::TestWithParam<Case> {};

TEST_P(RestorePlanTest, FitsTheScreenAsOthersLeftIt)
{
    const Case& c = GetParam();
    ASSERT_EQ(unholdable(c.now), "");
    const RestorePlan plan = RestorePlan::make(c.now, c.wanted);
    EXPECT_EQ(plan.result, c.expected);
    EXPECT_EQ(plan.result.size->widthMm, c.expected.size->widthMm);
    EXPECT_EQ(plan.result.size->heightMm, c.expected.size->heightMm);
    EXPECT_EQ(plan.switchOff, c.switchedOff);
    EXPECT_EQ(refusedStep(c.now, plan), "");
    for (RRCrtc id : plan.switchOff) {
        bool setAgain = false;
        for (const ScreenLayout::Crtc& part : plan.set)
            setAgain = setAgain || (part.id == id && part.mode != 0);
        EXPECT_TRUE(setAgain) << "CRTC " << id << " is turned off and left so";
    }
    EXPECT_TRUE(RestorePlan::make(plan.result, c.wanted).empty()) << "the result does not show what was wanted";
}

// The layout with the screen at 0.5 mm a pixel rather than 0.25.
ScreenLayout atHalfMm(ScreenLayout layout)
{
    layout.size->widthMm = layout.size->width / 2;
    layout.size->heightMm = layout.size->height / 2;
    return layout;
}

ScreenLayout withMm(ScreenLayout layout, int widthMm, int heightMm)
{
    layout.size->widthMm = widthMm;
    layout.size->heightMm = heightMm;
    return layout;
}

// Two monitors side by side, the screen as wide as both.
ScreenLayout placedSide(RRMode first, RRMode second)
{
    return screen(static_cast<int>(first + second), static_cast<int>(heightOf(first)), first, second,
                  static_cast<int>(first));
}

const ScreenLayout::Size kDesktopSize{1920, 1080, 480, 270};
const ScreenLayout::Size kOtherSize{800, 600, 200, 150};

const Case kCases[] = {
    {"GrowsToHoldTheModePutBack", single(kShow), parts({crtc(kFirst, kDesktop)}), single(kDesktop), {}},
    // A monitor right of the show's: the desktop's mode overlaps it, and the screen grows to
    // hold both rather than refuse the mode.
    {"GrowsToHoldEveryLitCrtc", screen(2048, 768, kShow, kShow, 1024), parts({crtc(kFirst, kDesktop)}),
     screen(2048, 1080, kDesktop, kShow, 1024), {}},
    {"TakesTheSizeAskedFor", single(kShow), parts({crtc(kFirst, kDesktop)}, kDesktopSize), single(kDesktop), {}},
    // Shrinking past the CRTC that changes: it goes off for the new size, and is set again.
    {"ShrinksWhereTheSizeIsAskedFor", single(kShow), parts({crtc(kFirst, kOther)}, kOtherSize), single(kOther),
     {kFirst}},
    // ... but never past another's CRTC, which stays lit where it is.
    {"NeverShrinksPastAnothersCrtc", screen(2048, 768, kShow, kShow, 1024), parts({crtc(kFirst, kOther)}, kOtherSize),
     screen(2048, 768, kOther, kShow, 1024), {}},
    // A screen wider than its monitors, as the user left it, stays so.
    {"NeverShrinksUnasked", screen(2944, 1080, kShow), parts({crtc(kFirst, kDesktop)}), screen(2944, 1080, kDesktop),
     {}},
    {"NeverDarkensALitOutput", screen(2944, 1080, kShow, kShow, 1920), parts({crtc(kFirst, 0)}),
     screen(2944, 1080, kShow, kShow, 1920), {}},
    {"LightsADarkOutputAgain", screen(2944, 1080, 0, kShow, 1920), parts({crtc(kFirst, kDesktop)}),
     screen(2944, 1080, kDesktop, kShow, 1920), {}},
    {"LeavesAGoneCrtcAlone", single(kShow), parts({crtc(99, kDesktop)}), single(kShow), {}},
    // A grown screen keeps its density: the millimetres grow with the pixels ...
    {"KeepsTheScreensDensity", screen(1024, 768, kShow), parts({crtc(kFirst, kDesktop)}),
     screen(1920, 1080, kDesktop), {}},
    // ... the density it has now, whatever the size asked for was read with (the user's own
    // density set meanwhile, or millimetres read before the screen changed).
    {"KeepsTheDensityTheScreenHasNow", atHalfMm(single(kShow)), parts({crtc(kFirst, kDesktop)}, kDesktopSize),
     atHalfMm(single(kDesktop)), {}},
    {"ShrinksAtTheDensityTheScreenHasNow", atHalfMm(single(kShow)), parts({crtc(kFirst, kOther)}, kOtherSize),
     atHalfMm(single(kOther)), {kFirst}},
    // A size asked for at that density, which a window layer's rounding hides, keeps its own
    // millimetres: a round trip does not wear them down.
    {"KeepsTheMillimetresAskedForAtThatDensity", withMm(single(kDesktop), 506, 285),
     parts({crtc(kFirst, kDesktop), crtc(kSecond, kDesktop, 1920)}, ScreenLayout::Size{3840, 1080, 1013, 285}),
     withMm(placedSide(kDesktop, kDesktop), 1013, 285), {}},
};

INSTANTIATE_TEST_SUITE_P(Plans, RestorePlanTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

} // namespace

// The frame watchdog's clock and message, in this process (no watchdog thread runs here):
// the limit it takes from the environment, a frame past it, time spent stopped left out,
// and what the error says.
#include "Player/FrameWatchdog.h"

#include "Core/budget/FrameActivity.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

void sleepSec(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Sets the limit variable for one test; unset (the default limit) afterwards.
class FrameWatchdogTest : public testing::Test {
protected:
    void TearDown() override
    {
        FrameWatchdog::disarm();
        unsetenv(FrameWatchdog::kLimitVariable);
    }

    static void armWithLimit(const char* value)
    {
        setenv(FrameWatchdog::kLimitVariable, value, 1);
        FrameWatchdog::arm("demo.ppz");
    }
};

TEST_F(FrameWatchdogTest, TakesAPositiveLimitFromTheEnvironment)
{
    const struct {
        const char* value;
        double limitSec;
    } cases[] = {
        {"2", 2},   {"0.5", 0.5}, {"120", 120}, {"1e9", 1e6}, // a larger one is cut to about eleven days
        {"", 10},   {"0", 10},    {"-3", 10},   {"abc", 10}, {"2s", 10}, {"nan", 10}, {"inf", 10},
    };
    for (const auto& c : cases) {
        armWithLimit(c.value);
        EXPECT_EQ(FrameWatchdog::limitSec(), c.limitSec) << '"' << c.value << '"';
    }
    unsetenv(FrameWatchdog::kLimitVariable);
    FrameWatchdog::arm("demo.ppz");
    EXPECT_EQ(FrameWatchdog::limitSec(), FrameWatchdog::kLimitSec);
}

TEST_F(FrameWatchdogTest, AFramePastTheLimitIsSeenUntilTheNextStarts)
{
    EXPECT_FALSE(FrameWatchdog::armed());
    // Limits of a second: the checks that nothing has passed yet come at once after a start.
    armWithLimit("1");
    sleepSec(1.2);
    EXPECT_FALSE(FrameWatchdog::passedLimit()) << "loading is not a frame: none has started";
    FrameWatchdog::frameStarted();
    sleepSec(1.2);
    EXPECT_TRUE(FrameWatchdog::passedLimit());
    FrameWatchdog::frameStarted();
    EXPECT_FALSE(FrameWatchdog::passedLimit());
    sleepSec(1.2);
    FrameWatchdog::disarm();
    EXPECT_FALSE(FrameWatchdog::passedLimit()) << "the show has ended";
}

TEST_F(FrameWatchdogTest, TimeStoppedDoesNotCount)
{
    armWithLimit("1");
    FrameWatchdog::frameStarted();
    EXPECT_FALSE(FrameWatchdog::passedLimit());
    sleepSec(1.5); // as if stopped by Ctrl+Z, then continued
    FrameWatchdog::noteContinued();
    EXPECT_FALSE(FrameWatchdog::passedLimit());
    EXPECT_FALSE(FrameWatchdog::passedLimit());
    sleepSec(1.2); // running again: this counts
    EXPECT_TRUE(FrameWatchdog::passedLimit());
}

TEST_F(FrameWatchdogTest, TheErrorNamesTheFileWhatRanTheTimeAndTheLimit)
{
    armWithLimit("2");
    Core::FrameActivity::setShowTime(12.5f);
    const std::string effect = "filter1";
    char text[1400];
    {
        const Core::FrameActivity::Scope drawing(Core::FrameActivity::kTrackNode, Core::FrameActivity::Verb::Drawing,
                                                 "effect", effect);
        FrameWatchdog::describeOverrun(text, sizeof text);
        EXPECT_STREQ(text, "demo.ppz: a frame ran past 2 s while drawing effect \"filter1\" at 12.50 s of the show: "
                           "the show is too heavy for this machine");
    }
    // In the swap: what the frame drew is still being drawn.
    Core::FrameActivity::startFrame();
    Core::FrameActivity::noteDrawn("effect", effect);
    Core::FrameActivity::noteDrawn("effect", "scene1");
    {
        const Core::FrameActivity::Presenting presenting;
        FrameWatchdog::describeOverrun(text, sizeof text);
    }
    Core::FrameActivity::startFrame();
    EXPECT_STREQ(text, "demo.ppz: a frame ran past 2 s while the GPU drew effects \"filter1\", \"scene1\" at 12.50 s "
                       "of the show: the show is too heavy for this machine");
}

} // namespace

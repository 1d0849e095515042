// The frame watchdog's clock and message, in this process (no watchdog thread runs here: the
// tests look as it does, every tick): the limit it takes from the environment, a frame past
// it, time spent stopped left out, who reports an overrun, and what the error says.
#include "Player/FrameWatchdog.h"

#include "Player/RunningClock.h"

#include "Player/support/CaseName.h"

#include "Core/budget/FrameActivity.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

void sleepSec(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Looks every tick for `seconds`, as the watchdog thread does; true when a look saw the
// frame past its limit.
bool watchFor(double seconds)
{
    const Clock::time_point start = Clock::now();
    bool passed = FrameWatchdog::passedLimit();
    while (secondsSince(start) < seconds) {
        sleepSec(FrameWatchdog::kTickSec);
        passed = FrameWatchdog::passedLimit() || passed;
    }
    return passed;
}

// Looks every tick until the frame is past its limit: the seconds that took, or -1 after a
// minute (a frame that never passes). A machine too busy to let the looks run on time only
// makes it later.
double secondsUntilPassed()
{
    const Clock::time_point start = Clock::now();
    while (!FrameWatchdog::passedLimit()) {
        if (secondsSince(start) > 60)
            return -1;
        sleepSec(FrameWatchdog::kTickSec);
    }
    return secondsSince(start);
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
    EXPECT_FALSE(watchFor(1.2)) << "loading is not a frame: none has started";
    FrameWatchdog::frameStarted();
    EXPECT_GE(secondsUntilPassed(), 1.0);
    FrameWatchdog::frameStarted();
    EXPECT_FALSE(FrameWatchdog::passedLimit());
    EXPECT_GE(secondsUntilPassed(), 1.0);
    FrameWatchdog::disarm();
    EXPECT_FALSE(FrameWatchdog::passedLimit()) << "the show has ended";
}

// However the process was stopped in a frame, only the time it ran counts: stopped by a
// signal and continued (short stops, where only the continue tells), or held by a debugger,
// which sends nothing (a gap between the looks far longer than a tick). Each stop here is
// a sleep without a look, as a stopped watchdog thread makes none.
struct Stops {
    std::string name;
    int count;
    double eachSec;
    bool continued; // SIGCONT ends each
};

void PrintTo(const Stops& c, std::ostream* os)
{
    *os << c.name;
}

class StoppedFrameTest : public FrameWatchdogTest, public testing::WithParamInterface<Stops> {};

TEST_P(StoppedFrameTest, TimeStoppedDoesNotCount)
{
    armWithLimit("2");
    FrameWatchdog::frameStarted();
    EXPECT_FALSE(FrameWatchdog::passedLimit());
    for (int i = 0; i < GetParam().count; ++i) {
        sleepSec(GetParam().eachSec);
        if (GetParam().continued)
            RunningClock::noteContinued(); // as the SIGCONT handler does
        EXPECT_FALSE(FrameWatchdog::passedLimit()) << "after stop " << i + 1 << " of " << GetParam().eachSec << " s";
    }
    // At most a tick of each stop was taken for running time.
    EXPECT_GE(secondsUntilPassed(), 1.0) << "running again: this counts";
}

const Stops kStops[] = { // each case stopped longer than the limit of 2 s in all
    {"StoppedAndContinued", 1, 2.5, true},
    {"StoppedBrieflyAndContinued", 6, 0.4, true},
    {"HeldByADebugger", 1, 3, false},
    {"HeldTwice", 2, 1.5, false},
};

INSTANTIATE_TEST_SUITE_P(Stops, StoppedFrameTest, testing::ValuesIn(kStops), PlayerTest::caseName<Stops>);

// Of an overrun and an error of the main thread near it, one is reported: the watchdog's
// claim and the main thread's disarm decide which, and whichever comes second learns it.
TEST_F(FrameWatchdogTest, TheWatchdogOrTheMainThreadHasTheOverrunNeverBoth)
{
    armWithLimit("1");
    FrameWatchdog::frameStarted();
    EXPECT_TRUE(FrameWatchdog::claimOverrun());
    EXPECT_FALSE(FrameWatchdog::armed());
    EXPECT_FALSE(FrameWatchdog::passedLimit()) << "claimed: the watchdog reports it once";
    EXPECT_FALSE(FrameWatchdog::claimOverrun());
    EXPECT_TRUE(FrameWatchdog::disarm()) << "the main thread must take the watchdog's interrupt";
    EXPECT_FALSE(FrameWatchdog::disarm());

    FrameWatchdog::arm("demo.ppz");
    FrameWatchdog::frameStarted();
    EXPECT_FALSE(FrameWatchdog::disarm());
    EXPECT_FALSE(FrameWatchdog::claimOverrun()) << "the main thread's error came first: the watchdog stays quiet";

    // Both at once: exactly one has it, and the main thread knows which.
    for (int round = 0; round < 2000; ++round) {
        FrameWatchdog::arm("demo.ppz");
        std::atomic<bool> go{false};
        bool claimed = false;
        std::thread watchdog([&] {
            while (!go.load()) {
            }
            claimed = FrameWatchdog::claimOverrun();
        });
        go.store(true);
        const bool watchdogHadIt = FrameWatchdog::disarm();
        watchdog.join();
        ASSERT_EQ(claimed, watchdogHadIt) << "round " << round;
    }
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

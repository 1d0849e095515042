// The `player` program as a user runs it, with a show that fails to load: its error box
// comes up under the virtual X server, and whatever ends the player (Ctrl+C or SIGTERM to
// its process group or its PID, SIGKILL) ends the box with it. A stop signal that comes while
// the failing load still runs ends the player without a box. No other test shows a box:
// they all run with the frame-capture hook.
#include "Player/support/PlayerProcess.h"

#include "Player/support/CaseName.h"
#include "Player/support/DisplayWindows.h"
#include "Player/support/HeavyFrames.h"
#include "Player/support/ManyResources.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <string>

namespace {

using PlayerTest::PlayerProcess;
using PlayerTest::PlayerRun;
using PlayerTest::StopPlan;
using testing::HasSubstr;

// From the signal until the player and its box have ended: well under a second (0.07 to
// 0.5 s seen in the sanitized build with some 25 runnable threads on the machine); under a
// heavier load the sanitized process's own teardown waits for the processor. The bound only
// catches a box that outlives the signal.
constexpr double kEndedWithinSec = 20.0;

struct BoxEnd {
    std::string name;
    int signal;
    bool toGroup;
};

void PrintTo(const BoxEnd& c, std::ostream* os)
{
    *os << c.name;
}

// An X connection to see the windows by.
class OnDisplay : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(windows.connected()) << "needs an X server (DISPLAY)"; }

    PlayerTest::DisplayWindows windows;
};

class ErrorBoxTest : public OnDisplay, public testing::WithParamInterface<BoxEnd> {};

TEST_P(ErrorBoxTest, WhateverEndsThePlayerEndsItsBox)
{
    const BoxEnd& c = GetParam();
    PlayerProcess player; // an empty folder: there is no show to load
    StopPlan plan;
    plan.signals = {{c.signal}};
    plan.toGroup = c.toGroup;
    plan.timeoutSec = 120; // the box comes up within seconds; this only catches a deaf box
    const PlayerRun run =
        player.stopWhen([&](pid_t) { return windows.showsWindowTitled("std::runtime_error"); }, plan);
    ASSERT_FALSE(run.timedOut) << "still running " << run.secondsAfterSignal << " s after the signal (-1: none sent)";
    ASSERT_GE(run.secondsAfterSignal, 0) << "no error box came up; the player ended with exit code "
                                         << run.exitCode << "\n" << run.errorText;
    if (c.signal == SIGKILL) {
        EXPECT_EQ(run.endSignal, SIGKILL);
    } else {
        EXPECT_EQ(run.exitCode, 128 + c.signal) << "ended by signal " << run.endSignal;
    }
    EXPECT_LT(run.secondsAfterSignal, kEndedWithinSec) << "from the signal until the player and its box had ended";
    EXPECT_THAT(run.errorText, HasSubstr("std::runtime_error: demo.ppz: Unable to open PPZ file"));
    RecordProperty("secondsAfterSignal", std::to_string(run.secondsAfterSignal));
}

const BoxEnd kBoxEnds[] = {
    {"InterruptToTheGroup", SIGINT, true},  // Ctrl+C in a terminal
    {"TerminateToTheGroup", SIGTERM, true}, // `timeout`, logging out
    {"InterruptToThePid", SIGINT, false},
    {"TerminateToThePid", SIGTERM, false},  // `kill PID`, a process manager
    {"KillToThePid", SIGKILL, false},       // as a crash ends it: no handler of its own runs
};

INSTANTIATE_TEST_SUITE_P(Ends, ErrorBoxTest, testing::ValuesIn(kBoxEnds), PlayerTest::caseName<BoxEnd>);

// A load that reads for many seconds and then fails (no track among a great many empty
// resources): a stop signal while it reads ends the player with the signal's exit status,
// and no box comes up for the error to wait on.
TEST_F(OnDisplay, StopDuringAFailingLoadShowsNoBox)
{
    PlayerProcess player;
    using PlayerTest::kSlowLoadResources;
    PlayerTest::saveGzip(player.folder() + "/demo.ppz",
                         PlayerTest::emptyResourcesContainer(kSlowLoadResources, kSlowLoadResources));
    StopPlan plan;
    plan.signals = {{SIGTERM, 0.5}}; // well inside the load
    plan.timeoutSec = 120;           // a box waiting for a click would hang here
    // Other tests' players may show their windows on the same display meanwhile.
    const PlayerRun run =
        player.stopWhen([&](pid_t pid) { return windows.showsWindowTitled("Player", pid); }, plan);
    ASSERT_FALSE(run.timedOut) << run.errorText;
    ASSERT_EQ(run.signalsSent, 1) << "ended before the signal: exit code " << run.exitCode << "\n" << run.errorText;
    EXPECT_EQ(run.exitCode, 128 + SIGTERM) << "ended by signal " << run.endSignal << "\n" << run.errorText;
    EXPECT_LT(run.secondsAfterSignal, kEndedWithinSec);
    RecordProperty("secondsAfterSignal", std::to_string(run.secondsAfterSignal));
}

// A frame past its limit (one full-view filter looping as often as a uniform says, under a
// limit of 2 s) brings up its box as any error does, though the frame's GL call may never
// return; a signal then ends the player and the box with it.
TEST_F(OnDisplay, AFramePastItsLimitShowsItsBox)
{
    PlayerProcess player;
    player.setFrameLimit(2);
    for (const PlayerTest::HeavyFrame& kind : PlayerTest::heavyFrames())
        if (kind.name == "LoopCountFromTheEffectsUniform")
            PlayerTest::saveHeavyShow(player, kind);
    StopPlan plan;
    plan.signals = {{SIGTERM}};
    plan.timeoutSec = 240; // the box comes up seconds after the load; this only catches a hang
    const PlayerRun run =
        player.stopWhen([&](pid_t) { return windows.showsWindowTitled("std::runtime_error"); }, plan);
    ASSERT_FALSE(run.timedOut) << run.errorText;
    ASSERT_EQ(run.signalsSent, 1) << "no error box came up; the player ended with exit code " << run.exitCode
                                  << "\n" << run.errorText;
    EXPECT_EQ(run.exitCode, 128 + SIGTERM) << "ended by signal " << run.endSignal;
    EXPECT_THAT(run.errorText, HasSubstr("std::runtime_error: demo.ppc: a frame ran past 2 s while the GPU drew "
                                         "effect \"filter1\""));
    EXPECT_LT(run.secondsAfterSignal, kEndedWithinSec);
}

} // namespace

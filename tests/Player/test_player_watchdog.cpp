// The `player` program's frame watchdog end to end: a frame the test hook holds past the
// limit ends the show with exit code 1 and one line naming the file, what the frame drew,
// the show's time and the limit, whether the frame's thread comes back in time to end it or stays away;
// a process stopped (as by Ctrl+Z) and continued in the middle of a frame does not count the
// stopped time. Every run waits until the player and every process it made have ended.
#include "PlayerProcess.h"

#include "CaseName.h"

#include "show/ShowWriter.h"
#include "show/TrackParts.h"

#include "EFX/EFXRegistration.h"
#include "EFX/procedural/TunnelEffect.h"
#include "EFX/track/Track.h"
#include "EFX/track/TrackResource.h"
#include "Player/FrameWatchdog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

using PlayerTest::PlayerProcess;
using PlayerTest::PlayerRun;
using PlayerTest::StopPlan;
using testing::AnyOf;
using testing::Eq;
using testing::HasSubstr;
using testing::Not;

const char kOverrun[] = "a frame ran past";

// Without music the clock stands at 0 and the player draws the same quick frame (a tunnel
// without a texture) until it is ended; the test hook holds each frame as long as asked.
void writeHeldFrames(const PlayerProcess& p)
{
    Show::ShowWriter writer;
    EFX::registerClasses();
    auto track = Show::timedNode<EFX::Track>("show", 0, 10);
    track->addChild(Show::timedNode<EFX::TunnelEffect>("tunnel", 0, 10));
    writer.add(Core::Ref<Core::Resource>(new EFX::TrackResource(track)), EFX::TrackResource::kLoadOrder);
    writer.save(p.folder() + "/demo.ppc");
}

// The frame limit for the players this test starts (they inherit the environment).
class LimitedFrames {
public:
    explicit LimitedFrames(const char* seconds) { setenv(FrameWatchdog::kLimitVariable, seconds, 1); }
    ~LimitedFrames() { unsetenv(FrameWatchdog::kLimitVariable); }
};

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

struct HeldFrame {
    std::string name;
    double holdSec; // with a limit of 1 s
};

void PrintTo(const HeldFrame& c, std::ostream* os)
{
    *os << c.name;
}

class HeldFrameTest : public testing::TestWithParam<HeldFrame> {};

TEST_P(HeldFrameTest, EndsTheShowWithOneLineAndExitCodeOne)
{
    const LimitedFrames limit("1");
    PlayerProcess player;
    writeHeldFrames(player);
    StopPlan plan;
    plan.captureFrames = true; // no error box
    plan.frameSeconds = GetParam().holdSec;
    plan.timeoutSec = 120; // the limit passes within seconds of the load; this only catches a hang
    const PlayerRun run = player.stopWhen([](pid_t) { return false; }, plan);

    ASSERT_FALSE(run.timedOut) << run.errorText;
    EXPECT_EQ(run.exitCode, 1) << "ended by signal " << run.endSignal << "\n" << run.errorText;
    // Held at the frame's end, outside every node's scope: where the GPU draws what the frame sent.
    EXPECT_THAT(run.errorText, HasSubstr("std::runtime_error: demo.ppc: a frame ran past 1 s while the GPU drew "
                                         "effect \"tunnel\" at 0.00 s of the show: the show is too heavy for this "
                                         "machine\n"));
    EXPECT_EQ(occurrences(run.errorText, kOverrun), 1u) << run.errorText;
}

const HeldFrame kHeldFrames[] = {
    {"FrameThreadStaysAway", 30},  // the watchdog ends the process itself
    {"FrameThreadComesBack", 1.3}, // usually back within the watchdog's wait: it ends as for any error
};

INSTANTIATE_TEST_SUITE_P(Holds, HeldFrameTest, testing::ValuesIn(kHeldFrames), PlayerTest::caseName<HeldFrame>);

TEST(FrameWatchdogRun, TimeStoppedInAFrameDoesNotCount)
{
    const LimitedFrames limit("3");
    PlayerProcess player;
    writeHeldFrames(player);
    StopPlan plan;
    plan.captureFrames = true;
    plan.captureTimes = "0";
    plan.frameSeconds = 1;
    // Stopped for 5 s inside a frame of 1 s, then continued, then ended.
    plan.signals = {{SIGSTOP, 0.2}, {SIGCONT, 5}, {SIGINT, 3}};
    plan.timeoutSec = 120;
    const std::string firstFrame = player.folder() + "/frames/show-0.ppm";
    const PlayerRun run = player.stopWhen([&](pid_t) { return std::filesystem::exists(firstFrame); }, plan);

    ASSERT_FALSE(run.timedOut) << run.errorText;
    EXPECT_EQ(run.signalsSent, 3) << "it ended before it was continued and stopped\n" << run.errorText;
    EXPECT_THAT(run.errorText, Not(HasSubstr(kOverrun)));
    // Ctrl+C ends it cleanly between frames, or by the stop watchdog inside the held frame.
    EXPECT_THAT(run.exitCode, AnyOf(Eq(0), Eq(128 + SIGINT))) << run.errorText;
}

} // namespace

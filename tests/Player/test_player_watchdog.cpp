// The `player` program's frame watchdog end to end: a frame the test hook holds past the
// limit ends the show with exit code 1 and one line naming the file, what the frame drew,
// the show's time and the limit, whether the frame's thread comes back in time to end it or
// stays away; a process stopped and continued (as by Ctrl+Z and fg), or held by a debugger,
// in the middle of a frame does not count the stopped time, and SIGCONT sent to a process
// that was not stopped excuses nothing. Every run waits until the player and every process it
// made have ended.
#include "Player/support/PlayerProcess.h"

#include "Player/support/CaseName.h"
#include "Player/support/DisplayWindows.h"

#include "show/ShowWriter.h"
#include "show/TrackParts.h"

#include "EFX/EFXRegistration.h"
#include "EFX/procedural/TunnelEffect.h"
#include "EFX/track/Track.h"
#include "EFX/track/TrackResource.h"
#include "Player/FrameWatchdog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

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

// Whether the player's process still runs and has not begun to end. An ended one is a zombie
// until its parent, the test, reaps it. One ending is flagged exiting (PF_EXITING) from the
// start of the kernel's exit, which closes its X connection on the way, so the server may
// drop its window before it is a zombie.
bool stillRunning(pid_t pid)
{
    constexpr unsigned long kExiting = 0x4; // PF_EXITING
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    const size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos)
        return false;
    std::istringstream fields(line.substr(nameEnd + 1));
    char state = 0;
    long ppid = 0, group = 0, session = 0, terminal = 0, terminalGroup = 0;
    unsigned long flags = 0;
    if (!(fields >> state >> ppid >> group >> session >> terminal >> terminalGroup >> flags))
        return false;
    return state != 'Z' && state != 'X' && (flags & kExiting) == 0;
}

struct HeldFrame {
    std::string name;
    double holdSec;      // with a limit of 1 s
    bool mainThreadEnds; // as for any error, closing the window first; else the watchdog ends the process
};

void PrintTo(const HeldFrame& c, std::ostream* os)
{
    *os << c.name;
}

class HeldFrameTest : public testing::TestWithParam<HeldFrame> {
protected:
    void SetUp() override { ASSERT_TRUE(windows.connected()) << "needs an X server (DISPLAY)"; }

    PlayerTest::DisplayWindows windows;
};

// Which thread ended it shows on the display: the main thread closes the window and only
// then ends the process; the watchdog's end leaves the window up until the process is gone
// (and the X server closes it).
TEST_P(HeldFrameTest, EndsTheShowWithOneLineAndExitCodeOne)
{
    const LimitedFrames limit("1");
    PlayerProcess player;
    writeHeldFrames(player);
    StopPlan plan;
    plan.captureFrames = true; // no error box
    plan.frameSeconds = GetParam().holdSec;
    plan.timeoutSec = 120; // the limit passes within seconds of the load; this only catches a hang
    bool windowSeen = false, windowClosedWhileRunning = false;
    plan.whileRunning = [&](pid_t pid) {
        if (windows.showsWindowTitled("Player", pid))
            windowSeen = true;
        else if (windowSeen && stillRunning(pid))
            windowClosedWhileRunning = true;
    };
    const PlayerRun run = player.stopWhen([](pid_t) { return false; }, plan);

    ASSERT_FALSE(run.timedOut) << run.errorText;
    EXPECT_EQ(run.exitCode, 1) << "ended by signal " << run.endSignal << "\n" << run.errorText;
    // Held at the frame's end, outside every node's scope: where the GPU draws what the frame sent.
    EXPECT_THAT(run.errorText, HasSubstr("std::runtime_error: demo.ppc: a frame ran past 1 s while the GPU drew "
                                         "effect \"tunnel\" at 0.00 s of the show: the show is too heavy for this "
                                         "machine\n"));
    EXPECT_EQ(occurrences(run.errorText, kOverrun), 1u) << run.errorText;
    EXPECT_TRUE(windowSeen);
    EXPECT_EQ(windowClosedWhileRunning, GetParam().mainThreadEnds)
        << (GetParam().mainThreadEnds ? "the main thread did not end it: its window stayed up to the end"
                                      : "the main thread ended it, closing its window first");
}

const HeldFrame kHeldFrames[] = {
    {"FrameThreadStaysAway", 30, false},
    // Back 0.2 to 0.3 s after the watchdog saw the limit pass, well within its wait (kGraceSec).
    {"FrameThreadComesBack", 1.3, true},
};

INSTANTIATE_TEST_SUITE_P(Holds, HeldFrameTest, testing::ValuesIn(kHeldFrames), PlayerTest::caseName<HeldFrame>);

// A frame held past the limit fails with an error of its own once back (the frame-capture
// hook's): the watchdog had claimed the overrun and said so, so that is the one error
// reported, once; the frame's own error, or a second line or box, would follow it otherwise.
TEST(FrameWatchdogRun, AnErrorAfterTheLimitPassedIsNotASecondReport)
{
    const LimitedFrames limit("1");
    PlayerProcess player;
    writeHeldFrames(player);
    StopPlan plan;
    plan.captureFrames = true;
    plan.frameSeconds = 1.3; // back within the watchdog's wait, as FrameThreadComesBack
    plan.frameFails = true;
    plan.timeoutSec = 120;
    const PlayerRun run = player.stopWhen([](pid_t) { return false; }, plan);

    ASSERT_FALSE(run.timedOut) << run.errorText;
    EXPECT_EQ(run.exitCode, 1) << "ended by signal " << run.endSignal << "\n" << run.errorText;
    EXPECT_EQ(occurrences(run.errorText, kOverrun), 1u) << run.errorText;
    EXPECT_THAT(run.errorText, Not(HasSubstr("test hook"))) << "a second error reported";
}

// Stopped and continued by the kernel's own signals (the test sends SIGSTOP and SIGCONT to
// the player's group, as Ctrl+Z and fg do) inside the first held frame, then ended. The
// rest of the frame runs after the stops, while the watchdog looks again; without them it
// stays within the limit.
struct StoppedRun {
    std::string name;
    std::vector<PlayerTest::Stop> stops; // the first counts from the first frame saved
};

void PrintTo(const StoppedRun& c, std::ostream* os)
{
    *os << c.name;
}

class StoppedRunTest : public testing::TestWithParam<StoppedRun> {};

TEST_P(StoppedRunTest, TimeStoppedInAFrameDoesNotCount)
{
    // The held frame runs for 2 s, up to about 2.5 in a sanitized build on a busy machine, and
    // of each stop up to a tick (0.1 s) may still count: six brief stops may add 0.6 s.
    const LimitedFrames limit("4");
    PlayerProcess player;
    writeHeldFrames(player);
    StopPlan plan;
    plan.captureFrames = true;
    plan.captureTimes = "0";
    plan.frameSeconds = 2; // the stops land in the first; its rest runs after them
    plan.signals = GetParam().stops;
    plan.signals.push_back({SIGINT, 3}); // running on past the limit, then ended
    plan.timeoutSec = 120;
    const std::string firstFrame = player.folder() + "/frames/show-0.ppm";
    const PlayerRun run = player.stopWhen([&](pid_t) { return std::filesystem::exists(firstFrame); }, plan);

    ASSERT_FALSE(run.timedOut) << run.errorText;
    EXPECT_EQ(run.signalsSent, static_cast<int>(plan.signals.size()))
        << "it ended before it was stopped, continued and ended\n" << run.errorText;
    EXPECT_THAT(run.errorText, Not(HasSubstr(kOverrun)));
    // Ctrl+C ends it cleanly between frames, or by the stop watchdog inside a held frame.
    EXPECT_THAT(run.exitCode, AnyOf(Eq(0), Eq(128 + SIGINT))) << run.errorText;
}

std::vector<PlayerTest::Stop> briefStops(int count, double stopSec, double runSec)
{
    std::vector<PlayerTest::Stop> stops;
    for (int i = 0; i < count; ++i) {
        stops.push_back({SIGSTOP, i == 0 ? 0.2 : runSec});
        stops.push_back({SIGCONT, stopSec});
    }
    return stops;
}

const StoppedRun kStoppedRuns[] = {
    {"StoppedOnceForLongerThanTheLimit", {{SIGSTOP, 0.2}, {SIGCONT, 5}}},
    // Each stop shorter than a gap the watchdog would take for one: only the continues tell.
    // 4.2 s stopped within 0.8 s of the frame's 2 s; the frame counted 2.2 to 2.8 s of the
    // limit's 4 as measured.
    {"StoppedBrieflyAndOften", briefStops(6, 0.7, 0.1)},
};

INSTANTIATE_TEST_SUITE_P(Stops, StoppedRunTest, testing::ValuesIn(kStoppedRuns), PlayerTest::caseName<StoppedRun>);

// SIGCONT sent every 20 ms to a player that is never stopped (as a script's or a process
// manager's loop may) from its first frame on, a frame that never ends: the continues excuse
// none of its time, so the watchdog reports it and ends the process. They go on until the
// hang timeout, which only catches a clock that takes them for stops and never reports.
TEST(FrameWatchdogRun, AContinueWithNoStopExcusesNothing)
{
    constexpr double kEverySec = 0.02;
    const LimitedFrames limit("1");
    PlayerProcess player;
    writeHeldFrames(player);
    StopPlan plan;
    plan.captureFrames = true; // no error box
    plan.captureTimes = "0";
    plan.frameSeconds = 3600; // the first frame never ends
    plan.toGroup = false;
    plan.timeoutSec = 60; // the report comes about a second after the load
    plan.signals.assign(static_cast<size_t>(plan.timeoutSec / kEverySec), {SIGCONT, kEverySec});
    plan.signals.front().afterSec = 0;
    const std::string firstFrame = player.folder() + "/frames/show-0.ppm";
    const PlayerRun run = player.stopWhen([&](pid_t) { return std::filesystem::exists(firstFrame); }, plan);

    ASSERT_FALSE(run.timedOut) << "the frame was not reported: the continues were taken for stops\n"
                               << run.errorText;
    EXPECT_GE(run.signalsSent, 10) << "the continues did not come while the frame ran\n" << run.errorText;
    EXPECT_EQ(run.exitCode, 1) << "ended by signal " << run.endSignal << "\n" << run.errorText;
    EXPECT_THAT(run.errorText, HasSubstr("std::runtime_error: demo.ppc: a frame ran past 1 s while the GPU drew "
                                         "effect \"tunnel\" at 0.00 s of the show"));
    EXPECT_EQ(occurrences(run.errorText, kOverrun), 1u) << run.errorText;
}

// Holds `player` under gdb for `seconds` as a developer does (attach, wait, detach): every
// thread stops, and no SIGCONT comes after. Empty when it was held; else why it was not.
std::string holdInDebugger(pid_t player, int seconds, const std::string& folder)
{
    const std::string log = folder + "/gdb.txt";
    const std::string pid = std::to_string(player);
    const std::string wait = "shell sleep " + std::to_string(seconds);
    const pid_t gdb = fork();
    if (gdb < 0)
        return "fork failed";
    if (gdb == 0) {
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int none = open("/dev/null", O_RDONLY);
        if (out < 0 || none < 0)
            _exit(126);
        dup2(none, 0);
        dup2(out, 1);
        dup2(out, 2);
        execlp("gdb", "gdb", "-nx", "-batch", "-iex", "set debuginfod enabled off", "-p", pid.c_str(), "-ex",
               wait.c_str(), "-ex", "detach", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(gdb, &status, 0); // gdb in batch mode ends by itself; the run's timeout catches a hang
    std::ifstream in(log);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        return "gdb is not installed (scripts/deps.sh installs it)";
    if (said.find("detached") != std::string::npos)
        return "";
    std::string scope = "absent";
    std::ifstream scopeFile("/proc/sys/kernel/yama/ptrace_scope");
    if (scopeFile)
        scopeFile >> scope;
    return "gdb could not attach to the player (ptrace not permitted here? /proc/sys/kernel/yama/ptrace_scope: " +
           scope + "):\n" + said;
}

// A debugger holds the process far longer than the limit (all its threads, the watchdog's
// too) and lets go: the show plays on and ends as the user ends it. Most of each frame is
// held (shorter than the wait for a stop request to be taken), so the debugger most likely
// stops one whose rest still runs after it let go, while the watchdog looks again.
TEST(FrameWatchdogRun, TimeHeldByADebuggerDoesNotCount)
{
    const LimitedFrames limit("2");
    PlayerProcess player;
    writeHeldFrames(player);
    StopPlan plan;
    plan.captureFrames = true;
    plan.captureTimes = "0";
    plan.frameSeconds = 0.3;
    plan.signals = {{SIGINT, 3}}; // 3 s after the debugger let go: well past the limit
    plan.timeoutSec = 180;
    const std::string firstFrame = player.folder() + "/frames/show-0.ppm";
    std::string notHeld = "not held";
    const PlayerRun run = player.stopWhen(
        [&](pid_t pid) {
            if (!std::filesystem::exists(firstFrame))
                return false;
            notHeld = holdInDebugger(pid, 5, player.folder());
            return true;
        },
        plan);

    ASSERT_FALSE(run.timedOut) << run.errorText;
    if (!notHeld.empty() && run.errorText.find(kOverrun) == std::string::npos)
        GTEST_SKIP() << notHeld;
    EXPECT_EQ(notHeld, "");
    EXPECT_THAT(run.errorText, Not(HasSubstr(kOverrun)));
    EXPECT_EQ(run.signalsSent, 1) << "it ended before it was ended\n" << run.errorText;
    EXPECT_EQ(run.exitCode, 0) << "ended by signal " << run.endSignal << "\n" << run.errorText;
}

} // namespace

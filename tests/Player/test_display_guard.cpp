// The display guard, which the player starts beside itself for the frame watchdog's
// last-resort box, under a real X server (Xorg with the dummy driver, XorgServer): it goes on
// guarding whatever the player's standard streams were and whatever bytes reach it, one that
// ended early is reaped at once and is no zombie, and a mark that names no guard's sockets is
// refused. Its box itself is looked at in test_display_mode.
#include "Player/support/PlayerProcess.h"

#include "Player/support/CaseName.h"
#include "Player/support/DesktopModes.h"
#include "Player/support/LayoutWatcher.h"
#include "Player/support/desktop/OnXorg.h"
#include "Player/support/desktop/SharedXorgServer.h"

#include "Rend/platform/GuardProtocol.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using PlayerTest::OnXorg;
using PlayerTest::PlayerProcess;
using PlayerTest::PlayerRun;
using PlayerTest::StopPlan;
using PlayerTest::sharedServer;
using Clock = std::chrono::steady_clock;
namespace Protocol = Rend::GuardProtocol;

// A hang detector only: a player's start takes a second or two.
constexpr double kRunLimitSec = 120;

struct Child {
    pid_t pid;
    bool zombie; // ended, and not reaped
};

std::vector<Child> childProcessesOf(pid_t parent)
{
    std::vector<Child> children;
    std::unique_ptr<DIR, decltype(&closedir)> proc(opendir("/proc"), closedir);
    while (dirent* entry = proc ? readdir(proc.get()) : nullptr) {
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
            continue;
        char state = 0;
        long ppid = 0;
        if (std::sscanf(line.c_str() + line.rfind(')') + 1, " %c %ld", &state, &ppid) == 2 && ppid == parent)
            children.push_back({static_cast<pid_t>(std::atol(entry->d_name)), state == 'Z'});
    }
    return children;
}

bool hasZombieChild(pid_t parent)
{
    const std::vector<Child> children = childProcessesOf(parent);
    return std::any_of(children.begin(), children.end(), [](const Child& child) { return child.zombie; });
}

bool hasLiveChild(pid_t parent)
{
    const std::vector<Child> children = childProcessesOf(parent);
    return std::any_of(children.begin(), children.end(), [](const Child& child) { return !child.zombie; });
}

// A library's warning line, then a box request with impossible lengths.
std::string noise()
{
    return "ALSA lib: cannot find card '0'\n" + std::string(1, Protocol::kBoxRequest) + std::string(8, '\xff');
}

// Writes a line into each of `player`'s descriptors `fds`, whatever they hold now, as a
// library writing its warnings to a standard stream does. False where they could not be
// reached (a kernel or a policy that refuses).
bool writeInto(pid_t player, const std::vector<int>& fds)
{
    const int process = static_cast<int>(syscall(SYS_pidfd_open, player, 0));
    if (process < 0)
        return false;
    bool reached = true;
    for (int fd : fds) {
        const int copy = static_cast<int>(syscall(SYS_pidfd_getfd, process, fd, 0));
        if (copy < 0) {
            reached = reached && errno == EBADF; // nothing there: nothing to write into
            continue;
        }
        const std::string line = noise();
        const ssize_t ignored = write(copy, line.data(), line.size());
        (void)ignored;
        close(copy);
    }
    close(process);
    return reached;
}

StopPlan heldFramePlan()
{
    StopPlan plan;
    plan.captureFrames = true; // no error box; the frames tell the state
    plan.captureTimes = "0";
    plan.timeoutSec = kRunLimitSec;
    return plan;
}

// --- Whatever the standard streams hold ---

struct StreamsCase {
    std::string name;
    std::vector<int> closed;
};

void PrintTo(const StreamsCase& c, std::ostream* os)
{
    *os << c.name;
}

class ClosedStreamsTest : public OnXorg, public testing::WithParamInterface<StreamsCase> {};

// Started as some launchers start programs, with the machine's own sound (none here, so the
// audio library writes its warnings) and bytes written to the closed streams' descriptors
// mid-show: the guard stays, the layout never changes, and a SIGKILL ends the guard too.
TEST_P(ClosedStreamsTest, GuardKeepsGuarding)
{
    const StreamsCase& c = GetParam();
    PlayerTest::LayoutWatcher watcher(sharedServer->name());
    ASSERT_TRUE(watcher.running()) << watcher.failure();
    PlayerProcess player;
    player.setDisplay(sharedServer->name());
    PlayerTest::writeTunnelShow(player, false);
    StopPlan plan = heldFramePlan();
    plan.closedStreams = c.closed;
    plan.dummyAudio = false;
    plan.signals = {{SIGKILL, 0}};
    const std::string firstFrame = player.folder() + "/frames/show-0.ppm";
    std::optional<Clock::time_point> written;
    bool reached = true, zombie = false, guarding = false;
    const PlayerRun run = player.stopWhen(
        [&](pid_t pid) {
            if (!written) {
                if (!std::filesystem::exists(firstFrame))
                    return false;
                reached = writeInto(pid, c.closed);
                written = Clock::now();
                return false;
            }
            // A guard that took the bytes for its end would have ended by now.
            if (Clock::now() - *written < std::chrono::seconds(2))
                return false;
            guarding = hasLiveChild(pid);
            zombie = hasZombieChild(pid);
            return true;
        },
        plan);
    watcher.stop();
    std::printf("| %s | guard %s | zombie %s | %zu layout(s) seen |\n", c.name.c_str(),
                guarding ? "running" : "gone", zombie ? "yes" : "no", watcher.seen().size());

    ASSERT_FALSE(run.timedOut) << run.errorText;
    EXPECT_TRUE(reached) << "the player's descriptors could not be written into";
    EXPECT_EQ(run.endSignal, SIGKILL) << "it ended before the bytes came";
    EXPECT_TRUE(guarding) << "the guard ended mid-show";
    EXPECT_FALSE(zombie) << "the player has a child that ended unreaped";
    EXPECT_EQ(watcher.seen().size(), 1u) << "the layout changed";
}

const StreamsCase kStreams[] = {
    {"StandardErrorClosed", {2}},
    {"AllThreeClosed", {0, 1, 2}},
};

INSTANTIATE_TEST_SUITE_P(Streams, ClosedStreamsTest, testing::ValuesIn(kStreams), PlayerTest::caseName<StreamsCase>);

// A guard that ends while the player plays (here it is killed) is reaped at once.
// Also in a player started with SIGCHLD ignored, whose children the kernel reaps.
class GuardThatEndsTest : public OnXorg, public testing::WithParamInterface<bool> {};

TEST_P(GuardThatEndsTest, EarlyIsReaped)
{
    PlayerProcess player;
    player.setDisplay(sharedServer->name());
    PlayerTest::writeTunnelShow(player, false);
    StopPlan plan = heldFramePlan();
    plan.signals = {{SIGTERM, 0}};
    if (GetParam())
        plan.ignored = {SIGCHLD};
    const std::string firstFrame = player.folder() + "/frames/show-0.ppm";
    std::optional<Clock::time_point> killed;
    std::vector<Child> guards;
    bool zombie = true;
    const PlayerRun run = player.stopWhen(
        [&](pid_t pid) {
            if (!killed) {
                if (!std::filesystem::exists(firstFrame))
                    return false;
                guards = childProcessesOf(pid); // the guard is its one child while the show plays
                for (const Child& guard : guards)
                    kill(guard.pid, SIGKILL);
                killed = Clock::now();
                return false;
            }
            if (Clock::now() - *killed < std::chrono::seconds(1))
                return false;
            zombie = hasZombieChild(pid);
            return true;
        },
        plan);

    ASSERT_FALSE(run.timedOut) << run.errorText;
    ASSERT_EQ(guards.size(), 1u) << "the player's children while the show played";
    EXPECT_FALSE(zombie) << "the guard was left a zombie";
    EXPECT_EQ(run.exitCode, 0) << run.errorText;
}

INSTANTIATE_TEST_SUITE_P(Guard, GuardThatEndsTest, testing::Values(false, true), [](const testing::TestParamInfo<bool>& info) {
    return info.param ? "ChildSignalIgnored" : "ChildSignalAsUsual";
});

// A mark that names no guard's socket handed down by the parent it names: one line on
// standard error, exit code 1, and no guarding.
TEST(GuardMark, NamingNoHandedDownSocketIsRefused)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const int notSocket = open("/dev/null", O_RDONLY);
    ASSERT_GE(notSocket, 3);
    const std::string me = std::to_string(getpid());
    const std::string handedDown = std::to_string(pair[0]);
    const std::vector<std::string> marks = {
        "1",
        "2," + me,                                  // a standard stream
        handedDown,                                 // no parent named
        handedDown + "," + me + "x",                // more after it
        handedDown + "," + std::to_string(pair[1]) + "," + me, // one number too many
        handedDown + ",1",                          // not its parent
        std::to_string(notSocket) + "," + me,       // no socket
        "",
    };
    for (const std::string& mark : marks) {
        SCOPED_TRACE("PLAYER_DISPLAY_GUARD=\"" + mark + "\"");
        const PlayerTest::GuardRun run = PlayerTest::runGuardProcess(mark, {pair[0], pair[1], notSocket});
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(std::count(run.errorText.begin(), run.errorText.end(), '\n'), 1) << run.errorText;
        EXPECT_NE(run.errorText.find("PLAYER_DISPLAY_GUARD"), std::string::npos) << run.errorText;
    }
    close(notSocket);
    close(pair[0]);
    close(pair[1]);
}

} // namespace

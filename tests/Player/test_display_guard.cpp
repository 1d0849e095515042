// What the display guard puts back, under real X servers whose mode XRandR switches (Xorg
// with the dummy driver, XorgServer): only what the player's own switches changed, where it
// is still as the player left it. A user's switch mid-show stays, a show played in a window
// (a server without the player's mode) touches nothing, and two players at once leave the
// desktop as it was before the first, whichever ends first. The guard goes on guarding
// whatever the player's standard streams were and whatever bytes reach it, and one that ended
// is no zombie. It is also run on its own, as the player starts it, to end it mid-switch.
#include "Player/support/PlayerProcess.h"

#include "Player/support/CaseName.h"
#include "Player/support/DesktopModes.h"
#include "Player/support/OnXorg.h"
#include "Player/support/SharedXorgServer.h"
#include "Player/support/WaitUntil.h"
#include "Player/support/XorgServer.h"

#include "Rend/platform/GuardProtocol.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Xlib's macros (None, Bool, Status) clash with GoogleTest's names: it comes last.
#include <X11/Xlib.h>

namespace {

using PlayerTest::connectAtDesktopMode;
using PlayerTest::currentMode;
using PlayerTest::DisplayHandle;
using PlayerTest::OnXorg;
using PlayerTest::PlayerProcess;
using PlayerTest::PlayerRun;
using PlayerTest::setMode;
using PlayerTest::StopPlan;
using PlayerTest::XorgServer;
using PlayerTest::sharedServer;
using Clock = std::chrono::steady_clock;
namespace Protocol = Rend::GuardProtocol;

const std::string kDesktopMode = XorgServer::kDesktopMode;
const std::string kShowMode = XorgServer::kShowMode;
const std::string kOtherMode = XorgServer::kOtherMode;

// Hang detectors only: a player's start and a guard's answer take a second or two.
constexpr double kRunLimitSec = 120;
constexpr std::chrono::seconds kWaitLimit{60};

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
    for (const Child& child : childProcessesOf(parent))
        if (child.zombie)
            return true;
    return false;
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

// --- A user's switch mid-show ---

struct OthersCase {
    std::string name;
    bool fullScreen; // the server has the player's mode; else the show plays in a window
    int endSignal;   // sent once the user has switched
    int exitCode;    // -1: ended by the signal
};

void PrintTo(const OthersCase& c, std::ostream* os)
{
    *os << c.name;
}

class UsersSwitchTest : public OnXorg, public testing::WithParamInterface<OthersCase> {};

TEST_P(UsersSwitchTest, Stays)
{
    const OthersCase& c = GetParam();
    std::optional<XorgServer> windowedServer;
    DisplayHandle windowedDisplay;
    const XorgServer* on = sharedServer;
    Display* x = display.get();
    if (!c.fullScreen) {
        windowedServer.emplace(false);
        ASSERT_TRUE(windowedServer->running()) << windowedServer->failure();
        windowedDisplay = connectAtDesktopMode(*windowedServer);
        ASSERT_TRUE(windowedDisplay);
        on = &*windowedServer;
        x = windowedDisplay.get();
    }
    PlayerProcess player;
    player.setDisplay(on->name());
    PlayerTest::writeTunnelShow(player, false);
    StopPlan plan = heldFramePlan();
    plan.signals = {{c.endSignal, 0.5}};
    const std::string firstFrame = player.folder() + "/frames/show-0.ppm";
    bool sawShowMode = false;
    std::string modeBeforeSwitch;
    const PlayerRun run = player.stopWhen(
        [&](pid_t) {
            sawShowMode = sawShowMode || currentMode(x) == kShowMode;
            if (!std::filesystem::exists(firstFrame) || (c.fullScreen && !sawShowMode))
                return false;
            modeBeforeSwitch = currentMode(x);
            setMode(x, kOtherMode); // as the user's display settings do
            return true;
        },
        plan);
    const std::string after = currentMode(x);
    std::printf("| %s | %s | %s | %s |\n", c.name.c_str(), kDesktopMode.c_str(), modeBeforeSwitch.c_str(),
                after.c_str());

    ASSERT_FALSE(run.timedOut) << run.errorText;
    EXPECT_EQ(run.signalsSent, 1) << "it ended before the user's switch\n" << run.errorText;
    EXPECT_EQ(modeBeforeSwitch, c.fullScreen ? kShowMode : kDesktopMode);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.errorText;
    EXPECT_EQ(run.endSignal, c.exitCode < 0 ? c.endSignal : 0) << run.errorText;
    EXPECT_EQ(after, kOtherMode) << "the user's mode once the player and all it made had ended";
}

const OthersCase kOthers[] = {
    {"FullScreenThenKilled", true, SIGKILL, -1},
    // Ended between frames: the window's close puts its desktop mode over the user's, and the
    // guard puts the user's back.
    {"FullScreenThenTerminated", true, SIGTERM, 0},
    {"WindowedThenTerminated", false, SIGTERM, 0},
    {"WindowedThenKilled", false, SIGKILL, -1},
};

INSTANTIATE_TEST_SUITE_P(Users, UsersSwitchTest, testing::ValuesIn(kOthers), PlayerTest::caseName<OthersCase>);

// --- Two players at once ---

// Waits until `done` holds; false after kWaitLimit.
template <class Done>
bool waitFor(Done done)
{
    return PlayerTest::waitUntil(done, std::chrono::milliseconds(20), kWaitLimit);
}

// Reaps every child (the players, and their guards, which this process inherits as the
// subreaper) until none is left; false after kWaitLimit.
bool reapAll()
{
    return waitFor([] {
        int status = 0;
        while (waitpid(-1, &status, WNOHANG) > 0) {
        }
        return waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
    });
}

struct TwoPlayersCase {
    std::string name;
    bool firstEndsFirst;
};

void PrintTo(const TwoPlayersCase& c, std::ostream* os)
{
    *os << c.name;
}

class TwoPlayersTest : public OnXorg, public testing::WithParamInterface<TwoPlayersCase> {};

TEST_P(TwoPlayersTest, LeaveTheDesktopAsBeforeTheFirst)
{
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    PlayerProcess first, second;
    pid_t pids[2] = {0, 0};
    PlayerProcess* players[2] = {&first, &second};
    for (int i = 0; i < 2; ++i) {
        players[i]->setDisplay(sharedServer->name());
        PlayerTest::writeTunnelShow(*players[i], false);
        pids[i] = players[i]->launch(heldFramePlan());
        ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(players[i]->folder() + "/frames/show-0.ppm"); }))
            << "player " << i << " showed no frame";
        if (i == 0)
            EXPECT_EQ(currentMode(display.get()), kShowMode) << "the first player plays";
    }
    // The second player's guard found the first one's mode, and the first one may give the
    // desktop its mode back as it loses its focus: neither is the second one's change.
    const int endsFirst = GetParam().firstEndsFirst ? 0 : 1;
    kill(-pids[endsFirst], SIGKILL);
    int status = 0;
    waitpid(pids[endsFirst], &status, 0);
    std::this_thread::sleep_for(std::chrono::seconds(1)); // its guard's turn
    kill(-pids[1 - endsFirst], SIGKILL);
    ASSERT_TRUE(reapAll()) << "a player or its guard did not end";
    EXPECT_EQ(currentMode(display.get()), kDesktopMode);
}

const TwoPlayersCase kTwoPlayers[] = {{"FirstEndsFirst", true}, {"SecondEndsFirst", false}};

INSTANTIATE_TEST_SUITE_P(Both, TwoPlayersTest, testing::ValuesIn(kTwoPlayers),
                         PlayerTest::caseName<TwoPlayersCase>);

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
// mid-show: the mode stays the show's, the guard stays, and a SIGKILL brings the desktop's back.
TEST_P(ClosedStreamsTest, GuardKeepsGuarding)
{
    const StreamsCase& c = GetParam();
    PlayerProcess player;
    player.setDisplay(sharedServer->name());
    PlayerTest::writeTunnelShow(player, false);
    StopPlan plan = heldFramePlan();
    plan.closedStreams = c.closed;
    plan.dummyAudio = false;
    plan.signals = {{SIGKILL, 0}};
    const std::string firstFrame = player.folder() + "/frames/show-0.ppm";
    std::optional<Clock::time_point> written;
    bool reached = true, zombie = false;
    std::string modeMidShow;
    const PlayerRun run = player.stopWhen(
        [&](pid_t pid) {
            if (!written) {
                if (currentMode(display.get()) != kShowMode || !std::filesystem::exists(firstFrame))
                    return false;
                reached = writeInto(pid, c.closed);
                written = Clock::now();
                return false;
            }
            // A guard that took the bytes for its end would have put the mode back by now.
            if (Clock::now() - *written < std::chrono::seconds(2))
                return false;
            modeMidShow = currentMode(display.get());
            zombie = hasZombieChild(pid);
            return true;
        },
        plan);
    const std::string after = currentMode(display.get());
    std::printf("| %s | mid-show %s | zombie %s | after SIGKILL %s |\n", c.name.c_str(), modeMidShow.c_str(),
                zombie ? "yes" : "no", after.c_str());

    ASSERT_FALSE(run.timedOut) << run.errorText;
    EXPECT_TRUE(reached) << "the player's descriptors could not be written into";
    EXPECT_EQ(run.endSignal, SIGKILL) << "it ended before the bytes came";
    EXPECT_EQ(modeMidShow, kShowMode) << "the mode mid-show";
    EXPECT_FALSE(zombie) << "the player has a child that ended unreaped";
    EXPECT_EQ(after, kDesktopMode);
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

// --- The guard on its own ---

// The guard started as the player starts it, with this process as its player: the test
// sends what the player would and switches the mode itself.
class Guard {
public:
    // Its standard error goes to `errorFd` unless that is -1.
    explicit Guard(const std::string& displayName, int errorFd = -1)
    {
        int box[2], switches[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, box) != 0 ||
            socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, switches) != 0)
            return;
        const std::string mark = std::to_string(box[1]) + "," + std::to_string(switches[1]) + "," +
                                 std::to_string(getpid());
        process = PlayerTest::startGuardProcess(mark, displayName, {box[1], switches[1]}, errorFd);
        close(box[1]);
        close(switches[1]);
        boxEnd = box[0];
        switchEnd = switches[0];
        char ready = 0;
        started = process > 0 && receive(boxEnd, ready) && ready == Protocol::kReady;
    }
    ~Guard()
    {
        end();
        if (process > 0) {
            kill(process, SIGKILL);
            waitpid(process, nullptr, 0);
        }
    }

    bool running() const { return started; }
    bool alive() const { return waitpid(process, nullptr, WNOHANG) == 0; }

    // A switch's start (to a mode of the size `mode` names, on whichever monitor) or end,
    // answered once noted.
    bool note(char kind, const std::string& mode = "")
    {
        std::string message(1, kind);
        if (kind == Protocol::kSwitchStarts) {
            uint32_t target[3] = {}; // the width, the height, the output (0: whichever)
            std::sscanf(mode.c_str(), "%ux%u", &target[0], &target[1]);
            message.append(reinterpret_cast<const char*>(target), sizeof target);
        }
        char answer = 0;
        return send(switchEnd, message.data(), message.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(message.size()) &&
               receive(switchEnd, answer) && answer == Protocol::kNoted;
    }
    void sendGarbage()
    {
        const std::string bytes = noise() + Protocol::kSwitchStarts + Protocol::kSwitchEnded + "?";
        send(boxEnd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    // The player's end: closes its ends and waits until the guard has ended.
    bool end()
    {
        for (int* fd : {&boxEnd, &switchEnd})
            if (*fd >= 0) {
                close(*fd);
                *fd = -1;
            }
        if (process <= 0)
            return false;
        const bool ended = waitFor([&] { return waitpid(process, nullptr, WNOHANG) == process; });
        if (ended)
            process = 0;
        return ended;
    }

private:
    static bool receive(int fd, char& byte)
    {
        pollfd ready{fd, POLLIN, 0};
        return poll(&ready, 1, static_cast<int>(kWaitLimit.count() * 1000)) > 0 && recv(fd, &byte, 1, 0) == 1;
    }

    pid_t process = 0;
    int boxEnd = -1, switchEnd = -1;
    bool started = false;
};

enum class Act { PlayerSwitches, PlayerStartsSwitch, UserSwitches, Garbage };

struct GuardCase {
    std::string name;
    std::vector<std::pair<Act, std::string>> acts; // the mode where it is set
    std::string expected;                           // once the guard has ended
};

void PrintTo(const GuardCase& c, std::ostream* os)
{
    *os << c.name;
}

class GuardTest : public OnXorg, public testing::WithParamInterface<GuardCase> {};

TEST_P(GuardTest, PutsBackWhatThePlayerLeft)
{
    const GuardCase& c = GetParam();
    Guard guard(sharedServer->name());
    ASSERT_TRUE(guard.running()) << "the guard did not say it was ready";
    for (const auto& [act, mode] : c.acts) {
        switch (act) {
        case Act::PlayerSwitches:
            ASSERT_TRUE(guard.note(Protocol::kSwitchStarts, mode));
            setMode(display.get(), mode);
            ASSERT_TRUE(guard.note(Protocol::kSwitchEnded));
            break;
        case Act::PlayerStartsSwitch: // and ends in the middle of it
            ASSERT_TRUE(guard.note(Protocol::kSwitchStarts, mode));
            setMode(display.get(), mode);
            break;
        case Act::UserSwitches:
            setMode(display.get(), mode);
            break;
        case Act::Garbage:
            guard.sendGarbage();
            ASSERT_TRUE(guard.note(Protocol::kSwitchStarts, mode)) << "the guard stopped answering";
            ASSERT_TRUE(guard.note(Protocol::kSwitchEnded));
            EXPECT_TRUE(guard.alive());
            EXPECT_EQ(currentMode(display.get()), mode) << "the guard acted before the player's end";
            break;
        }
    }
    ASSERT_TRUE(guard.end()) << "the guard did not end with the player's end";
    EXPECT_EQ(currentMode(display.get()), c.expected);
}

const GuardCase kGuardCases[] = {
    {"PlayersSwitch", {{Act::PlayerSwitches, kShowMode}}, kDesktopMode},
    {"EndedMidSwitch", {{Act::PlayerStartsSwitch, kShowMode}}, kDesktopMode},
    {"BytesThatAreNoRequest", {{Act::PlayerSwitches, kShowMode}, {Act::Garbage, kShowMode}}, kDesktopMode},
    {"UsersSwitchAfterwards", {{Act::PlayerSwitches, kShowMode}, {Act::UserSwitches, kOtherMode}}, kOtherMode},
    {"NothingOfThePlayers", {{Act::UserSwitches, kShowMode}}, kShowMode},
    {"SwitchedBackByThePlayer",
     {{Act::PlayerSwitches, kShowMode}, {Act::PlayerSwitches, kDesktopMode}, {Act::UserSwitches, kOtherMode}},
     kOtherMode},
};

INSTANTIATE_TEST_SUITE_P(Acts, GuardTest, testing::ValuesIn(kGuardCases), PlayerTest::caseName<GuardCase>);

// The desktop's mode is one the user made; the show's switch grew the screen from it, and the
// user removed it mid-show. The guard shrinks the screen back, which takes the show's output
// off for a moment, and the mode is refused: the output is lit again at the show's mode, and
// one line on standard error names it and why.
TEST_F(OnXorg, APartThatCannotBePutBackIsLitAgain)
{
    const std::string usersMode = "960x540u";
    std::string why;
    const auto xrandr = [&](const std::string& arguments) {
        return PlayerTest::runXrandr(sharedServer->name(), arguments, why);
    };
    const auto removeUsersMode = [&] {
        return xrandr("--delmode DUMMY0 " + usersMode) && xrandr("--rmmode " + usersMode);
    };
    // However the case ends, the next starts from the desktop's mode (which the test's own
    // setMode cannot find on a dark output).
    const std::shared_ptr<void> atTheEnd(nullptr, [&](void*) {
        for (const std::string& arguments : {"--output DUMMY0 --mode " + kDesktopMode + " --pos 0x0 --fb " + kDesktopMode,
                                             "--delmode DUMMY0 " + usersMode, "--rmmode " + usersMode})
            xrandr(arguments);
    });
    ASSERT_TRUE(xrandr("--newmode " + usersMode + " 50.00 960 992 1088 1216 540 543 548 562 -hsync +vsync") &&
                xrandr("--addmode DUMMY0 " + usersMode) && xrandr("--output DUMMY0 --mode " + usersMode + " --fb 960x540"))
        << why;
    std::unique_ptr<FILE, decltype(&std::fclose)> errors(std::tmpfile(), std::fclose);
    ASSERT_TRUE(errors);
    {
        Guard guard(sharedServer->name(), fileno(errors.get()));
        ASSERT_TRUE(guard.running()) << "the guard did not say it was ready";
        ASSERT_TRUE(guard.note(Protocol::kSwitchStarts, kShowMode));
        setMode(display.get(), kShowMode);
        ASSERT_TRUE(guard.note(Protocol::kSwitchEnded));
        ASSERT_TRUE(removeUsersMode()) << why;
        ASSERT_TRUE(guard.end()) << "the guard did not end with the player's end";
    }
    const std::string after = PlayerTest::outputState(display.get(), "DUMMY0");
    std::rewind(errors.get());
    std::string text(4096, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), errors.get()));

    EXPECT_EQ(after, "1024x768+0+0") << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_NE(text.find("DUMMY0"), std::string::npos) << text;
    EXPECT_NE(text.find("960x540"), std::string::npos) << text;
}

// A mark that names no guard's sockets handed down by the parent it names: one line on
// standard error, exit code 1, and no guarding.
TEST(GuardMark, NamingNoHandedDownSocketsIsRefused)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const int notSocket = open("/dev/null", O_RDONLY);
    ASSERT_GE(notSocket, 3);
    const std::string me = std::to_string(getpid());
    const std::string sockets = std::to_string(pair[0]) + "," + std::to_string(pair[1]);
    const std::vector<std::string> marks = {
        "1",
        "2,1",
        "2,1," + me,                                          // the standard streams
        sockets,                                              // no parent named
        sockets + "," + me + "x",                             // more after it
        sockets + ",1",                                       // not its parent
        std::to_string(notSocket) + "," + std::to_string(pair[1]) + "," + me, // no socket
        std::to_string(pair[0]) + "," + std::to_string(pair[0]) + "," + me,   // one socket twice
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

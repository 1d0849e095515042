#include "Rend/platform/DisplayGuard.h"

#include "Rend/platform/Desktop.h"
#include "Rend/platform/GuardProtocol.h"
#include "Rend/platform/ModeChanges.h"
#include "Rend/platform/ScreenLayout.h"
#include "Rend/platform/WindowOwner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace Rend {

namespace {

using namespace GuardProtocol;

constexpr int kFirstFreeDescriptor = 3; // 0-2 are the standard streams, whatever they hold

int boxEnd = -1;    // the player's ends of the sockets; -1: no guard
int switchEnd = -1;
std::atomic<pid_t> guardProcess{0}; // till it is reaped

bool sendAll(int fd, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t sent = send(fd, bytes, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

bool receiveAll(int fd, void* data, size_t size)
{
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = recv(fd, bytes, size, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

// Waits up to `limitSec` for one byte; false on the deadline, an error or the other end gone.
bool receiveByteWithin(int fd, char& byte, double limitSec)
{
    pollfd ready{fd, POLLIN, 0};
    int result = 0;
    do {
        result = poll(&ready, 1, static_cast<int>(limitSec * 1000));
    } while (result < 0 && errno == EINTR);
    return result > 0 && recv(fd, &byte, 1, MSG_DONTWAIT) == 1;
}

// A socket pair, close-on-exec, with neither end on a standard stream's descriptor: a
// process started with one closed would otherwise write its warnings into the socket.
bool makeSocketPair(int ends[2])
{
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    for (int i = 0; i < 2; ++i)
        if (ends[i] < kFirstFreeDescriptor) {
            const int moved = fcntl(ends[i], F_DUPFD_CLOEXEC, kFirstFreeDescriptor);
            close(ends[i]);
            ends[i] = moved;
        }
    if (ends[0] >= 0 && ends[1] >= 0)
        return true;
    for (int i = 0; i < 2; ++i)
        if (ends[i] >= 0)
            close(ends[i]);
    return false;
}

// SIGCHLD: a guard that ended early is reaped at once. Only the guard is waited for: other
// children stay for whoever waits for them.
void reapGuard(int)
{
    const int savedErrno = errno;
    const pid_t guard = guardProcess.load();
    if (guard > 0 && waitpid(guard, nullptr, WNOHANG) == guard)
        guardProcess.store(0);
    errno = savedErrno;
}

// The guard is started before anything of the player's sets an action for SIGCHLD, so there
// is none to pass on to. A program started with SIGCHLD ignored has its children reaped by
// the kernel: that stays.
void reapGuardWhenItEnds()
{
    struct sigaction current = {};
    if (sigaction(SIGCHLD, nullptr, &current) != 0 || current.sa_handler == SIG_IGN || current.sa_handler == reapGuard)
        return;
    struct sigaction reap = {};
    reap.sa_handler = reapGuard;
    reap.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigemptyset(&reap.sa_mask);
    sigaction(SIGCHLD, &reap, nullptr);
}

// Whether `fd` is a socket that process `parent` made, and `parent` is this one's parent.
bool handedDownBy(int fd, pid_t parent)
{
    struct stat status = {};
    ucred peer = {};
    socklen_t peerSize = sizeof peer;
    return fd >= kFirstFreeDescriptor && fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode) &&
           getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) == 0 && peer.pid == parent &&
           getppid() == parent;
}

// --- The guard's side ---

int ignoreXErrors(Display*, XErrorEvent*)
{
    return 0; // a window or CRTC that changed meanwhile is no reason to end
}

// Unmaps the windows `player` made among `parent`'s children and, down to `depth` levels,
// theirs: a window manager puts a frame of its own between the root and a program's window.
void hideWindowsOf(Display* display, Window parent, pid_t player, Atom pidAtom, int depth)
{
    Window root = 0, ignoredParent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &ignoredParent, &children, &count))
        return;
    for (unsigned i = 0; i < count; ++i) {
        if (windowOwner(display, children[i], pidAtom) == player)
            XUnmapWindow(display, children[i]);
        else if (depth > 1)
            hideWindowsOf(display, children[i], player, pidAtom, depth - 1);
    }
    if (children)
        XFree(children);
}

// Takes the player's windows off the screen (and so any grab of the keyboard or pointer
// they hold), so that the box is seen and can be clicked even where a window manager would
// keep a full-screen window on top.
void hideWindowsOf(Display* display, pid_t player)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == 0)
        return;
    hideWindowsOf(display, DefaultRootWindow(display), player, pidAtom, 2);
    XSync(display, False);
}

struct BoxRequest {
    std::string title, text;
};

// The rest of a box request whose kind byte came; false when it is none.
bool receiveBoxRequest(int fd, BoxRequest& request)
{
    uint32_t lengths[2] = {};
    if (!receiveAll(fd, lengths, sizeof lengths) || lengths[0] > kLongestText || lengths[1] > kLongestText)
        return false;
    request.title.resize(lengths[0]);
    request.text.resize(lengths[1]);
    return receiveAll(fd, request.title.data(), lengths[0]) && receiveAll(fd, request.text.data(), lengths[1]);
}

class Guard {
public:
    Guard(Display* connection, int boxEndOfGuard, int switchEndOfGuard, pid_t playerProcess)
        : display(connection), boxSocket(boxEndOfGuard), switchSocket(switchEndOfGuard), player(playerProcess)
    {
    }

    // Serves the player until its end of a socket closes.
    void serve()
    {
        pollfd sockets[2] = {{switchSocket, POLLIN, 0}, {boxSocket, POLLIN, 0}};
        for (;;) {
            if (poll(sockets, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            char kind = 0;
            if (sockets[0].revents) {
                if (!receiveKind(switchSocket, kind))
                    return;
                noteSwitch(kind);
            }
            if (sockets[1].revents) {
                if (!receiveKind(boxSocket, kind))
                    return;
                BoxRequest request;
                if (kind == kBoxRequest && receiveBoxRequest(boxSocket, request) && !showBox(request))
                    return;
            }
        }
    }

    // Puts back what the player changed and is still as it left it. A switch it was in the
    // middle of counts whole: the screen changed under it for that moment only by its doing.
    void putBack()
    {
        if (switching)
            endSwitch();
        for (const std::string& failure : changes.undoing(ScreenLayout::read(display)).restore(display))
            std::fprintf(stderr, "display guard: %s\n", failure.c_str());
    }

private:
    // False once the player's end is closed (or the socket fails).
    static bool receiveKind(int fd, char& kind)
    {
        for (;;) {
            const ssize_t got = recv(fd, &kind, 1, 0);
            if (got == 1)
                return true;
            if (got == 0 || errno != EINTR)
                return false;
        }
    }

    void endSwitch()
    {
        changes.note(before, ScreenLayout::read(display), target[0], target[1], target[2]);
        switching = false;
    }

    void noteSwitch(char kind)
    {
        if (kind == kSwitchStarts) {
            if (switching)
                endSwitch();
            if (!receiveAll(switchSocket, target, sizeof target))
                return;
            before = ScreenLayout::read(display);
            switching = true;
        } else if (kind == kSwitchEnded) {
            if (switching)
                endSwitch();
        } else {
            return;
        }
        sendAll(switchSocket, &kNoted, 1);
    }

    // False once the player has ended.
    bool showBox(const BoxRequest& request)
    {
        putBack();
        hideWindowsOf(display, player);
        // The box goes with the player, however the player ends (Rend::showErrorBox's
        // process ends with the guard).
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != player)
            return false;
        Rend::showErrorBox(request.title, request.text);
        prctl(PR_SET_PDEATHSIG, 0);
        return sendAll(boxSocket, &kBoxClosed, 1);
    }

    Display* display;
    int boxSocket, switchSocket;
    pid_t player;
    ModeChanges changes;
    ScreenLayout before;      // the layout as the switch in progress started
    uint32_t target[3] = {}; // the size of the mode it sets, and the output it sets it on
    bool switching = false;
};

[[noreturn]] void runGuard(int boxSocket, int switchSocket, pid_t player)
{
    // Ctrl+C in a terminal signals its whole foreground group, and a hang-up its session:
    // neither may end the guard before it has put the mode back.
    setsid();
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
        sigaction(number, &ignore, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);

    // Leaves with _exit: X's and SDL's libraries keep what they allocated until then.
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        _exit(0);
    XSetErrorHandler(ignoreXErrors);
    if (ScreenLayout::read(display).empty() || !sendAll(boxSocket, &kReady, 1))
        _exit(0); // the player goes on without a guard
    Guard guard(display, boxSocket, switchSocket, player);
    guard.serve();
    guard.putBack();
    XCloseDisplay(display);
    _exit(0);
}

// Tells the guard of a switch's start or end (`size` follows the kind byte) and waits until
// it has noted it.
void noteSwitch(const void* message, size_t size)
{
    if (switchEnd < 0)
        return;
    char answer = 0;
    while (recv(switchEnd, &answer, 1, MSG_DONTWAIT) == 1) {
        // an answer that came after its wait had given up
    }
    if (sendAll(switchEnd, message, size))
        receiveByteWithin(switchEnd, answer, DisplayGuard::kAnswerSec);
}

} // namespace

void DisplayGuard::runIfAsked()
{
    const char* mark = std::getenv(kVariable);
    if (!mark)
        return;
    int boxSocket = -1, switchSocket = -1, consumed = 0;
    long player = 0;
    if (std::sscanf(mark, "%d,%d,%ld%n", &boxSocket, &switchSocket, &player, &consumed) != 3 ||
        mark[consumed] != '\0' || player <= 0 || boxSocket == switchSocket ||
        !handedDownBy(boxSocket, static_cast<pid_t>(player)) || !handedDownBy(switchSocket, static_cast<pid_t>(player))) {
        std::fprintf(stderr, "%s=\"%s\" names no display guard's sockets handed down by its parent process\n",
                     kVariable, mark);
        _exit(1);
    }
    runGuard(boxSocket, switchSocket, static_cast<pid_t>(player));
}

void DisplayGuard::start()
{
    if (boxEnd >= 0 || !std::getenv("DISPLAY"))
        return;
    int box[2], switches[2];
    if (!makeSocketPair(box))
        return;
    if (!makeSocketPair(switches)) {
        close(box[0]);
        close(box[1]);
        return;
    }
    // Everything the child needs is made before the fork: it may only exec.
    const std::string mark = std::string(kVariable) + "=" + std::to_string(box[1]) + "," +
                             std::to_string(switches[1]) + "," + std::to_string(getpid());
    std::vector<char*> environment;
    for (char** variable = environ; *variable; ++variable)
        if (std::strncmp(*variable, kVariable, std::strlen(kVariable)) != 0)
            environment.push_back(*variable);
    environment.push_back(const_cast<char*>(mark.c_str()));
    environment.push_back(nullptr);
    char name[] = "player-display-guard";
    char* arguments[] = {name, nullptr};

    reapGuardWhenItEnds();
    const pid_t guard = fork();
    if (guard == 0) {
        fcntl(box[1], F_SETFD, 0); // the guard's ends alone survive the exec
        fcntl(switches[1], F_SETFD, 0);
        execve("/proc/self/exe", arguments, environment.data());
        _exit(127);
    }
    if (guard > 0)
        guardProcess.store(guard);
    close(box[1]);
    close(switches[1]);
    char answer = 0;
    if (guard > 0 && receiveByteWithin(box[0], answer, kReadySec) && answer == kReady) {
        boxEnd = box[0];
        switchEnd = switches[0];
        return;
    }
    // No guard: one still starting must not take the player's mode for the desktop's.
    if (guard > 0 && guardProcess.exchange(0) == guard) {
        kill(guard, SIGKILL);
        waitpid(guard, nullptr, 0);
    }
    close(box[0]);
    close(switches[0]);
}

DisplayGuard::Switch::Switch(int width, int height, unsigned long output)
{
    struct [[gnu::packed]] {
        char kind;
        uint32_t target[3];
    } message{kSwitchStarts,
              {static_cast<uint32_t>(width), static_cast<uint32_t>(height), static_cast<uint32_t>(output)}};
    noteSwitch(&message, sizeof message);
}

DisplayGuard::Switch::~Switch()
{
    noteSwitch(&kSwitchEnded, 1);
}

bool DisplayGuard::showErrorBox(const char* title, const char* text)
{
    if (boxEnd < 0)
        return false;
    const uint32_t lengths[2] = {static_cast<uint32_t>(std::min<size_t>(std::strlen(title), kLongestText)),
                                 static_cast<uint32_t>(std::min<size_t>(std::strlen(text), kLongestText))};
    if (!sendAll(boxEnd, &kBoxRequest, 1) || !sendAll(boxEnd, lengths, sizeof lengths) ||
        !sendAll(boxEnd, title, lengths[0]) || !sendAll(boxEnd, text, lengths[1]))
        return false;
    char answer = 0;
    return receiveAll(boxEnd, &answer, 1) && answer == kBoxClosed;
}

void DisplayGuard::releaseInChild()
{
    for (int* end : {&boxEnd, &switchEnd}) {
        if (*end >= 0)
            close(*end);
        *end = -1;
    }
}

} // namespace Rend

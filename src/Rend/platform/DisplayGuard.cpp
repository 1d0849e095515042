#include "Rend/platform/DisplayGuard.h"

#include "Rend/platform/Desktop.h"
#include "Rend/platform/GuardProtocol.h"
#include "Rend/platform/WindowOwner.h"

#include <X11/Xlib.h>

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

int boxEnd = -1; // the player's end of the socket; -1: no guard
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
    return 0; // a window that went meanwhile is no reason to end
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

// False once the player's end is closed (or the socket fails).
bool receiveKind(int fd, char& kind)
{
    for (;;) {
        const ssize_t got = recv(fd, &kind, 1, 0);
        if (got == 1)
            return true;
        if (got == 0 || errno != EINTR)
            return false;
    }
}

// Shows one box; false once the player has ended.
bool showBox(Display* display, int socket, pid_t player, const BoxRequest& request)
{
    hideWindowsOf(display, player);
    // The box goes with the player, however the player ends (Rend::showErrorBox's process
    // ends with the guard).
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != player)
        return false;
    Rend::showErrorBox(request.title, request.text);
    prctl(PR_SET_PDEATHSIG, 0);
    return sendAll(socket, &kBoxClosed, 1);
}

[[noreturn]] void runGuard(int socket, pid_t player)
{
    // The guard ends with the player and not before: Ctrl+C in a terminal signals its whole
    // foreground group, and a hang-up its session, and the player may outlive either (it
    // ends between frames, or keeps a signal it was started with ignored) and still need
    // its box.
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
    if (!sendAll(socket, &kReady, 1))
        _exit(0); // the player goes on without a guard
    char kind = 0;
    while (receiveKind(socket, kind)) {
        BoxRequest request;
        if (kind == kBoxRequest && receiveBoxRequest(socket, request) && !showBox(display, socket, player, request))
            break;
    }
    XCloseDisplay(display);
    _exit(0);
}

} // namespace

void DisplayGuard::runIfAsked()
{
    const char* mark = std::getenv(kVariable);
    if (!mark)
        return;
    int socket = -1, consumed = 0;
    long player = 0;
    if (std::sscanf(mark, "%d,%ld%n", &socket, &player, &consumed) != 2 || mark[consumed] != '\0' || player <= 0 ||
        !handedDownBy(socket, static_cast<pid_t>(player))) {
        std::fprintf(stderr, "%s=\"%s\" names no display guard's socket handed down by its parent process\n",
                     kVariable, mark);
        _exit(1);
    }
    runGuard(socket, static_cast<pid_t>(player));
}

void DisplayGuard::start()
{
    if (boxEnd >= 0 || !std::getenv("DISPLAY"))
        return;
    int ends[2];
    if (!makeSocketPair(ends))
        return;
    // Everything the child needs is made before the fork: it may only exec.
    const std::string mark =
        std::string(kVariable) + "=" + std::to_string(ends[1]) + "," + std::to_string(getpid());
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
        fcntl(ends[1], F_SETFD, 0); // the guard's end alone survives the exec
        execve("/proc/self/exe", arguments, environment.data());
        _exit(127);
    }
    if (guard > 0)
        guardProcess.store(guard);
    close(ends[1]);
    char answer = 0;
    if (guard > 0 && receiveByteWithin(ends[0], answer, kReadySec) && answer == kReady) {
        boxEnd = ends[0];
        return;
    }
    // No guard: one still starting is ended, not left to linger beside the player.
    if (guard > 0 && guardProcess.exchange(0) == guard) {
        kill(guard, SIGKILL);
        waitpid(guard, nullptr, 0);
    }
    close(ends[0]);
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
    if (boxEnd >= 0)
        close(boxEnd);
    boxEnd = -1;
}

} // namespace Rend

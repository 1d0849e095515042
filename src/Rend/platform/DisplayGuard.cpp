#include "Rend/platform/DisplayGuard.h"

#include "Rend/platform/Desktop.h"
#include "Rend/platform/ScreenLayout.h"
#include "Rend/platform/WindowOwner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

// Over the socket: the player sends a box request (kBoxRequest, the title's and the text's
// lengths as 32-bit numbers, then both); the guard answers kReady once it has recorded the
// layout, and kBoxClosed after each box.
constexpr char kBoxRequest = 'B';
constexpr char kReady = 'R';
constexpr char kBoxClosed = 'C';
constexpr uint32_t kLongestText = 1 << 16;

int playerEnd = -1; // the player's end of the socket; -1: no guard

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

// False once the player is gone (its end of the socket closed) or sent something else.
bool receiveBoxRequest(int fd, BoxRequest& request)
{
    char kind = 0;
    uint32_t lengths[2] = {};
    if (!receiveAll(fd, &kind, 1) || kind != kBoxRequest || !receiveAll(fd, lengths, sizeof lengths) ||
        lengths[0] > kLongestText || lengths[1] > kLongestText)
        return false;
    request.title.resize(lengths[0]);
    request.text.resize(lengths[1]);
    return receiveAll(fd, request.title.data(), lengths[0]) && receiveAll(fd, request.text.data(), lengths[1]);
}

[[noreturn]] void runGuard(int socket, pid_t player)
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
    const ScreenLayout desktop = ScreenLayout::read(display);
    if (desktop.empty() || !sendAll(socket, &kReady, 1))
        _exit(0); // the player goes on without a guard
    BoxRequest request;
    while (receiveBoxRequest(socket, request)) {
        desktop.restore(display);
        hideWindowsOf(display, player);
        // The box goes with the player, however the player ends (Rend::showErrorBox's
        // process ends with the guard).
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != player)
            break;
        Rend::showErrorBox(request.title, request.text);
        prctl(PR_SET_PDEATHSIG, 0);
        if (!sendAll(socket, &kBoxClosed, 1))
            break;
    }
    desktop.restore(display);
    XCloseDisplay(display);
    _exit(0);
}

} // namespace

void DisplayGuard::runIfAsked()
{
    const char* mark = std::getenv(kVariable);
    if (!mark)
        return;
    int socket = -1;
    long player = 0;
    if (std::sscanf(mark, "%d,%ld", &socket, &player) != 2 || socket < 0 || player <= 0)
        _exit(1);
    runGuard(socket, static_cast<pid_t>(player));
}

void DisplayGuard::start()
{
    if (playerEnd >= 0 || !std::getenv("DISPLAY"))
        return;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    // Everything the child needs is made before the fork: it may only exec.
    const std::string mark = std::string(kVariable) + "=" + std::to_string(ends[1]) + "," + std::to_string(getpid());
    std::vector<char*> environment;
    for (char** variable = environ; *variable; ++variable)
        if (std::strncmp(*variable, kVariable, std::strlen(kVariable)) != 0)
            environment.push_back(*variable);
    environment.push_back(const_cast<char*>(mark.c_str()));
    environment.push_back(nullptr);
    char name[] = "player-display-guard";
    char* arguments[] = {name, nullptr};

    const pid_t guard = fork();
    if (guard == 0) {
        fcntl(ends[1], F_SETFD, 0); // the guard's end alone survives the exec
        execve("/proc/self/exe", arguments, environment.data());
        _exit(127);
    }
    close(ends[1]);
    char answer = 0;
    if (guard > 0 && receiveByteWithin(ends[0], answer, kReadySec) && answer == kReady) {
        playerEnd = ends[0];
        return;
    }
    // No guard: one still starting must not record the player's mode as the desktop's.
    if (guard > 0) {
        kill(guard, SIGKILL);
        waitpid(guard, nullptr, 0);
    }
    close(ends[0]);
}

bool DisplayGuard::showErrorBox(const char* title, const char* text)
{
    if (playerEnd < 0)
        return false;
    const uint32_t lengths[2] = {static_cast<uint32_t>(std::min<size_t>(std::strlen(title), kLongestText)),
                                 static_cast<uint32_t>(std::min<size_t>(std::strlen(text), kLongestText))};
    if (!sendAll(playerEnd, &kBoxRequest, 1) || !sendAll(playerEnd, lengths, sizeof lengths) ||
        !sendAll(playerEnd, title, lengths[0]) || !sendAll(playerEnd, text, lengths[1]))
        return false;
    char answer = 0;
    return receiveAll(playerEnd, &answer, 1) && answer == kBoxClosed;
}

void DisplayGuard::releaseInChild()
{
    if (playerEnd >= 0)
        close(playerEnd);
    playerEnd = -1;
}

} // namespace Rend

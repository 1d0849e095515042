#include "Rend/platform/Desktop.h"

#include "Rend/platform/DisplayGuard.h"

#include <SDL.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace Rend {

namespace {

// What the box's process receives when the process that showed the box ends, however it ends.
constexpr int kShowerGoneSignal = SIGHUP;

// Ends the box's whole process group: SDL draws the box in a process it forks from ours,
// which would outlive a signal to ours alone and stay on screen.
void endBoxGroup(int)
{
    kill(0, SIGKILL);
    _exit(1);
}

// The forked process that shows the box, in a process group of its own so that it can end
// that group whole: it ends when `shower` does (a signal to its PID or its group, a crash),
// or when it is itself told to end. Exit status 0 once the box was shown and closed.
[[noreturn]] void runBoxProcess(pid_t shower, const std::string& title, const std::string& text)
{
    setpgid(0, 0);
    DisplayGuard::releaseInChild();
    struct sigaction end = {};
    end.sa_handler = endBoxGroup;
    sigfillset(&end.sa_mask);
    sigset_t ends;
    sigemptyset(&ends);
    for (int number : {kShowerGoneSignal, SIGINT, SIGTERM}) {
        struct sigaction current = {};
        sigaction(number, nullptr, &current);
        // The shower's own handlers would act for it here; one it ignores stays ignored,
        // but its end must always reach the box.
        if (current.sa_handler != SIG_IGN || number == kShowerGoneSignal)
            sigaction(number, &end, nullptr);
        sigaddset(&ends, number);
    }
    sigprocmask(SIG_UNBLOCK, &ends, nullptr);
    signal(SIGTTOU, SIG_IGN); // a background group may still write to the terminal
    prctl(PR_SET_PDEATHSIG, kShowerGoneSignal);
    if (getppid() != shower) // it ended before the request took hold
        endBoxGroup(0);
    const bool shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0;
    _exit(shown ? 0 : 1);
}

} // namespace

void holdDisplay()
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_InitSubSystem(SDL_INIT_VIDEO);
}

bool showErrorBox(const std::string& title, const std::string& text)
{
    const pid_t shower = getpid();
    const pid_t box = fork();
    if (box < 0) // no process to spare: the box is shown from this one
        return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0;
    if (box == 0)
        runBoxProcess(shower, title, text);
    setpgid(box, box); // as the child does: whichever runs first, the group exists
    int status = 0;
    pid_t ended = 0;
    do {
        ended = waitpid(box, &status, 0);
    } while (ended < 0 && errno == EINTR);
    return ended == box && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace Rend

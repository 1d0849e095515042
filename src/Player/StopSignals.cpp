#include "Player/StopSignals.h"

#include "Core/budget/FrameActivity.h"
#include "Player/FrameCapture.h"
#include "Player/FrameWatchdog.h"
#include "Player/RunningClock.h"
#include "Rend/platform/Desktop.h"
#include "Rend/platform/DisplayGuard.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <thread>

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM};

// The last resorts' waits: in time the process ran, looked at every step.
RunningClock waitClock(FrameWatchdog::kTickSec);
constexpr std::chrono::milliseconds kWaitStep{10};

// Shared with the handler: lock-free atomics and a pipe, nothing else.
std::atomic<int> requestedSignal{0};
std::atomic<bool> endAtOnce{false};
std::atomic<bool> acknowledged{false};
std::atomic<bool> finished{false};
int wakeRead = -1;  // the watchdog's end of the pipe
int wakeWrite = -1; // non-blocking: the handler never waits on a full pipe
void (*silencer)() = nullptr;

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the signal handler may only touch lock-free atomics");

void wakeWatchdog()
{
    const char byte = 1;
    const ssize_t ignored = write(wakeWrite, &byte, 1); // a full pipe wakes it just as well
    (void)ignored;
}

void onStopSignal(int signal)
{
    const int savedErrno = errno;
    int none = 0;
    if (endAtOnce.load() || !requestedSignal.compare_exchange_strong(none, signal))
        _exit(StopSignals::exitStatus(signal)); // a second request, or nothing left to end cleanly
    wakeWatchdog();
    errno = savedErrno;
}

// Waits for a byte, at most `timeout`.
void waitForWake(std::chrono::milliseconds timeout)
{
    pollfd wake{wakeRead, POLLIN, 0};
    if (poll(&wake, 1, static_cast<int>(timeout.count())) > 0 && (wake.revents & POLLIN)) {
        char bytes[16];
        const ssize_t ignored = read(wakeRead, bytes, sizeof bytes);
        (void)ignored;
    }
}

void onContinued(int)
{
    RunningClock::noteContinued();
}

void writeError(const char* text)
{
    char line[1600];
    const int length = std::snprintf(line, sizeof line, "std::runtime_error: %s\n", text);
    if (length > 0) {
        const ssize_t ignored = write(STDERR_FILENO, line, std::min(sizeof line - 1, static_cast<size_t>(length)));
        (void)ignored;
    }
}

// Waits until `done` holds or the process has run `limitSec` more; false on the deadline.
// Time it was stopped or held by a debugger meanwhile does not count: the wait looks at its
// clock at least once a tick. Wakes that come meanwhile are taken; a stop signal by then
// ends the process at once (endAtOnce).
template <class Done>
bool waitUntil(Done done, double limitSec)
{
    const int64_t deadlineNs = waitClock.runningNs() + RunningClock::toNs(limitSec);
    while (!done()) {
        const int64_t leftNs = deadlineNs - waitClock.runningNs();
        if (leftNs <= 0)
            return done();
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(std::chrono::nanoseconds(leftNs));
        waitForWake(std::min(kWaitStep, left));
    }
    return true;
}

// A frame ran past the limit: says so at once and silences the music, then lets the main
// thread end as for any error (closing the window before the box) when it leaves the GL
// call it is in within kGraceSec. Otherwise it ends the process from here, box and all,
// while the main thread stays where it is.
[[noreturn]] void endOverrunFrame()
{
    endAtOnce.store(true);
    char message[1400];
    FrameWatchdog::describeOverrun(message, sizeof message);
    if (silencer)
        silencer();
    writeError(message);
    Core::FrameActivity::interrupt(message);
    waitUntil([] { return Core::FrameActivity::interruptTaken(); }, StopSignals::kGraceSec);
    if (!Core::FrameActivity::withdrawInterrupt()) {
        // The main thread is ending: it shows the box and exits with 1 after finish().
        if (waitUntil([] { return finished.load(); }, StopSignals::kTeardownSec))
            for (;;)
                pause();
        _exit(1);
    }
    // The guard shows the box from a process of its own, with the player's windows hidden;
    // without one the box is forked from this process, whatever state the main thread left.
    if (!FrameCapture::requested() && !Rend::DisplayGuard::showErrorBox("std::runtime_error", message))
        Rend::showErrorBox("std::runtime_error", message);
    _exit(1);
}

void watch()
{
    while (requestedSignal.load() == 0) {
        if (finished.load())
            return;
        // Looks at the frame in progress every tick, also while no show plays yet.
        waitForWake(std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::duration<double>(FrameWatchdog::kTickSec)));
        if (FrameWatchdog::passedLimit() && requestedSignal.load() == 0 && !finished.load() &&
            FrameWatchdog::claimOverrun())
            endOverrunFrame();
    }
    const int signal = requestedSignal.load();
    if (silencer)
        silencer();

    waitUntil([] { return finished.load() || acknowledged.load(); }, StopSignals::kGraceSec);
    if (acknowledged.load())
        waitUntil([] { return finished.load(); }, StopSignals::kTeardownSec);
    if (finished.load())
        return;
    char message[128];
    const int length = std::snprintf(message, sizeof message,
                                     "%s: the frame or load in progress did not end in time; stopped\n",
                                     signal == SIGINT ? "SIGINT" : "SIGTERM");
    if (length > 0) {
        const ssize_t ignored = write(STDERR_FILENO, message, static_cast<size_t>(length));
        (void)ignored;
    }
    _exit(StopSignals::exitStatus(signal));
}

} // namespace

void StopSignals::install(void (*silence)())
{
    if (wakeRead >= 0)
        return; // installed already
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    wakeRead = fds[0];
    wakeWrite = fds[1];
    silencer = silence;

    // The watchdog leaves the stop signals to the other threads.
    sigset_t stops, previous;
    sigemptyset(&stops);
    for (int signal : kStopSignals)
        sigaddset(&stops, signal);
    pthread_sigmask(SIG_BLOCK, &stops, &previous);
    try {
        std::thread(watch).detach();
    } catch (const std::system_error&) {
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        close(wakeRead);
        close(wakeWrite);
        wakeRead = wakeWrite = -1;
        return;
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);

    // A continued process tells the watchdog's clocks (RunningClock) that the time since
    // their last look, less a tick, was stopped. Only the watchdog takes the signal, so the
    // handler has run, and ended the watchdog's wait, before it looks again.
    struct sigaction continued = {};
    continued.sa_handler = onContinued;
    continued.sa_flags = SA_RESTART;
    sigaction(SIGCONT, &continued, nullptr);
    sigset_t continues;
    sigemptyset(&continues);
    sigaddset(&continues, SIGCONT);
    pthread_sigmask(SIG_BLOCK, &continues, nullptr);

    struct sigaction stop = {};
    stop.sa_handler = onStopSignal;
    stop.sa_mask = stops;       // the two never nest on one thread
    stop.sa_flags = SA_RESTART; // file reads and waits of the load go on as if nothing came
    for (int signal : kStopSignals) {
        struct sigaction current = {};
        sigaction(signal, nullptr, &current);
        if (current.sa_handler != SIG_IGN)
            sigaction(signal, &stop, nullptr);
    }
}

int StopSignals::requested()
{
    return requestedSignal.load();
}

void StopSignals::acknowledge()
{
    if (wakeWrite < 0)
        return;
    acknowledged.store(true);
    wakeWatchdog();
}

void StopSignals::finish()
{
    if (wakeWrite < 0)
        return;
    endAtOnce.store(true);
    finished.store(true);
    wakeWatchdog();
}

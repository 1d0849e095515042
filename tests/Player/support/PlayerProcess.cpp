/*
 * Forks and execs the player, or its display guard, and watches it from the parent until it ends
 * or time runs out. start() turns a plan and the object's settings into the child's signals,
 * streams and environment; run() then follows that one process, while stopWhen() reaps every child
 * of the test process. Frames and error text come back as files in the working directory, which
 * frame(), loadingFrameCount() and errorText() read.
 */
#include "Player/support/PlayerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace PlayerTest {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// How long run and stopWhen sleep between looks, so an end or a due signal may be noticed about
// this much late.
constexpr std::chrono::milliseconds kPollInterval{10};

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Fills just one of the two fields; the other keeps its default, so exit code 3 gives exitCode 3
// and endSignal 0, and a SIGTERM death gives exitCode -1 and endSignal 15.
void recordEnd(int status, PlayerRun& result)
{
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.endSignal = WTERMSIG(status);
}

// This process's children: the player, and what it made that outlived it (this process is
// their subreaper).
std::vector<pid_t> children()
{
    std::vector<pid_t> found;
    std::error_code ignored;
    // The kernel lists children under the thread that forked them, so every thread's list is read.
    // An unreadable directory yields no children instead of an exception.
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task", ignored)) {
        std::ifstream list(task.path() / "children");
        pid_t child = 0;
        while (list >> child)
            found.push_back(child);
    }
    return found;
}

// After a hang: the player's group and every other child with its own group go, and are reaped.
void killAll(pid_t player)
{
    // A negative PID addresses a whole process group.
    kill(-player, SIGKILL);
    for (pid_t child : children()) {
        kill(-child, SIGKILL);
        // A child that leads no group of its own is missed by the group kill above, so it is also
        // killed by PID.
        kill(child, SIGKILL);
    }
    int status = 0;
    // Blocks until waitpid reports that no child is left, so nothing from this run shows up in the
    // next one's waits.
    while (waitpid(-1, &status, 0) > 0) {
    }
}

} // namespace

PlayerProcess::PlayerProcess() : framesDir(work.path() + "/frames")
{
    fs::create_directory(framesDir);
}

void PlayerProcess::writeFile(const std::string& name, const std::vector<uint8_t>& bytes) const
{
    std::ofstream out(work.path() + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void PlayerProcess::setFrameLimit(double seconds)
{
    // A stream writes 2.5 as "2.5"; zero or a negative limit gives the empty text that makes
    // start() leave the variable alone.
    std::ostringstream text;
    text << seconds;
    frameLimit = seconds > 0 ? text.str() : std::string();
}

// Shared by run() and launch(). The parent gets the PID at once and must reap it; a failed chdir
// or exec shows only later, as exit code 127.
pid_t PlayerProcess::start(const std::string& captureTimes, bool captureFrames, const StopPlan& plan) const
{
    const double frameSeconds = plan.frameSeconds;
    const std::string errorFile = work.path() + "/stderr.txt";
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        // The child: only async-signal-safe work until exec. It starts as a shell starts a
        // job: a process group of its own, SIGINT and SIGTERM at their default action.
        setpgid(0, 0);
        struct sigaction byDefault = {};
        byDefault.sa_handler = SIG_DFL;
        sigaction(SIGINT, &byDefault, nullptr);
        sigaction(SIGTERM, &byDefault, nullptr);
        // Comes after the defaults are set, so a plan can ignore SIGINT or SIGTERM too. An ignored
        // signal stays ignored across exec.
        for (int signal : plan.ignored) {
            struct sigaction ignore = {};
            ignore.sa_handler = SIG_IGN;
            sigaction(signal, &ignore, nullptr);
        }
        // The signal mask also survives exec: a signal blocked in the calling thread would
        // otherwise stay blocked in the player.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (chdir(work.path().c_str()) != 0)
            _exit(127);
        const int err = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0)
            dup2(err, 2);
        // Closed only after the error file is in place: closing 0 first would let open() reuse
        // that number, and closing 2 first would be undone by dup2.
        for (int stream : plan.closedStreams)
            close(stream);
        if (plan.dummyAudio)
            setenv("SDL_AUDIODRIVER", "dummy", 1);
        else
            unsetenv("SDL_AUDIODRIVER");
        if (captureFrames) {
            setenv("PLAYER_TEST_FRAMES", framesDir.c_str(), 1);
            setenv("PLAYER_TEST_TIMES", captureTimes.c_str(), 1);
        } else {
            // Removed rather than left alone, so values in the test's own environment can't turn
            // the hook on.
            unsetenv("PLAYER_TEST_FRAMES");
            unsetenv("PLAYER_TEST_TIMES");
        }
        if (captureFrames && frameSeconds > 0)
            setenv("PLAYER_TEST_FRAME_SECONDS", std::to_string(frameSeconds).c_str(), 1);
        else
            unsetenv("PLAYER_TEST_FRAME_SECONDS");
        if (plan.frameFails)
            setenv("PLAYER_TEST_FRAME_FAILS", "1", 1);
        else
            unsetenv("PLAYER_TEST_FRAME_FAILS");
        if (!frameLimit.empty())
            setenv("PLAYER_FRAME_LIMIT", frameLimit.c_str(), 1);
        if (!displayName.empty())
            setenv("DISPLAY", displayName.c_str(), 1);
        execl(PLAYER_BINARY, PLAYER_BINARY, static_cast<char*>(nullptr));
        // Reached only if exec failed; _exit skips the exit handlers and stream buffers copied
        // from the test process.
        _exit(127);
    }
    setpgid(pid, pid); // as the child does: whichever runs first, the group exists before any signal
    return pid;
}

std::string PlayerProcess::errorText() const
{
    return work.text("stderr.txt");
}

// Each pass first tries to reap the player, then looks for the first show frame, then sends what
// is due. With terminateAfterSec 2 and that frame seen at 1.5 s, SIGTERM goes at the first look
// from 3.5 s on, to the player's PID alone and once only.
PlayerRun PlayerProcess::run(const std::string& captureTimes, double terminateAfterSec, double timeoutSec) const
{
    const auto startedAt = Clock::now();
    const pid_t pid = start(captureTimes, true);

    PlayerRun result;
    bool terminated = false;
    double firstFrameSec = -1;
    for (;;) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, WNOHANG, &usage) == pid) {
            recordEnd(status, result);
            // Linux gives ru_maxrss in units of 1024 bytes.
            result.peakBytes = double(usage.ru_maxrss) * 1024;
            break;
        }
        const double elapsed = secondsSince(startedAt);
        if (firstFrameSec < 0 && fs::exists(framesDir + "/show-0.ppm"))
            firstFrameSec = elapsed;
        if (terminateAfterSec >= 0 && !terminated && firstFrameSec >= 0 && elapsed >= firstFrameSec + terminateAfterSec) {
            kill(pid, SIGTERM);
            terminated = true;
        }
        if (elapsed >= timeoutSec) {
            kill(pid, SIGKILL);
            // The status is not recorded here, so a timed-out run keeps exitCode -1 and endSignal
            // 0.
            waitpid(pid, &status, 0);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    result.seconds = secondsSince(startedAt);
    result.errorText = errorText();
    return result;
}

pid_t PlayerProcess::launch(const StopPlan& plan) const
{
    return start(plan.captureTimes, plan.captureFrames, plan);
}

pid_t startGuardProcess(const std::string& mark, const std::string& displayName, const std::vector<int>& inherited,
                        int errorFd)
{
    // The parent gets fork's result as it is, -1 included, so the caller has to check it.
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // Clears close-on-exec in the child's copies only; the parent's descriptors keep their flags.
    for (int fd : inherited)
        fcntl(fd, F_SETFD, 0);
    if (errorFd >= 0)
        dup2(errorFd, 2);
    setenv("PLAYER_DISPLAY_GUARD", mark.c_str(), 1);
    if (!displayName.empty())
        setenv("DISPLAY", displayName.c_str(), 1);
    execl(PLAYER_BINARY, PLAYER_BINARY, static_cast<char*>(nullptr));
    _exit(127);
}

GuardRun runGuardProcess(const std::string& mark, const std::vector<int>& inherited, double timeoutSec)
{
    GuardRun result;
    int errorPipe[2];
    // Close-on-exec keeps both pipe ends out of the guard's program; the copy dup2 makes as
    // descriptor 2 does not carry the flag and stays open.
    if (pipe2(errorPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t pid = startGuardProcess(mark, "", inherited, errorPipe[1]);
    // While the parent held a write end, read() would never report the end of the stream.
    close(errorPipe[1]);
    if (pid < 0) {
        close(errorPipe[0]);
        throw std::runtime_error("fork failed");
    }
    const auto startedAt = Clock::now();
    pollfd error{errorPipe[0], POLLIN, 0};
    // Each poll waits at most 100 ms, so the time limit is checked even when the guard writes
    // nothing.
    while (secondsSince(startedAt) < timeoutSec && poll(&error, 1, 100) >= 0) {
        if (!error.revents)
            continue;
        char bytes[256];
        const ssize_t got = read(errorPipe[0], bytes, sizeof bytes);
        if (got <= 0)
            break; // its standard error closed: it has ended
        result.errorText.append(bytes, static_cast<size_t>(got));
    }
    close(errorPipe[0]);
    int status = 0;
    // If this call already reaps the guard, the waitpid below fails and leaves status as filled
    // here, so the exit code is still read.
    if (secondsSince(startedAt) >= timeoutSec && waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        result.timedOut = true;
    }
    waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

// Each pass reaps one ended process if there is one, then sends at most one signal. The loop ends
// when no child is left, so children the test itself started are waited for as well.
PlayerRun PlayerProcess::stopWhen(const std::function<bool(pid_t player)>& ready, const StopPlan& plan) const
{
    // Processes the player made that outlive it become this process's children, so their
    // end is seen (and reaped) here too.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const auto startedAt = Clock::now();
    const pid_t pid = launch(plan);

    PlayerRun result;
    bool playerEnded = false;
    std::optional<Clock::time_point> lastSent; // or when `ready` first held
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(-1, &status, WNOHANG);
        if (ended == pid) {
            recordEnd(status, result);
            result.seconds = secondsSince(startedAt);
            playerEnded = true;
        }
        if (ended > 0) {
            if (plan.onEnd)
                plan.onEnd(ended, status);
            // Goes straight back to waitpid, as several processes may have ended since the last
            // look.
            continue;
        }
        if (ended < 0)
            break; // no child left: the player and all it made have ended
        if (!playerEnded && plan.whileRunning)
            plan.whileRunning(pid);
        const size_t sent = static_cast<size_t>(result.signalsSent);
        if (!playerEnded && sent < plan.signals.size()) {
            // ready is not asked again once it has held; from then on lastSent is the time the
            // next delay counts from. With delays of 0 and 0.5 s, the first signal goes at once
            // and the second half a second after it.
            if (!lastSent && ready(pid))
                lastSent = Clock::now();
            if (lastSent && secondsSince(*lastSent) >= plan.signals[sent].afterSec) {
                kill(plan.toGroup ? -pid : pid, plan.signals[sent].signal);
                lastSent = Clock::now();
                ++result.signalsSent;
                continue; // the next one may be due at once
            }
        }
        if (secondsSince(startedAt) >= plan.timeoutSec) {
            killAll(pid);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    // A signal is sent only after lastSent is set, so it holds a value here.
    if (result.signalsSent > 0)
        result.secondsAfterSignal = secondsSince(*lastSent);
    result.errorText = errorText();
    return result;
}

// Reads a binary PPM whose second line is a comment holding the time. A missing file, another
// format or too few pixel bytes gives a frame that is not valid().
Frame PlayerProcess::frame(const std::string& name) const
{
    Frame f;
    std::ifstream in(framesDir + "/" + name + ".ppm", std::ios::binary);
    std::string magic, hash, word;
    if (!(in >> magic) || magic != "P6")
        return f;
    in >> hash >> word >> f.timeSec; // "# time <seconds>"
    int maxValue = 0;
    in >> f.width >> f.height >> maxValue;
    // Drops the single whitespace byte that ends the header; the pixels start right after it.
    in.get();
    // The cast makes the product a size_t: 640 by 480 gives 921600 bytes.
    f.rgb.resize(static_cast<size_t>(f.width) * f.height * 3);
    if (!in.read(reinterpret_cast<char*>(f.rgb.data()), static_cast<std::streamsize>(f.rgb.size())))
        return Frame();
    return f;
}

// Counts up from 0 to the first missing number, so loading-0, loading-1 and loading-3 count as 2.
int PlayerProcess::loadingFrameCount() const
{
    int n = 0;
    while (fs::exists(framesDir + "/loading-" + std::to_string(n) + ".ppm"))
        ++n;
    return n;
}

} // namespace PlayerTest

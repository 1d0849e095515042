/*
 * Runs the player as a child process in a temporary folder and reads back what it leaves there.
 * The constructor makes the folder, writeFile() puts input files in it, run() forks and polls
 * until the child has ended, and frame() and loadingFrameCount() read the saved images. The two
 * processes talk only through environment variables, files, signals and the exit status. The files
 * last until the destructor, so results must be read before then.
 */
#include "PlayerProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace PlayerTest {

namespace fs = std::filesystem;

PlayerProcess::PlayerProcess()
{
    std::string pattern = (fs::temp_directory_path() / "player-run-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in place, which is why the pattern is a mutable
    // string.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    workDir = pattern;
    framesDir = workDir + "/frames";
    fs::create_directory(framesDir);
}

PlayerProcess::~PlayerProcess()
{
    // The overload with an error code reports failure without throwing, as a destructor must not
    // throw.
    std::error_code ignored;
    fs::remove_all(workDir, ignored);
}

void PlayerProcess::writeFile(const std::string& name, const std::vector<uint8_t>& bytes) const
{
    std::ofstream out(workDir + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

PlayerRun PlayerProcess::run(const std::string& captureTimes, double terminateAfterSec, double timeoutSec) const
{
    using Clock = std::chrono::steady_clock;
    const std::string errorFile = workDir + "/stderr.txt";
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        // The child: only async-signal-safe work until exec.
        if (chdir(workDir.c_str()) != 0)
            _exit(127);
        const int err = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0)
            dup2(err, 2);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("PLAYER_TEST_FRAMES", framesDir.c_str(), 1);
        setenv("PLAYER_TEST_TIMES", captureTimes.c_str(), 1);
        execl(PLAYER_BINARY, PLAYER_BINARY, static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit leaves out the exit handlers and stream buffers
        // copied from the parent, which exit would run and flush a second time; the caller sees
        // exit code 127.
        _exit(127);
    }

    PlayerRun result;
    bool terminated = false;
    double firstFrameSec = -1;
    for (;;) {
        int status = 0;
        // WNOHANG returns 0 while the child still runs, so the time limits below get their turn. A
        // child ended by a signal is reaped here too, but leaves exitCode at -1.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            if (WIFEXITED(status))
                result.exitCode = WEXITSTATUS(status);
            break;
        }
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        if (firstFrameSec < 0 && fs::exists(framesDir + "/show-0.ppm"))
            firstFrameSec = elapsed;
        // The delay counts from the poll that first saw the frame: with the frame seen at 1.5 s
        // and a delay of 2, SIGTERM goes out at the first poll from 3.5 s on. It is sent once, and
        // the loop goes on, so a player that ignores it still meets the timeout.
        if (terminateAfterSec >= 0 && !terminated && firstFrameSec >= 0 && elapsed >= firstFrameSec + terminateAfterSec) {
            kill(pid, SIGTERM);
            terminated = true;
        }
        if (elapsed >= timeoutSec) {
            kill(pid, SIGKILL);
            // SIGKILL cannot be caught, so this blocking wait ends; it also reaps the child, which
            // would otherwise stay a zombie.
            waitpid(pid, &status, 0);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::ifstream err(errorFile);
    result.errorText.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    return result;
}

Frame PlayerProcess::frame(const std::string& name) const
{
    Frame f;
    std::ifstream in(framesDir + "/" + name + ".ppm", std::ios::binary);
    std::string magic, hash, word;
    // A missing file fails this same read, so it too gives the default frame, whose width of 0
    // makes it invalid.
    if (!(in >> magic) || magic != "P6")
        return f;
    in >> hash >> word >> f.timeSec; // "# time <seconds>"
    int maxValue = 0;
    in >> f.width >> f.height >> maxValue;
    // Just one whitespace byte parts the header from the pixels. Skipping whitespace with >> would
    // also swallow leading pixel bytes of values such as 10 or 32.
    in.get();
    f.rgb.resize(static_cast<size_t>(f.width) * f.height * 3);
    // A file cut short gives an invalid frame, not one with its last rows black.
    if (!in.read(reinterpret_cast<char*>(f.rgb.data()), static_cast<std::streamsize>(f.rgb.size())))
        return Frame();
    return f;
}

int PlayerProcess::loadingFrameCount() const
{
    // Counts up to the first gap: with loading-0, loading-1 and loading-3 present the answer is 2.
    int n = 0;
    while (fs::exists(framesDir + "/loading-" + std::to_string(n) + ".ppm"))
        ++n;
    return n;
}

} // namespace PlayerTest

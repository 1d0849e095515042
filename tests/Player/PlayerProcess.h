// PlayerProcess: runs the real `player` program in a fresh temporary working directory,
// with the dummy audio driver and the frame-capture hook on, and reports how it ended.
// Test support only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace PlayerTest {

struct Frame {
    int width = 0, height = 0;
    float timeSec = 0;          // music time the frame was taken at
    std::vector<uint8_t> rgb;   // rows top to bottom
    bool valid() const { return width > 0; }
    const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

struct PlayerRun {
    int exitCode = -1;       // -1: it did not exit by itself (killed or timed out)
    bool timedOut = false;
    double seconds = 0;      // wall time from start to exit
    std::string errorText;   // all it wrote to standard error
};

class PlayerProcess {
public:
    PlayerProcess();  // makes the working directory
    ~PlayerProcess(); // removes it with everything in it

    const std::string& folder() const { return workDir; }
    void writeFile(const std::string& name, const std::vector<uint8_t>& bytes) const;

    // Runs the player until it exits. When `terminateAfterSec` >= 0 it is sent SIGTERM
    // that long after its first show frame was saved (so list a capture time it reaches);
    // after `timeoutSec` SIGKILL: a hang detector only, far above what the slowest machine
    // takes to load and play the shows the tests write. `captureTimes`: comma-separated
    // music seconds.
    PlayerRun run(const std::string& captureTimes = "", double terminateAfterSec = -1, double timeoutSec = 300) const;

    Frame frame(const std::string& name) const; // a saved "loading-<n>" or "show-<i>"; invalid when absent
    int loadingFrameCount() const;

private:
    std::string workDir;
    std::string framesDir;
};

} // namespace PlayerTest

// FrameCapture: a test hook, off in normal runs. When the environment variable
// PLAYER_TEST_FRAMES names a folder, it saves pictures being drawn there as binary PPM
// files (rows top to bottom, "# time <seconds>" in the header): every loading-bar frame as
// "loading-<n>.ppm", and for each music time listed in PLAYER_TEST_TIMES (comma-separated
// seconds) the first show frame at or after it as "show-<index>.ppm". PLAYER_TEST_FRAME_SECONDS
// makes every show frame last that long from its start, in time the process ran (a
// RunningClock's), so that tests can stop the player in a long frame however fast the
// machine draws, and know when it comes back however busy the machine is (one late wake-up
// after its time); PLAYER_TEST_FRAME_FAILS=1 then makes the first held frame fail with an
// error once held (an error close to the frame limit). With the hook on, a fatal error is
// reported on standard error only, since no one is there to close a box.
#pragma once

#include "Player/RunningClock.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FrameCapture {
public:
    static bool requested(); // PLAYER_TEST_FRAMES is set
    static std::unique_ptr<FrameCapture> fromEnvironment(); // null unless requested

    void loadingFrame();               // the back buffer as it is now
    void frameStarted();               // a show frame starts: its hold counts from here
    // Saves the frame when timeSec reached the next listed time, then holds it.
    void showFrame(float timeSec);

private:
    FrameCapture(std::string outputFolder, std::vector<float> captureTimes, double holdSeconds, bool failsAfterHold);
    void save(const std::string& name, float timeSec) const;

    std::string folder;
    std::vector<float> times; // ascending
    double frameHoldSeconds; // each show frame's length, from its start
    bool failAfterHold;      // the first held frame throws
    std::size_t nextTime = 0;
    int loadingFrames = 0;
    // Looked at every step of a hold: a stop (SIGSTOP, a debugger) in the frame does not count.
    // Nor does a frame's own work of over RunningClock::kLongGapSec before its hold: such a
    // frame only lasts longer.
    RunningClock holdClock;
    int64_t frameStartNs = 0; // holdClock's running time at frameStarted()
};

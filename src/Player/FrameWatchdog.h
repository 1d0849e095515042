// FrameWatchdog: the last bound on a frame's time. No estimate made before a draw sees
// the values a program meets or what perspective makes of a mesh, so once the show plays
// every frame, from the start of its update to the start of the next (its swap included),
// has a limit in time the process ran: time it spent stopped (Ctrl+Z, a debugger) does not
// count (RunningClock). The watchdog thread of StopSignals checks the frame in
// progress every kTickSec and ends the show when it passes the limit; loading is not a
// frame. The main thread only stores a time stamp per frame: no lock, no allocation.
#pragma once

#include <cstddef>

class FrameWatchdog {
public:
    static constexpr double kLimitSec = 10.0;
    // Seconds, a positive number: another limit, for tests.
    static constexpr const char* kLimitVariable = "PLAYER_FRAME_LIMIT";
    static constexpr double kTickSec = 0.1;

    // Main thread. From arm() on, each frameStarted() starts a frame under the limit (the
    // environment's, else kLimitSec); the error names `fileName`, which must outlive the run.
    static void arm(const char* fileName);
    // Returns the seconds since the frame before started (0 for the first since arm()).
    static double frameStarted();
    // From now on the watchdog reports no overrun. True when it had claimed one already: its
    // line is written and it interrupts the frame thread (Core::FrameActivity), or ends the
    // process itself; that is the error to report then.
    static bool disarm();
    static double limitSec(); // the limit arm() took

    // Watchdog thread.
    static bool armed();
    // True once the frame in progress has run past the limit, stopped time left out. Called
    // every kTickSec: the time between two calls tells whether the process ran.
    static bool passedLimit();
    // The overrun is the watchdog's to report: false when the main thread disarmed first.
    static bool claimOverrun();
    // "<file>: a frame ran past <limit> s while <what> at <time> s of the show: ...",
    // always zero-terminated.
    static void describeOverrun(char* out, size_t size);
};

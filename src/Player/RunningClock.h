// RunningClock: steady time less the time the process was seen not to run, for the watchdog
// thread's bounds (a frame's limit, the last resorts' waits). A process stops without
// running any code of its own: by a stop signal until SIGCONT (Ctrl+Z, then fg), or by a
// debugger, which holds every thread and sends nothing when it lets go. Each look compares
// the time since the look before with what the thread that looks expects; it is no clock
// for a thread that looks now and then, which would take its own idle time for a stop.
// A gap with a continue in it counts as stopped, all but one tick of it (the thread's running
// time before the stop): a continue to a process that was not stopped excuses nothing.
// One thread looks at an instance; the signal handler only counts continues.
#pragma once

#include <cstdint>

class RunningClock {
public:
    // A gap between two looks longer than this, when the thread looks every tick, means it
    // did not run at all: a ready thread on a busy machine waits some milliseconds for a core,
    // not a second. Such a gap counts as stopped, all but one tick of it. A machine so
    // overloaded that it keeps a ready thread waiting longer only delays an overrun's report
    // by those gaps; a shorter bound would take an ordinary stall of the whole machine for
    // a stop more often, a longer one would let a pause of the debugger shorter than it count.
    static constexpr double kLongGapSec = 1.0;

    using NowNs = int64_t (*)(); // steady time, nanoseconds

    struct Look {
        int64_t steadyNs;  // when it was taken
        int64_t stoppedNs; // how much of the time since the look before the process did not run
    };

    // `tickSec`: the longest the looking thread means to wait between two looks.
    explicit RunningClock(double tickSec, NowNs now = steadyNs);

    Look look();
    int64_t runningNs(); // takes a look: steady time less every stop seen so far

    static int64_t steadyNs();
    static int64_t toNs(double seconds);
    // Signal handler (SIGCONT): the process was continued after a stop.
    static void noteContinued();

private:
    NowNs now_;
    int64_t tickNs_;
    bool looked_ = false;
    int64_t lastLookNs_ = 0;
    unsigned seenContinued_ = 0;
    int64_t stoppedNs_ = 0; // every stop seen
};

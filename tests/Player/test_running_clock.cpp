// RunningClock on a clock the test moves: a thread that looks every tick sees running time
// as it is, a gap far longer than a tick (a debugger held the process) or one with a
// continue in it (a stop signal) counts as stopped, all but a tick of it, whenever the
// continue lands relative to the clock's read; a continue to a process that runs excuses
// nothing.
#include "Player/RunningClock.h"

#include "Player/support/CaseName.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr double kTickSec = 0.1;
constexpr int64_t kTickMs = 100;
constexpr int64_t kNsPerMs = 1000000;

// The clock the test moves. A stop may be set to land inside the next read: before the time
// is taken (the read returns the time after it) or just after (it returns the time before).
int64_t fakeNowMs = 0;
int64_t stopInReadMs = 0;
bool stopBeforeTimeTaken = false;

int64_t fakeNowNs()
{
    const int64_t takenMs = fakeNowMs;
    if (stopInReadMs > 0) {
        fakeNowMs += stopInReadMs;
        stopInReadMs = 0;
        RunningClock::noteContinued();
        if (stopBeforeTimeTaken)
            return fakeNowMs * kNsPerMs;
    }
    return takenMs * kNsPerMs;
}

enum class Event {
    Look,            // runs `ms`, then looks
    StopContinued,   // stopped for `ms`, then SIGCONT
    StopHeld,        // held for `ms` by a debugger: no signal
    StopInRead,      // the next look's read: stopped `ms`, continued before the time is taken
    StopAfterRead,   // the same, just after the time is taken
};

struct Step {
    Event event;
    int64_t ms;
};

struct ClockCase {
    const char* name;
    std::vector<Step> steps;
    // What the clock may take for stopped: never more than the stops, and at most a tick less
    // for each (the running time a gap with a stop in it may hold).
    int64_t leastStoppedMs, mostStoppedMs;
};

void PrintTo(const ClockCase& c, std::ostream* os)
{
    *os << c.name;
}

class RunningClockTest : public testing::TestWithParam<ClockCase> {};

TEST_P(RunningClockTest, LeavesOutExactlyTheTimeTheProcessDidNotRun)
{
    fakeNowMs = 1000;
    stopInReadMs = 0;
    RunningClock clock(kTickSec, fakeNowNs);
    const int64_t startNs = clock.runningNs();
    for (const Step& step : GetParam().steps) {
        switch (step.event) {
        case Event::Look:
            fakeNowMs += step.ms;
            clock.look();
            break;
        case Event::StopContinued:
            fakeNowMs += step.ms;
            RunningClock::noteContinued();
            break;
        case Event::StopHeld:
            fakeNowMs += step.ms;
            break;
        case Event::StopInRead:
        case Event::StopAfterRead:
            stopInReadMs = step.ms;
            stopBeforeTimeTaken = step.event == Event::StopInRead;
            break;
        }
    }
    fakeNowMs += kTickMs;
    const int64_t runNs = clock.runningNs() - startNs;
    const int64_t stoppedNs = (fakeNowMs - 1000) * kNsPerMs - runNs;
    EXPECT_GE(stoppedNs, GetParam().leastStoppedMs * kNsPerMs) << "stopped time counted as running";
    EXPECT_LE(stoppedNs, GetParam().mostStoppedMs * kNsPerMs) << "running time taken for a stop";
}

using E = Event;
const ClockCase kClockCases[] = {
    {"EveryTickRuns", {{E::Look, 100}, {E::Look, 100}, {E::Look, 100}, {E::Look, 100}}, 0, 0},
    // A thread kept waiting on a busy machine, or a wake a little late.
    {"ALateLookRuns", {{E::Look, 100}, {E::Look, 900}, {E::Look, 1000}, {E::Look, 100}}, 0, 0},
    {"HeldByADebugger", {{E::Look, 100}, {E::StopHeld, 13000}, {E::Look, 100}, {E::Look, 100}}, 12900, 13000},
    {"HeldJustPastTheLongGap", {{E::Look, 100}, {E::StopHeld, 1000}, {E::Look, 100}}, 900, 1000},
    {"HeldTwice",
     {{E::StopHeld, 5000}, {E::Look, 100}, {E::Look, 100}, {E::StopHeld, 2000}, {E::Look, 50}}, 6800, 7000},
    // Shorter than the long gap: only the continue tells it was a stop.
    {"StoppedAndContinued", {{E::Look, 100}, {E::Look, 20}, {E::StopContinued, 500}, {E::Look, 80}}, 400, 500},
    {"StoppedOftenAndBriefly",
     {{E::StopContinued, 300}, {E::Look, 100}, {E::StopContinued, 300}, {E::Look, 100}, {E::Look, 100},
      {E::StopContinued, 300}, {E::Look, 100}},
     600, 900},
    {"StoppedWhileTheTimeIsRead",
     {{E::Look, 100}, {E::StopInRead, 500}, {E::Look, 100}, {E::Look, 100}}, 400, 500},
    {"StoppedJustAfterTheTimeIsRead",
     {{E::Look, 100}, {E::StopAfterRead, 500}, {E::Look, 100}, {E::Look, 100}}, 400, 500},
    {"StoppedAndHeldByADebugger",
     {{E::Look, 100}, {E::StopContinued, 400}, {E::StopHeld, 3000}, {E::Look, 100}}, 3300, 3400},
    // SIGCONT sent to a process that was never stopped (a script's or a process manager's
    // loop): each continue ends the looking thread's wait early or lands in an ordinary tick.
    {"ContinuedAtEveryTickWhileRunning",
     {{E::StopContinued, 0}, {E::Look, 100}, {E::StopContinued, 0}, {E::Look, 100}, {E::StopContinued, 0},
      {E::Look, 100}, {E::StopContinued, 0}, {E::Look, 100}},
     0, 0},
    {"ContinuedEvery20MsWhileRunning",
     {{E::Look, 20}, {E::StopContinued, 0}, {E::Look, 20}, {E::StopContinued, 0}, {E::Look, 20},
      {E::StopContinued, 0}, {E::Look, 20}, {E::StopContinued, 0}, {E::Look, 20}, {E::StopContinued, 0},
      {E::Look, 20}},
     0, 0},
};

INSTANTIATE_TEST_SUITE_P(Gaps, RunningClockTest, testing::ValuesIn(kClockCases), PlayerTest::caseName<ClockCase>);

} // namespace

#include "Player/FrameWatchdog.h"

#include "Core/budget/FrameActivity.h"
#include "Player/RunningClock.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr double kLargestLimitSec = 1e6;

// Whose the frame in progress is: the watchdog's to report once it claimed an overrun, the
// main thread's once it disarmed; one exchange decides.
enum WatchState { kDisarmed, kArmed, kClaimed };
std::atomic<int> watchState{kDisarmed};
std::atomic<int64_t> frameStartNs{0}; // steady time; 0: no frame has started since arm()
double limit = FrameWatchdog::kLimitSec;
const char* showFile = "";

// The watchdog thread's own record of the frame it watches.
RunningClock watchClock(FrameWatchdog::kTickSec);
int64_t watchedStartNs = 0;
int64_t stoppedNs = 0; // time of the watched frame the process did not run

double limitFromEnvironment()
{
    const char* text = std::getenv(FrameWatchdog::kLimitVariable);
    if (!text || !*text)
        return FrameWatchdog::kLimitSec;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (*end != '\0' || !(value > 0) || !std::isfinite(value))
        return FrameWatchdog::kLimitSec;
    return std::fmin(value, kLargestLimitSec);
}

} // namespace

void FrameWatchdog::arm(const char* fileName)
{
    showFile = fileName;
    limit = limitFromEnvironment();
    frameStartNs.store(0);
    watchState.store(kArmed);
}

double FrameWatchdog::frameStarted()
{
    const int64_t now = RunningClock::steadyNs();
    const int64_t previous = frameStartNs.exchange(now);
    return previous == 0 ? 0.0 : static_cast<double>(now - previous) * 1e-9;
}

bool FrameWatchdog::disarm()
{
    return watchState.exchange(kDisarmed) == kClaimed;
}

bool FrameWatchdog::claimOverrun()
{
    int armedState = kArmed;
    return watchState.compare_exchange_strong(armedState, kClaimed);
}

double FrameWatchdog::limitSec()
{
    return limit;
}

bool FrameWatchdog::armed()
{
    return watchState.load() == kArmed;
}

bool FrameWatchdog::passedLimit()
{
    const int64_t start = frameStartNs.load(); // before the look: never after its time
    const RunningClock::Look look = watchClock.look(); // every tick, armed or not, or a gap would seem a stop
    if (watchState.load() != kArmed || start == 0)
        return false;
    if (start != watchedStartNs) { // a new frame
        watchedStartNs = start;
        stoppedNs = 0;
    }
    // A stop seen now lies somewhere since the look before; of it, a frame that began
    // meanwhile (most likely just after the process went on) leaves out at most its own age.
    const int64_t sinceStartNs = look.steadyNs - start;
    stoppedNs += std::min(look.stoppedNs, sinceStartNs);
    return static_cast<double>(sinceStartNs - stoppedNs) * 1e-9 > limit;
}

void FrameWatchdog::describeOverrun(char* out, size_t size)
{
    char activity[768];
    Core::FrameActivity::describe(activity, sizeof activity);
    std::snprintf(out, size, "%s: a frame ran past %g s while %s at %.2f s of the show: the show is too heavy for this machine",
                  showFile, limit, activity, static_cast<double>(Core::FrameActivity::showTime()));
}

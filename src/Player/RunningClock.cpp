#include "Player/RunningClock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>

namespace {

std::atomic<unsigned> continuedCount{0};

static_assert(std::atomic<unsigned>::is_always_lock_free, "counted in a signal handler");

} // namespace

RunningClock::RunningClock(double tickSec, NowNs now) : now_(now), tickNs_(toNs(tickSec))
{
}

RunningClock::Look RunningClock::look()
{
    // A continue whose count is read after the time would be put in the gap after its stop,
    // one read before it in the gap before: the two are read again until no continue came
    // in between, so the time read is after every stop counted.
    unsigned continued = 0;
    int64_t nowNs = 0;
    do {
        continued = continuedCount.load();
        nowNs = now_();
    } while (continuedCount.load() != continued);

    // Of a gap with a stop in it, the looking thread ran little more than a tick: at most the
    // tick it waits before the stop, and after the continue (whose handler ends its wait) only
    // until this look. So a gap with a continue in it, or one far longer than a tick, counts all
    // but a tick as stopped: a continue sent to a process that was not stopped ends a gap of at
    // most a tick and counts nothing, and a stop never counts more than it lasted.
    Look result{nowNs, 0};
    if (looked_) {
        const int64_t gapNs = nowNs - lastLookNs_;
        if (continued != seenContinued_ || gapNs > toNs(kLongGapSec))
            result.stoppedNs = std::max<int64_t>(0, gapNs - tickNs_);
    }
    looked_ = true;
    lastLookNs_ = nowNs;
    seenContinued_ = continued;
    stoppedNs_ += result.stoppedNs;
    return result;
}

int64_t RunningClock::runningNs()
{
    const Look now = look();
    return now.steadyNs - stoppedNs_;
}

int64_t RunningClock::steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t RunningClock::toNs(double seconds)
{
    return static_cast<int64_t>(std::llround(seconds * 1e9));
}

void RunningClock::noteContinued()
{
    continuedCount.fetch_add(1);
}

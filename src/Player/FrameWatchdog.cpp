#include "Player/FrameWatchdog.h"

#include "Core/budget/FrameActivity.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kLargestLimitSec = 1e6;

std::atomic<bool> isArmed{false};
std::atomic<int64_t> frameStartNs{0}; // 0: no frame has started since arm()
std::atomic<unsigned> continuedCount{0};
double limit = FrameWatchdog::kLimitSec;
const char* showFile = "";

// The watchdog thread's own record of the frame it watches.
int64_t watchedStartNs = 0;
int64_t lastCheckNs = 0;
int64_t stoppedNs = 0; // time of the watched frame spent stopped
unsigned seenContinued = 0;

int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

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
    isArmed.store(true);
}

void FrameWatchdog::frameStarted()
{
    frameStartNs.store(nowNs());
}

void FrameWatchdog::disarm()
{
    isArmed.store(false);
}

double FrameWatchdog::limitSec()
{
    return limit;
}

bool FrameWatchdog::armed()
{
    return isArmed.load();
}

bool FrameWatchdog::passedLimit()
{
    const int64_t start = frameStartNs.load();
    if (!isArmed.load() || start == 0)
        return false;
    const int64_t now = nowNs();
    if (start != watchedStartNs) { // a new frame
        watchedStartNs = start;
        lastCheckNs = start;
        stoppedNs = 0;
    }
    // A stop holds this thread too: the whole time since the last check is left out once
    // the process was continued (at most one check's interval of running time with it).
    const unsigned continued = continuedCount.load();
    if (continued != seenContinued) {
        seenContinued = continued;
        stoppedNs += now - lastCheckNs;
    }
    lastCheckNs = now;
    return static_cast<double>(now - start - stoppedNs) * 1e-9 > limit;
}

void FrameWatchdog::describeOverrun(char* out, size_t size)
{
    char activity[768];
    Core::FrameActivity::describe(activity, sizeof activity);
    std::snprintf(out, size, "%s: a frame ran past %g s while %s at %.2f s of the show: the show is too heavy for this machine",
                  showFile, limit, activity, static_cast<double>(Core::FrameActivity::showTime()));
}

void FrameWatchdog::noteContinued()
{
    continuedCount.fetch_add(1);
}

// The frame watchdog's answer to a frame that would run for minutes: for each kind of heavy
// show (tests/Player/support/HeavyFrames), the `player` program is run and timed from the
// start of its slow frame to its end. The aim is the limit plus at most a second.
//   SlowFrameToEnd/<kind>: the time (manual) from the slow frame's start to the player's
//   end; counters `limit_s`, `past_limit_s` (the time less the limit), `exit_code` and
//   `named` (1 when standard error has the watchdog's line); the label: standard error's
//   first line.
// The slow frame's start: the frame-capture hook saves the quick frames before it (the show
// draws nothing until kSlowStartSec) every 20 ms of music, and the last one's file is
// written as that frame ends, within a frame or two of the slow one's start.
// By default three kinds run at a limit of 2 s. BENCH_FRAME_LIMIT=<seconds> runs every kind
// at that limit (0: the player's default of 10 s), for the full table.
#include "Player/support/HeavyFrames.h"
#include "Player/support/PlayerProcess.h"

#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using PlayerTest::HeavyFrame;

constexpr double kPlayerDefaultLimitSec = 10;
constexpr float kCaptureStepSec = 0.02f;
const char* const kQuickKinds[] = {"LoopCountFromTheEffectsUniform", "VertexStageLoopOnASmallModel",
                                   "StackedGlowQuadsWidenedByAFarSpeck"};

double wallSec(const timespec& t)
{
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

double nowWallSec()
{
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return wallSec(t);
}

// When the last quick frame's file was written; -1 when none was. A capture listed before
// kSlowStartSec may fall on the slow frame itself, saved as it ends: its music time tells.
double lastQuickFrameSec(const PlayerTest::PlayerProcess& player)
{
    double last = -1;
    for (int i = 0;; ++i) {
        const std::string name = "show-" + std::to_string(i);
        struct stat file {};
        if (stat((player.folder() + "/frames/" + name + ".ppm").c_str(), &file) != 0)
            return last;
        if (player.frame(name).timeSec < PlayerTest::kSlowStartSec)
            last = wallSec(file.st_mtim);
    }
}

void BM_SlowFrameToEnd(benchmark::State& state, const HeavyFrame& kind, double limitSec)
{
    std::string times;
    for (float t = 0; t < PlayerTest::kSlowStartSec; t += kCaptureStepSec)
        times += std::to_string(t) + ",";
    for (auto _ : state) {
        PlayerTest::PlayerProcess player;
        player.setFrameLimit(limitSec);
        PlayerTest::saveHeavyShow(player, kind);
        PlayerTest::StopPlan plan;
        plan.captureFrames = true;
        plan.captureTimes = times;
        plan.timeoutSec = 600;
        const double startedSec = nowWallSec();
        const PlayerTest::PlayerRun run = player.stopWhen([](pid_t) { return false; }, plan);
        const double slowStartSec = lastQuickFrameSec(player);
        if (run.timedOut || slowStartSec < 0) {
            state.SkipWithError(("no slow frame ended: " + run.errorText).c_str());
            return;
        }
        const double secondsToEnd = startedSec + run.seconds - slowStartSec;
        const double limit = limitSec > 0 ? limitSec : kPlayerDefaultLimitSec;
        state.SetIterationTime(secondsToEnd);
        state.counters["limit_s"] = limit;
        state.counters["past_limit_s"] = secondsToEnd - limit;
        state.counters["exit_code"] = run.exitCode;
        state.counters["named"] = run.errorText.find("a frame ran past") != std::string::npos ? 1 : 0;
        state.SetLabel(run.errorText.substr(0, run.errorText.find('\n'))); // what ended it, if anything
    }
}

[[maybe_unused]] const bool kRegistered = [] {
    const char* setLimit = std::getenv("BENCH_FRAME_LIMIT");
    for (const HeavyFrame& kind : PlayerTest::heavyFrames()) {
        bool quick = false;
        for (const char* name : kQuickKinds)
            quick = quick || kind.name == name;
        if (!setLimit && !quick)
            continue;
        const double limitSec = setLimit ? std::atof(setLimit) : 2;
        benchmark::RegisterBenchmark(("SlowFrameToEnd/" + kind.name).c_str(), BM_SlowFrameToEnd, kind, limitSec)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace

// The `player` program stopped by Ctrl+C (SIGINT) and SIGTERM in each of its states: between
// quick frames it ends cleanly (exit code 0); in a frame or a load far longer than it may
// take to answer, it ends anyway with the signal's exit status (128 + the signal) and a
// line on standard error; a second signal ends it at once, and so does one that came while
// a load that then failed ran; a signal it was started with ignored stays ignored. Each run waits until the player and every process it made have
// ended. The times from signal to end are recorded as properties; the bound on them only
// catches a player deaf to the signal.
#include "Player/support/PlayerProcess.h"

#include "Player/support/CaseName.h"
#include "Player/support/ManyResources.h"

#include "show/ShowWriter.h"
#include "show/TrackParts.h"

#include "Core/variables/IntegerVariable.h"
#include "Core/variables/StringVariable.h"
#include "EFX/EFXRegistration.h"
#include "EFX/procedural/DiffusionEffect.h"
#include "EFX/procedural/ProceduralLimits.h"
#include "EFX/procedural/TunnelEffect.h"
#include "EFX/track/Track.h"
#include "EFX/track/TrackResource.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using PlayerTest::PlayerProcess;
using PlayerTest::PlayerRun;
using PlayerTest::Stop;
using PlayerTest::StopPlan;
using testing::HasSubstr;
using testing::Not;

// What the watchdog writes when it ends a player that could not answer in time.
const char kForcedLine[] = "did not end in time";

// The player ends within a second; under a load of many runnable threads a core the
// sanitized process's teardown alone has taken seconds. This only catches one that does not end.
constexpr double kEndedWithinSec = 20.0;

void addTrack(Show::ShowWriter& writer, const Core::Ref<EFX::Track>& track)
{
    writer.add(Core::Ref<Core::Resource>(new EFX::TrackResource(track)), EFX::TrackResource::kLoadOrder);
}

// Without music the clock stands at 0: the first frame is drawn again and again until the
// player is stopped. Quick frames: a tunnel with no texture.
void writeQuickFrames(const PlayerProcess& p)
{
    Show::ShowWriter writer;
    EFX::registerClasses();
    auto track = Show::timedNode<EFX::Track>("show", 0, 10);
    track->addChild(Show::timedNode<EFX::TunnelEffect>("tunnel", 0, 10));
    addTrack(writer, track);
    writer.save(p.folder() + "/demo.ppc");
}

// The same held frame, slow: textured diffusion grids at their finest, full screen, each
// drawn twice by a two-pass mode. Legal, and about a second a frame on the software
// rasteriser in the sanitized build; the test holds each frame longer still (kSlowFrameSec),
// so that the signal lands inside one however fast the machine draws.
void writeSlowFrames(const PlayerProcess& p)
{
    Show::ShowWriter writer;
    EFX::registerClasses();
    writer.addImage("plasma.png", Show::plasma(256, 256));
    writer.addRendererResource();
    auto track = Show::timedNode<EFX::Track>("show", 0, 10);
    for (const char* type : {"wobbly sinus", "spiral center", "wild z 1"}) {
        auto diffusion = Show::timedNode<EFX::DiffusionEffect>(type, 0, 10);
        Show::parameter<Core::IntegerVariable>(*diffusion, "Resolution")->setValue(EFX::kMaxDiffusionResolution);
        Show::parameter<Core::StringVariable>(*diffusion, "Texture")->setValue("plasma.png");
        Show::setEnumByName(*diffusion, "Type", type);
        Show::setEnumByName(*diffusion, "DrawMode", "screen");
        track->addChild(diffusion);
    }
    addTrack(writer, track);
    writer.save(p.folder() + "/demo.ppc");
}

// A container that reads for many seconds (and would then fail: it holds no track).
void writeSlowLoad(const PlayerProcess& p)
{
    using PlayerTest::kSlowLoadResources;
    PlayerTest::saveGzip(p.folder() + "/demo.ppz",
                         PlayerTest::emptyResourcesContainer(kSlowLoadResources, kSlowLoadResources));
}

// A container that fails after a moment's reading: 5000 empty resources, then garbage where
// more were announced.
void writeFailingLoad(const PlayerProcess& p)
{
    PlayerTest::saveGzip(p.folder() + "/demo.ppz",
                         PlayerTest::emptyResourcesContainer(0xFFFFFFFF, 5000) + std::string(4096, '\xFF'));
}

enum class State { QuickFrames, SlowFrame, Loading, FailingLoad };

constexpr double kSlowFrameSec = 10; // far past the watchdog's wait and the signals' delays
constexpr double kSlowFrameLimitSec = 120; // the frame watchdog's limit for them

struct StopCase {
    std::string name;
    State state;
    std::vector<Stop> signals;
    bool toGroup;
    std::vector<int> ignored; // at the player's start
    int exitCode;
    bool forced; // ended by the watchdog, which says so
};

// The load fails a moment after the signal: either the watchdog or the failure's report ends
// the player, whichever comes first; both with the signal's exit status.
bool failsOnItsOwn(const StopCase& c)
{
    return c.state == State::FailingLoad;
}

void PrintTo(const StopCase& c, std::ostream* os)
{
    *os << c.name;
}

class StopSignalTest : public testing::TestWithParam<StopCase> {};

TEST_P(StopSignalTest, EndsAsPromised)
{
    const StopCase& c = GetParam();
    PlayerProcess player;
    StopPlan plan;
    plan.signals = c.signals;
    plan.toGroup = c.toGroup;
    plan.ignored = c.ignored;
    plan.captureFrames = true; // the frames tell the state; no error box
    plan.captureTimes = "0";
    plan.timeoutSec = 240;
    std::string readyFrame = "show-0"; // the held frame was drawn once: the loop runs
    switch (c.state) {
    case State::QuickFrames:
        writeQuickFrames(player);
        break;
    case State::SlowFrame:
        writeSlowFrames(player);
        plan.frameSeconds = kSlowFrameSec;
        // The held frames are slow on purpose: the frame watchdog must not end one first,
        // however loaded the machine.
        player.setFrameLimit(kSlowFrameLimitSec);
        break;
    case State::Loading:
        writeSlowLoad(player);
        readyFrame = "loading-0"; // the load has begun
        break;
    case State::FailingLoad:
        writeFailingLoad(player);
        readyFrame = "loading-0";
        break;
    }
    const std::string readyFile = player.folder() + "/frames/" + readyFrame + ".ppm";
    const PlayerRun run = player.stopWhen([&](pid_t) { return std::filesystem::exists(readyFile); }, plan);

    ASSERT_FALSE(run.timedOut) << run.errorText;
    ASSERT_EQ(run.signalsSent, static_cast<int>(c.signals.size()))
        << "it ended before the last signal: exit code " << run.exitCode << "\n" << run.errorText;
    EXPECT_EQ(run.exitCode, c.exitCode) << "ended by signal " << run.endSignal << "\n" << run.errorText;
    EXPECT_LT(run.secondsAfterSignal, kEndedWithinSec);
    RecordProperty("secondsAfterSignal", std::to_string(run.secondsAfterSignal));
    if (failsOnItsOwn(c)) {
        RecordProperty("endedBy", run.errorText.find(kForcedLine) != std::string::npos ? "watchdog" : "failure");
        return;
    }
    if (c.forced) {
        EXPECT_THAT(run.errorText, HasSubstr(kForcedLine));
    } else {
        EXPECT_THAT(run.errorText, Not(HasSubstr(kForcedLine)));
    }
    EXPECT_THAT(run.errorText, Not(HasSubstr("std::"))) << "the load or frame failed on its own";
}

// The slow frame and the load are signalled half a second after their start, well inside them.
const StopCase kStopCases[] = {
    {"QuickFramesInterrupt", State::QuickFrames, {{SIGINT}}, true, {}, 0, false},
    {"QuickFramesInterruptIgnored", State::QuickFrames, {{SIGINT}, {SIGTERM, 2.0}}, true, {SIGINT}, 0, false},
    {"SlowFrameInterrupt", State::SlowFrame, {{SIGINT, 0.5}}, true, {}, 128 + SIGINT, true},
    {"SlowFrameTerminateToThePid", State::SlowFrame, {{SIGTERM, 0.5}}, false, {}, 128 + SIGTERM, true},
    // The second signal ends it before the watchdog would (the two are not merged: they differ).
    {"SlowFrameInterruptTwice", State::SlowFrame, {{SIGINT, 0.5}, {SIGTERM}}, true, {}, 128 + SIGTERM, false},
    {"LoadingInterrupt", State::Loading, {{SIGINT, 0.5}}, true, {}, 128 + SIGINT, true},
    {"LoadingTerminateToThePid", State::Loading, {{SIGTERM, 0.5}}, false, {}, 128 + SIGTERM, true},
    // Signalled as soon as the load begins.
    {"FailingLoadInterrupt", State::FailingLoad, {{SIGINT}}, true, {}, 128 + SIGINT, false},
};

INSTANTIATE_TEST_SUITE_P(States, StopSignalTest, testing::ValuesIn(kStopCases), PlayerTest::caseName<StopCase>);

} // namespace

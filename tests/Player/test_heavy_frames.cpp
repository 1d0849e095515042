// The frame watchdog against shows whose one frame would run for minutes though they pass
// the load-time budget and the tally where drawn (HeavyFrames): under a limit of 2 s the
// `player` program ends with exit code 1 and one line naming the file, the limit and the
// node being drawn (or, when the time goes into the pixels the driver draws at the swap, the
// effects the frame drew), and leaves no process behind. Ordinary content plays under the default
// limit with no frame ended.
#include "Player/support/HeavyFrames.h"
#include "Player/support/PlayerProcess.h"

#include "Player/support/CaseName.h"

#include "EFX/OrdinaryTrackContent.h"
#include "Rend/ProgramText.h"
#include "Rend/SizedTarget.h"
#include "show/Music.h"
#include "show/OggVorbisEncoder.h"
#include "show/ShowWriter.h"

#include "Core/container/PPCFormat.h"
#include "Core/container/Property.h"
#include "EFX/EFXRegistration.h"
#include "Rend/resource/RendResourceWriter.h"
#include "Rend/textures/InternalTexture.h"
#include "Rend/textures/TextureLibrary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

using PlayerTest::HeavyFrame;
using PlayerTest::PlayerProcess;
using PlayerTest::PlayerRun;
using testing::AllOf;
using testing::AnyOf;
using testing::HasSubstr;
using testing::Not;

// A hang detector only: the load (a 4096 x 4096 picture, a 20,000-cube mesh) takes seconds in
// the sanitized build, and the watchdog ends the slow frame 2 s after its start.
constexpr double kHangSec = 240;

class HeavyFrameTest : public testing::TestWithParam<HeavyFrame> {};

TEST_P(HeavyFrameTest, EndsPastTheLimitNamingTheNode)
{
    const HeavyFrame& kind = GetParam();
    PlayerProcess player;
    player.setFrameLimit(2);
    PlayerTest::saveHeavyShow(player, kind);
    PlayerTest::StopPlan plan; // no signals: it waits for the player and all it made to end
    plan.captureFrames = true; // no error box
    plan.timeoutSec = kHangSec;
    const PlayerRun run = player.stopWhen([](pid_t) { return false; }, plan);
    ASSERT_FALSE(run.timedOut) << "the frame was not ended, or a process stayed behind\n" << run.errorText;
    EXPECT_EQ(run.exitCode, 1) << "ended by signal " << run.endSignal << "\n" << run.errorText;
    EXPECT_THAT(run.errorText, HasSubstr("std::runtime_error: demo.ppc: a frame ran past 2 s while "));
    // Where the time is the GPU's the effect is named; but a frame that follows a slow one (as
    // on a busy machine) is finished node by node, and its message names the node in it.
    const std::string gpuDrew = "the GPU drew ";
    if (kind.node.rfind(gpuDrew, 0) == 0)
        EXPECT_THAT(run.errorText,
                    AnyOf(HasSubstr(" while " + kind.node + " at "),
                          AllOf(HasSubstr(" while drawing node "), HasSubstr(" in " + kind.node.substr(gpuDrew.size()) + " at "))));
    else
        EXPECT_THAT(run.errorText, HasSubstr(" while " + kind.node + " at "));
    EXPECT_THAT(run.errorText, HasSubstr(" s of the show: the show is too heavy for this machine\n"));
}

// The kinds whose frame surely runs far past 2 s, however fast the machine.
std::vector<HeavyFrame> surelyHeavyFrames()
{
    std::vector<HeavyFrame> kinds;
    for (const HeavyFrame& kind : PlayerTest::heavyFrames())
        if (kind.surelyPastTheLimit)
            kinds.push_back(kind);
    return kinds;
}

INSTANTIATE_TEST_SUITE_P(Kinds, HeavyFrameTest, testing::ValuesIn(surelyHeavyFrames()),
                         PlayerTest::caseName<HeavyFrame>);

// --- Ordinary content: rows a demo maker writes often (tests/EFX/OrdinaryTrackContent.h),
// each played by the player from a second and a half before its largest frame to half a
// second after, under the watchdog's default limit.

const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The image "<name>.png", which effects find by its alias `name`.
void addAliasedImage(Show::ShowWriter& writer, const std::string& name, const Show::Picture& picture)
{
    writer.addImage(name + ".png", picture);
    writer.container().find(name + ".png")->findPropertyAs<Core::StringProperty>("Alias")->setValue(name);
}

// What the rows draw from: "picture", "small picture", "screen", "512 target", "sans",
// "blur.glsl" and "glow.glsl"; and music to the track's end.
void saveOrdinaryShow(const PlayerProcess& player, const TrackContent::Row& row)
{
    EFX::registerClasses();
    Show::ShowWriter writer;
    addAliasedImage(writer, "picture", Show::plasma(64, 64));
    addAliasedImage(writer, "small picture", Show::rings(8, 8));
    Rend::TextureLibrary::destroyInstance();
    Rend::TextureLibrary& textures = Rend::TextureLibrary::instance();
    for (const char* image : {"picture.png", "small picture.png"})
        textures.addTexture(Show::ShowWriter::imageTexture(image));
    Core::Ref<Rend::InternalTexture> screen(new Rend::InternalTexture);
    screen->setName("screen");
    screen->setSize(640, 480, Img::RGBA);
    textures.addTexture(screen);
    textures.addTexture(RendTest::targetTexture("512 target", 512, 512));
    writer.add(Rend::makeRendResource(), Rend::RendResource::kLoadOrder);
    Rend::TextureLibrary::destroyInstance();
    std::ifstream font(kFontPath, std::ios::binary);
    writer.addFont("sans", std::vector<uint8_t>(std::istreambuf_iterator<char>(font), std::istreambuf_iterator<char>()), 32);
    for (const char* program : {"blur.glsl", "glow.glsl"})
        writer.addProgram(program, RendTest::showProgramText(program));

    Core::Ref<EFX::Track> track = TrackFixture::trackOf(row.className, row.count, row.setup);
    const float endSec = std::min(10.0f, row.peakSec + 0.5f);
    track->setTimeInterval(EFX::TimeInterval(std::max(0.0f, row.peakSec - 1.5f), endSec));
    Show::MusicDesc music;
    music.seconds = endSec + 0.5f;
    writer.addMusic("music.ogg", Show::encodeOggVorbis(Show::synthesiseMusic(music), 2, music.sampleRate));
    writer.add(Core::Ref<Core::Resource>(new EFX::TrackResource(track)), EFX::TrackResource::kLoadOrder);
    writer.save(player.folder() + "/demo.ppc");
}

class OrdinaryContentTest : public testing::TestWithParam<TrackContent::Row> {};

TEST_P(OrdinaryContentTest, PlaysToItsEndUnderTheDefaultLimit)
{
    PlayerProcess player;
    saveOrdinaryShow(player, GetParam());
    const PlayerRun run = player.run("", -1, kHangSec);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.errorText;
    EXPECT_THAT(run.errorText, Not(HasSubstr("a frame ran past")));
    EXPECT_THAT(run.errorText, Not(HasSubstr("std::")));
}

INSTANTIATE_TEST_SUITE_P(Rows, OrdinaryContentTest, testing::ValuesIn(TrackContent::kRows),
                         [](const testing::TestParamInfo<TrackContent::Row>& info) { return std::string(info.param.name); });

} // namespace

// The Player in this process: the window it asks for; Escape ends the show when it is released, not pressed; a
// frame after the end (the track and libraries gone) is harmless; a start-up ended by an
// exception leaves no audio device open once the Player is deleted; a show's spectrum-driven
// values count at what its music reaches; the load ends with the GL copies a first frame
// would make, but for a picture the driver cannot make, which a show that never binds it plays
// with and whose first bind mid-show names the show; frames wait on the GPU only where nobody
// pays for it.
#include "Player/support/GlSyncCount.h"
#include "Player/FrameWatchdog.h"
#include "Player/Music.h"
#include "Player/Player.h"

#include "show/Images.h"
#include "show/Meshes.h"
#include "show/SampleShow.h"
#include "show/ShowWriter.h"
#include "show/TrackParts.h"

#include "Core/variables/IntegerVariable.h"
#include "Core/variables/StringVariable.h"
#include "EFX/EFXRegistration.h"
#include "EFX/image/ImageEffect.h"
#include "EFX/post/BoxBlurEffect.h"
#include "EFX/track/Track.h"
#include "EFX/track/TrackResource.h"
#include "Rend/VideoSession.h"
#include "Rend/textures/TextureLibrary.h"
#include "SG/mesh/MeshLibrary.h"
#include "Player/support/ToneEncoder.h"

#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <typeinfo>

namespace {

namespace fs = std::filesystem;

// A working folder holding a show with a long track and no music (its clock stands still).
class PlayerInProcess : public testing::Test {
protected:
    void SetUp() override
    {
        RendTest::holdVideoSession();
        folder = fs::temp_directory_path() / ("player-keys-" + std::to_string(getpid()));
        fs::create_directories(folder);
        previous = fs::current_path();
        fs::current_path(folder);
        Show::ShowWriter writer;
        EFX::registerClasses();
        writer.add(Core::Ref<Core::Resource>(new EFX::TrackResource(Show::timedNode<EFX::Track>("show", 0, 100))),
                   EFX::TrackResource::kLoadOrder);
        writer.save("demo.ppc");
    }
    void TearDown() override
    {
        fs::current_path(previous);
        fs::remove_all(folder);
    }

    fs::path folder, previous;
};

TEST(PlayerWindow, AsksForAFullScreenTrueColourWindowNamedPlayer)
{
    const Player player;
    const Rend::WindowSettings& w = player.getWindowSettings();
    EXPECT_EQ(w.title, "Player");
    EXPECT_EQ(w.width, 1024);
    EXPECT_EQ(w.height, 768);
    EXPECT_EQ(w.colorBits, 32);
    EXPECT_EQ(w.samples, 1);
    EXPECT_TRUE(w.fullscreen);
    EXPECT_FALSE(w.eventDriven); // the show is redrawn every frame, not on events
    // Left at the renderer's defaults.
    const Rend::WindowSettings defaults;
    EXPECT_EQ(w.depthBits, defaults.depthBits);
    EXPECT_EQ(w.stencilBits, defaults.stencilBits);
    EXPECT_EQ(w.accumBits, defaults.accumBits);
    EXPECT_EQ(w.refreshRate, defaults.refreshRate);
}

TEST_F(PlayerInProcess, EscapeEndsTheShowOnRelease)
{
    Player player;
    player.open(); // start-up reads the show
    ASSERT_TRUE(player.hasWindow());
    player.onIdle(0);
    player.onDisplay();
    EXPECT_TRUE(player.hasWindow()) << "the show ended before its end";

    player.onKeyDown(Player::kEscape);
    EXPECT_TRUE(player.hasWindow()) << "pressing Escape ended the show";
    player.onKeyUp(13);
    EXPECT_TRUE(player.hasWindow()) << "releasing Enter ended the show";
    player.onKeyUp(Player::kEscape);
    EXPECT_FALSE(player.hasWindow());

    // The rest of the frame in which the show ended still runs.
    player.onIdle(0);
    player.onDisplay();
    EXPECT_FALSE(player.hasWindow());
}

// A picture with every mip level, an internal texture, a program and a mesh drawn from
// buffers: once the show is loaded, and before any frame, each has its GL copy.
TEST_F(PlayerInProcess, LoadEndsWithTheGlCopiesAFirstFrameWouldMake)
{
    {
        Show::ShowWriter writer;
        writer.addImage("picture.png", Show::plasma(64, 32));
        writer.addInternalTexture("grab", 128, 128);
        writer.addProgram("white.glsl", "#vertexprogram\nvoid main() { gl_Position = ftransform(); }\n"
                                        "#fragmentprogram\nvoid main() { gl_FragColor = vec4(1.0); }\n");
        writer.addMesh("torus.msh", Show::torusMsh({}), SG::Mesh::kNormals | SG::Mesh::kBuffers);
        writer.addRendererResource();
        Rend::TextureLibrary::instance().getTextures().front()->setFilter(5); // written when saved
        writer.add(Core::Ref<Core::Resource>(new EFX::TrackResource(Show::timedNode<EFX::Track>("show", 0, 100))),
                   EFX::TrackResource::kLoadOrder);
        writer.save("demo.ppc");
        SG::MeshLibrary::destroyInstance(); // the writer's own copy of the mesh
    }
    Player player;
    player.open();
    ASSERT_TRUE(player.hasWindow());

    const auto& textures = Rend::TextureLibrary::instance().getTextures();
    ASSERT_EQ(textures.size(), 2u);
    for (const Core::Ref<Rend::Texture>& texture : textures)
        EXPECT_TRUE(texture->hasLiveTexture()) << texture->getName();
    glBindTexture(GL_TEXTURE_2D, textures.front()->getTextureId());
    GLint width = 0, lastLevelWidth = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 6, GL_TEXTURE_WIDTH, &lastLevelWidth);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(lastLevelWidth, 1) << "the picture's mip levels were not made";

    const Core::Ref<Rend::Program> program = player.findProgram("white.glsl");
    ASSERT_TRUE(program);
    GLint linked = 0;
    glGetObjectParameterivARB(program->getHandle(), GL_OBJECT_LINK_STATUS_ARB, &linked);
    EXPECT_EQ(linked, GL_TRUE);

    const Core::Ref<SG::Mesh> mesh = SG::MeshLibrary::instance().find("torus.msh");
    ASSERT_TRUE(mesh);
    EXPECT_TRUE(mesh->getVertexBuffer() != 0 && glIsBufferARB(mesh->getVertexBuffer()));
    EXPECT_TRUE(mesh->getIndexBuffer() != 0 && glIsBufferARB(mesh->getIndexBuffer()));

    player.onKeyUp(Player::kEscape);
    EXPECT_FALSE(player.hasWindow());
}

// Opens the player on a show holding "wide.png", 32768 pixels wide, which the driver cannot
// make; `limit` is the driver's largest texture size.
void openWithWidePicture(Player& player, GLint& limit)
{
    ASSERT_NO_THROW(player.open());
    ASSERT_TRUE(player.hasWindow());
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    ASSERT_GT(1 << 15, limit) << "the driver takes the wide picture: nothing to test";
}

// Stored shows may hold pictures they never use: one wider than the driver's largest
// texture does not stop the load, and the show plays.
TEST_F(PlayerInProcess, UnusedPictureTheDriverCannotMakePlays)
{
    {
        Show::ShowWriter writer;
        writer.addImage("wide.png", Show::solid(1 << 15, 1, {}));
        writer.addRendererResource();
        writer.add(Core::Ref<Core::Resource>(new EFX::TrackResource(Show::timedNode<EFX::Track>("show", 0, 100))),
                   EFX::TrackResource::kLoadOrder);
        writer.save("demo.ppc");
    }
    Player player;
    GLint limit = 0;
    ASSERT_NO_FATAL_FAILURE(openWithWidePicture(player, limit));
    const Core::Ref<Rend::Texture> wide = Rend::TextureLibrary::instance().findTexture("wide.png");
    ASSERT_TRUE(wide);
    EXPECT_FALSE(wide->hasLiveTexture());
    player.onIdle(0);
    player.onDisplay();
    EXPECT_TRUE(player.hasWindow());
    player.onKeyUp(Player::kEscape);
    EXPECT_FALSE(player.hasWindow());
}

// Bound first mid-show, it ends the show in that frame: the error names the file, the effect
// and the show's time, as the frame watchdog's does, and stays a std::runtime_error.
TEST_F(PlayerInProcess, PictureTheDriverCannotMakeFirstDrawnMidShowNamesTheShow)
{
    {
        Show::ShowWriter writer;
        writer.addImage("wide.png", Show::solid(1 << 15, 1, {}));
        writer.addRendererResource();
        PlayerTest::Tone tone;
        tone.codec = PlayerTest::Codec::Ogg;
        tone.seconds = 4.0;
        writer.addMusic("music.ogg", PlayerTest::encode(tone));
        auto track = Show::timedNode<EFX::Track>("show", 0, 4);
        auto image = Show::timedNode<EFX::ImageEffect>("wide", 1, 4); // not in the load's unseen frame
        Show::parameter<Core::StringVariable>(*image, "Texture")->setValue("wide.png");
        track->addChild(image);
        writer.add(Core::Ref<Core::Resource>(new EFX::TrackResource(track)), EFX::TrackResource::kLoadOrder);
        writer.save("demo.ppc");
    }
    Player player;
    GLint limit = 0;
    ASSERT_NO_FATAL_FAILURE(openWithWidePicture(player, limit));

    musicSeek(1.5f);
    try {
        player.onIdle(0);
        player.onDisplay();
        ADD_FAILURE() << "the wide picture was drawn";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(typeid(e), typeid(std::runtime_error)) << typeid(e).name();
        // However late a busy machine takes the frame, it falls in the effect's time.
        const std::regex expected("demo\\.ppc: drawing effect \"wide\" at [1-3]\\.[0-9]{2} s of the show: texture "
                                  "of image 'wide\\.png': size 32768 x 1 outside 1\\.\\." +
                                  std::to_string(limit));
        EXPECT_TRUE(std::regex_match(e.what(), expected)) << e.what();
    }
    FrameWatchdog::disarm(); // as the program entry does before it reports the error
}

// The GPU waits (glFinish, fence and query-result waits) one frame of the player makes: its
// update, render and swap at the music position `timeSec`.
uint64_t syncsOfAFrame(Player& player, float timeSec)
{
    musicSeek(timeSec);
    const uint64_t before = PlayerTest::GlSyncCount::count();
    player.onIdle(0);
    player.onDisplay();
    player.swapBuffers();
    return PlayerTest::GlSyncCount::count() - before;
}

// Three image effects and no music (the clock stays at 0); nothing in it runs a program, so
// the load waits on the GPU only for its unseen frame.
TEST_F(PlayerInProcess, FinishesEachNodeOnlyInTheFirstFrameAndAfterASlowFrame)
{
    constexpr int kEffects = 3;
    {
        Show::ShowWriter writer;
        writer.addImage("picture.png", Show::plasma(64, 64));
        writer.addRendererResource();
        auto track = Show::timedNode<EFX::Track>("show", 0, 100);
        for (int i = 0; i < kEffects; ++i) {
            auto image = Show::timedNode<EFX::ImageEffect>("image " + std::to_string(i), 0, 100);
            Show::parameter<Core::StringVariable>(*image, "Texture")->setValue("picture.png");
            track->addChild(image);
        }
        writer.add(Core::Ref<Core::Resource>(new EFX::TrackResource(track)), EFX::TrackResource::kLoadOrder);
        writer.save("demo.ppc");
    }
    Player player;
    const uint64_t beforeOpen = PlayerTest::GlSyncCount::count();
    player.open(); // the default limit: a frame is slow past a second
    const uint64_t loadSyncs = PlayerTest::GlSyncCount::count() - beforeOpen;
    ASSERT_TRUE(player.hasWindow());
    PlayerTest::GlSyncCount::install();
    EXPECT_GT(loadSyncs, uint64_t(kEffects)) << "the unseen first frame did not finish each effect";

    syncsOfAFrame(player, 0); // may follow the load's end by more than a second
    EXPECT_EQ(syncsOfAFrame(player, 0), 0u) << "an ordinary frame waited on the GPU";
    EXPECT_EQ(syncsOfAFrame(player, 0), 0u) << "an ordinary frame waited on the GPU";
    std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // the last frame ends slow
    EXPECT_GE(syncsOfAFrame(player, 0), uint64_t(kEffects)) << "a frame after a slow one did not finish each effect";
    EXPECT_EQ(syncsOfAFrame(player, 0), 0u) << "the frame after that waited on the GPU";

    player.onKeyUp(Player::kEscape);
    EXPECT_FALSE(player.hasWindow());
}

// The sample show's frames in each of its parts (2D effects, every 3D stage, the finale):
// none waits on the GPU. The limit is so long that no frame here counts as slow, however
// slow the machine.
TEST_F(PlayerInProcess, SampleShowFramesNeverWaitOnTheGpu)
{
    {
        Show::ShowWriter writer;
        Show::writeSampleShow(writer, {});
        writer.save("demo.ppc");
    }
    setenv(FrameWatchdog::kLimitVariable, "100000", 1);
    Player player;
    player.open();
    unsetenv(FrameWatchdog::kLimitVariable);
    ASSERT_TRUE(player.hasWindow());
    PlayerTest::GlSyncCount::install();
    std::vector<float> times = {2.0f, 12.0f, 20.5f, Show::kFinaleStartSec + 1};
    for (size_t stage = 0; stage < Show::kStageCount; ++stage)
        times.push_back(Show::stageStartSec(stage) + Show::kStageSeconds / 2);
    for (const float timeSec : times)
        EXPECT_EQ(syncsOfAFrame(player, timeSec), 0u) << "at " << timeSec << " s";
    player.onKeyUp(Player::kEscape);
    EXPECT_FALSE(player.hasWindow());
}

TEST_F(PlayerInProcess, StartUpEndedByAnErrorLeavesNoAudioDeviceOpen)
{
    Show::ShowWriter writer;
    writer.addBytes("music.ogg", {'O', 'g', 'g', 'S', 1, 2, 3}, Show::kMusicOrder);
    writer.save("demo.ppc");

    auto player = std::make_unique<Player>();
    EXPECT_THROW(player->open(), std::runtime_error); // the music does not decode
    ASSERT_TRUE(player->hasWindow()) << "the window closed: this no longer tests the error path";
    ASSERT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "start-up opened no audio device";
    player.reset(); // what the program entry does before it shows the error
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "the audio device is still open";
}

// Box blurs whose radius follows a spectrum band: at the spectrum's bound their frame
// would pass the fill budget, at a quiet music's measured peak it is far inside. The show
// plays when its music is quiet or missing (a silent spectrum), and is refused when the
// music is loud; the track is read before its music is decoded either way.
struct SpectrumShowCase {
    const char* name;
    double amplitude; // of the music's tone; negative: no music
    bool refused;
};

std::ostream& operator<<(std::ostream& out, const SpectrumShowCase& c) { return out << c.name; }

class SpectrumDrivenShow : public PlayerInProcess, public testing::WithParamInterface<SpectrumShowCase> {
protected:
    static constexpr int kBand = 12; // the tone's band
    static constexpr int kBlurs = 8;

    void writeShow(double amplitude)
    {
        Show::ShowWriter writer;
        writer.addImage("picture.png", Show::plasma(64, 64));
        writer.addInternalTexture("blur", 640, 480);
        writer.addRendererResource();
        if (amplitude >= 0) {
            PlayerTest::Tone tone;
            tone.codec = PlayerTest::Codec::Ogg;
            tone.seconds = 1.0;
            tone.amplitude = amplitude;
            tone.frequencyHz = kBand * 44100.0 / 512.0;
            writer.addMusic("music.ogg", PlayerTest::encode(tone));
        }
        // Each blur's radius reaches 100 times the band: 200 passes the budget (8 blurs of
        // 8 doublings of 3 views, horizontal and vertical), the loud tone's 90 too.
        auto track = Show::timedNode<EFX::Track>("show", 0, 100);
        for (int i = 0; i < kBlurs; ++i) {
            auto blur = Show::timedNode<EFX::BoxBlurEffect>("blur " + std::to_string(i), 0, 100);
            Show::parameter<Core::StringVariable>(*blur, "Source")->setValue("picture.png");
            Show::parameter<Core::StringVariable>(*blur, "Destination")->setValue("blur");
            Show::parameter<Core::IntegerVariable>(*blur, "Radius")->setValue(0);
            Show::parameter<Core::IntegerVariable>(*blur, "Radius")->setFunction(Show::spectrumBand(kBand, 100));
            track->addChild(blur);
        }
        writer.add(Core::Ref<Core::Resource>(new EFX::TrackResource(track)), EFX::TrackResource::kLoadOrder);
        writer.save("demo.ppc");
    }
};

TEST_P(SpectrumDrivenShow, PlaysUnlessItsMusicIsLoud)
{
    const SpectrumShowCase& c = GetParam();
    writeShow(c.amplitude);
    Player player;
    if (c.refused) {
        try {
            player.open();
            FAIL() << "a show over the budget played";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("over the budget"), std::string::npos) << e.what();
        }
        return;
    }
    player.open();
    ASSERT_TRUE(player.hasWindow());
    player.onIdle(0);
    player.onDisplay();
    player.onKeyUp(Player::kEscape);
    EXPECT_FALSE(player.hasWindow());
}

const SpectrumShowCase kSpectrumShows[] = {
    {"NoMusic", -1, false},
    {"SilentMusic", 0, false},
    {"QuietMusic", 0.01, false},
    {"LoudMusic", 0.9, true},
};
INSTANTIATE_TEST_SUITE_P(Music, SpectrumDrivenShow, testing::ValuesIn(kSpectrumShows),
                         [](const testing::TestParamInfo<SpectrumShowCase>& info) { return std::string(info.param.name); });

} // namespace

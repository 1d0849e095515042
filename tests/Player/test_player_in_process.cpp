// The Player in this process: the window it asks for; Escape ends the show when it is released, not pressed; a
// frame after the end (the track and libraries gone) is harmless; a start-up ended by an
// exception leaves no audio device open once the Player is deleted.
#include "Player/Player.h"

#include "show/ShowWriter.h"
#include "show/TrackParts.h"

#include "EFX/EFXRegistration.h"
#include "EFX/track/Track.h"
#include "EFX/track/TrackResource.h"
#include "Rend/VideoSession.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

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

} // namespace

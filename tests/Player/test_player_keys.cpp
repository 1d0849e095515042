// The Player in this process: Escape ends the show when it is released, not pressed, and
// a frame after the end (the track and libraries gone) is harmless.
#include "Player/Player.h"

#include "show/ShowWriter.h"
#include "show/TrackParts.h"

#include "EFX/EFXRegistration.h"
#include "EFX/Track.h"
#include "EFX/TrackResource.h"
#include "Rend/VideoSession.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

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

} // namespace

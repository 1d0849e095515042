// The music is the last resource, in container order, whose name holds ".mp3" or ".ogg".
#include "Player/Music.h"
#include "Player/MusicLoader.h"

#include "Player/support/CaseName.h"
#include "Player/support/ToneEncoder.h"

#include "Core/container/PPCFormat.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using PlayerTest::Codec;

struct Named {
    std::string name;
    // The rows give their music different lengths, since the length is how the test tells which
    // one was loaded.
    double seconds; // < 0: not audio at all
    // Unused when `seconds` is not positive.
    Codec codec;
};

struct ChoiceCase {
    std::string name;
    std::vector<Named> resources;
    float expectedLength; // of the music chosen; 0: none
    friend void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }
};

// The content follows `codec` and `seconds` alone; the name is not looked at, so a music name can
// carry bytes that are no music.
Core::Ref<Core::Resource> makeResource(const Named& n)
{
    Core::Ref<Core::Resource> r(new Core::Resource);
    r->setName(n.name);
    if (n.seconds > 0) {
        PlayerTest::Tone tone;
        tone.codec = n.codec;
        tone.seconds = n.seconds;
        const std::vector<uint8_t> bytes = PlayerTest::encode(tone);
        r->setData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    } else {
        // Nine characters, without the terminator.
        r->setData("not audio", 9);
    }
    return r;
}

class MusicLoaderTest : public testing::TestWithParam<ChoiceCase> {
protected:
    void SetUp() override { musicInit(); }
    void TearDown() override { musicFree(); }
};

TEST_P(MusicLoaderTest, LastMusicNameWins)
{
    Core::Ref<Core::PPCFormat> container(new Core::PPCFormat);
    for (const Named& n : GetParam().resources)
        container->add(makeResource(n));
    // TearDown frees once more, so this relies on musicFree bearing a second call.
    musicFree(); // no music from an earlier case: without a load the length stays 0
    // Resources are visited in container order and each load replaces the one before, so the last
    // matching name stays.
    container->forEach(MusicLoader());
    EXPECT_NEAR(musicGetLength(), GetParam().expectedLength, 0.02f);
}

// The .efx, .wav and .png entries hold "not audio": trying to load one would throw and fail the
// case, so these rows also show that such names are passed over.
const ChoiceCase kChoices[] = {
    {"OggAfterMp3Wins", {{"a.mp3", 1.0, Codec::Mp3}, {"b.ogg", 2.0, Codec::Ogg}}, 2.0f},
    {"Mp3AfterOggWins", {{"b.ogg", 2.0, Codec::Ogg}, {"a.mp3", 1.0, Codec::Mp3}}, 1.0f},
    {"ExtensionInTheMiddleCounts", {{"a.ogg", 2.0, Codec::Ogg}, {"song.mp3.bak", 1.0, Codec::Mp3}}, 1.0f},
    {"OtherNamesAreIgnored",
     {{"a.ogg", 2.0, Codec::Ogg}, {"track.efx", -1, Codec::Ogg}, {"music.wav", -1, Codec::Ogg}}, 2.0f},
    {"NoMusicName", {{"track.efx", -1, Codec::Ogg}, {"image.png", -1, Codec::Ogg}}, 0.0f},
};

INSTANTIATE_TEST_SUITE_P(Names, MusicLoaderTest, testing::ValuesIn(kChoices), PlayerTest::caseName<ChoiceCase>);

// Runs without the fixture, so it starts and frees the module itself.
TEST(MusicLoader, CorruptMusicThrowsWithTheResourceName)
{
    musicInit();
    Core::Ref<Core::PPCFormat> container(new Core::PPCFormat);
    container->add(makeResource({"broken.ogg", -1, Codec::Ogg}));
    try {
        container->forEach(MusicLoader());
        // Does not return from the test, so musicFree below still runs.
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        // The name has to be in the message, as it tells which resource of the container is
        // broken.
        EXPECT_NE(std::string(e.what()).find("broken.ogg"), std::string::npos) << e.what();
    }
    musicFree();
}

} // namespace

// The generated shows' music drives the spectrum the way their tracks rely on: the kick
// band (band 1, about 86 Hz) jumps on every beat and falls between beats.
#include "Player/Music.h"

#include "show/Music.h"
#include "show/OggVorbisEncoder.h"

#include <gtest/gtest.h>

namespace {

TEST(ShowMusic, KickBandPulsesWithTheBeat)
{
    Show::MusicDesc desc;
    desc.seconds = 4.0;
    const std::vector<uint8_t> ogg = Show::encodeOggVorbis(Show::synthesiseMusic(desc), 2, desc.sampleRate);
    Core::Ref<Core::Resource> resource(new Core::Resource);
    resource->setName("music.ogg");
    resource->setData(ogg.data(), static_cast<uint32_t>(ogg.size()));

    musicInit();
    ASSERT_TRUE(musicLoad(resource));
    EXPECT_NEAR(musicGetLength(), 4.0f, 0.05f);
    musicPlay();
    const double beatSec = 60.0 / desc.beatsPerMinute;
    for (int beat = 1; beat < 6; ++beat) {
        ASSERT_TRUE(musicSeek(static_cast<float>(beat * beatSec + 0.03)));
        musicUpdateSpectrum();
        const float onBeat = musicGetSpectrum()[1];
        ASSERT_TRUE(musicSeek(static_cast<float>(beat * beatSec + 0.35)));
        musicUpdateSpectrum();
        const float between = musicGetSpectrum()[1];
        EXPECT_GT(onBeat, 4 * between) << "beat " << beat;
        EXPECT_GT(onBeat, 0.05f) << "beat " << beat;
    }
    musicFree();
}

} // namespace

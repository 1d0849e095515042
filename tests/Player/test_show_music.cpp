// The generated shows' music drives the spectrum the way their tracks rely on: the kick
// band (band 1, about 86 Hz) jumps on every beat and falls between beats, and the sections
// (intro, build-up, part A, part B with accents, finale) are heard where they are placed.
#include "Player/Music.h"
#include "Player/audio/SpectrumAnalyzer.h"

#include "show/Music.h"
#include "show/OggVorbisEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kKickBand = 1;
constexpr int kHatBand = 120;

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

// A short piece with every section, each a few bars long.
Show::MusicDesc sectionedMusic()
{
    Show::MusicDesc desc;
    desc.seconds = 12.0;
    desc.sections.buildUpSec = 2.0;
    desc.sections.partASec = 4.0;
    desc.sections.partBSec = 6.0;
    desc.sections.accentEverySec = 1.5;
    desc.sections.finaleSec = 9.0;
    return desc;
}

class SectionedMusic : public ::testing::Test {
protected:
    static void SetUpTestSuite() { samples_ = new std::vector<int16_t>(Show::synthesiseMusic(sectionedMusic())); }
    static void TearDownTestSuite() { delete samples_; }

    // The band's magnitude heard at that time, as the player's spectrum reads it.
    float band(int index, double timeSec)
    {
        const int64_t heard = std::llround(timeSec * 44100);
        analyzer_.analyse(samples_->data(), samples_->size() / 2, heard - Audio::SpectrumAnalyzer::kSize / 2, bands_);
        return bands_[index];
    }

    // The hi-hat's and crash's level: the mean of the bands about the show's hi-hat band, as
    // one band of noise varies much from one window to the next.
    float hat(double timeSec)
    {
        band(kHatBand, timeSec);
        float sum = 0;
        for (int b = kHatBand - 20; b <= kHatBand + 20; ++b)
            sum += bands_[b];
        return sum / 41;
    }

    float meanHatOnBeats(double fromSec, double toSec, double afterBeat)
    {
        float sum = 0;
        int count = 0;
        for (double beat = fromSec; beat < toSec - 1e-9; beat += 0.5, ++count)
            sum += hat(beat + afterBeat);
        return sum / count;
    }

    // The band's mean over the beats in [fromSec, toSec), each read `afterBeat` after it.
    float meanOnBeats(int index, double fromSec, double toSec, double afterBeat)
    {
        float sum = 0;
        int count = 0;
        for (double beat = fromSec; beat < toSec - 1e-9; beat += 0.5, ++count)
            sum += band(index, beat + afterBeat);
        return sum / count;
    }

    static std::vector<int16_t>* samples_;
    Audio::SpectrumAnalyzer analyzer_;
    float bands_[Audio::SpectrumAnalyzer::kBands];
};

std::vector<int16_t>* SectionedMusic::samples_ = nullptr;

TEST_F(SectionedMusic, KickIsSilentInTheIntroHalfTimeInTheBuildUpAndOnEveryBeatAfter)
{
    const float intro = meanOnBeats(kKickBand, 0.5, 2.0, 0.03);
    const float partA = meanOnBeats(kKickBand, 4.0, 5.5, 0.03);
    EXPECT_GT(partA, 0.05f);
    EXPECT_LT(intro, 0.1f * partA);
    // Half-time: struck on the bar's first and third beats, not on the second and fourth.
    EXPECT_GT(band(kKickBand, 2.03), 4 * band(kKickBand, 2.53));
    EXPECT_GT(band(kKickBand, 3.53), 0.05f) << "the kick is on every beat in the build-up's second half";
    EXPECT_GT(meanOnBeats(kKickBand, 6.0, 9.0, 0.03), 0.05f) << "part B";
}

TEST_F(SectionedMusic, HiHatEntersSoftlyAndPartBIsBusierWithACrashOnEveryAccent)
{
    const float firstIntroHalf = meanHatOnBeats(0.0, 1.0, 0.255);
    const float secondIntroHalf = meanHatOnBeats(1.0, 2.0, 0.255);
    const float partA = meanHatOnBeats(4.0, 5.5, 0.255);
    EXPECT_LT(firstIntroHalf, 0.1f * partA);
    EXPECT_GT(secondIntroHalf, 0.2f * partA);
    EXPECT_LT(secondIntroHalf, 0.7f * partA);
    // Between the off-beats part A is quiet; part B's sixteenths fill it.
    EXPECT_GT(meanHatOnBeats(6.5, 7.5, 0.127), 20 * meanHatOnBeats(4.0, 5.5, 0.127));
    // A crash opens part B and marks every accent after it and the finale; other beats have none.
    for (double accent : {6.0, 7.5, 9.0})
        EXPECT_GT(hat(accent + 0.19), 4 * hat(7.0 + 0.19)) << "accent at " << accent;
}

TEST_F(SectionedMusic, FinaleRingsWithoutDrumsAndFadesToSilence)
{
    // The last chord sounds a second into the finale (its root is in the kick band), with no
    // hi-hat left.
    EXPECT_GT(band(kKickBand, 10.0), 0.02f);
    EXPECT_LT(hat(10.0), 0.05f * meanHatOnBeats(4.0, 5.5, 0.255));
    int peak = 0;
    for (size_t i = static_cast<size_t>(11.75 * 44100) * 2; i < samples_->size(); ++i)
        peak = std::max(peak, std::abs(int((*samples_)[i])));
    EXPECT_LT(peak, 100) << "the music ends in silence";
}

TEST(ShowMusic, SameDescriptionSameSamples)
{
    EXPECT_EQ(Show::synthesiseMusic(sectionedMusic()), Show::synthesiseMusic(sectionedMusic()));
}

} // namespace

// The spectrum of known signals: a sine peaks in its band at its amplitude, silence and
// frames outside the music read as zero.
#include "Player/audio/SpectrumAnalyzer.h"
#include "Player/support/CaseName.h"
#include "Player/support/ToneEncoder.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cmath>

namespace {

using Audio::SpectrumAnalyzer;

struct ToneCase {
    const char* name;
    // Index of the band to peak, which must be below kBands. The test derives the tone's frequency
    // from it.
    int band;
    double amplitude;
};

// GoogleTest prints a failing case through this, so the report shows its name instead of raw
// bytes.
std::ostream& operator<<(std::ostream& out, const ToneCase& c) { return out << c.name; }

class SpectrumToneTest : public ::testing::TestWithParam<ToneCase> {};

TEST_P(SpectrumToneTest, PeaksInTheToneBandAtItsAmplitude)
{
    const ToneCase& c = GetParam();
    PlayerTest::Tone tone;
    // Band k is centred on k * 44100 / kSize, so the tone makes exactly c.band cycles per window
    // and its peak does not split between two neighbouring bands.
    tone.frequencyHz = c.band * 44100.0 / SpectrumAnalyzer::kSize;
    tone.seconds = 0.1;
    tone.amplitude = c.amplitude;
    const std::vector<int16_t> pcm = PlayerTest::synthesise(tone);

    SpectrumAnalyzer analyzer;
    float bands[SpectrumAnalyzer::kBands];
    // The samples are interleaved stereo, so half their number is the frame count.
    analyzer.analyse(pcm.data(), pcm.size() / 2, 1000, bands);

    const int peak = static_cast<int>(std::max_element(bands, bands + SpectrumAnalyzer::kBands) - bands);
    EXPECT_EQ(peak, c.band);
    EXPECT_NEAR(bands[peak], c.amplitude, 0.02);
    for (int k = 0; k < SpectrumAnalyzer::kBands; ++k) {
        // The window spreads a tone into its neighbours, so two bands on either side are exempt.
        // For amplitude 0.5 the others must stay below 0.0051.
        if (std::abs(k - c.band) > 2) {
            ASSERT_LT(bands[k], 0.01 * c.amplitude + 1e-4) << "band " << k;
        }
    }
}

const ToneCase kToneCases[] = {
    {"Low", 5, 0.5},
    {"Middle", 100, 0.9},
    {"High", 250, 0.25},
};

INSTANTIATE_TEST_SUITE_P(Tones, SpectrumToneTest, ::testing::ValuesIn(kToneCases),
                         PlayerTest::caseName<ToneCase>);

TEST(SpectrumAnalyzer, FramesOutsideTheMusicAreSilence)
{
    PlayerTest::Tone tone;
    tone.frequencyHz = 20 * 44100.0 / SpectrumAnalyzer::kSize;
    tone.seconds = 0.05;
    const std::vector<int16_t> pcm = PlayerTest::synthesise(tone);
    const uint64_t frames = pcm.size() / 2;

    SpectrumAnalyzer analyzer;
    float bands[SpectrumAnalyzer::kBands];
    // The starts are signed because a window may begin before the music; a start equal to frames
    // is the first one wholly past the end.
    for (int64_t first : std::vector<int64_t>{-10000, static_cast<int64_t>(frames), static_cast<int64_t>(frames) + 5000}) {
        // A non-zero fill makes a band that analyse leaves unwritten fail the check.
        std::fill(bands, bands + SpectrumAnalyzer::kBands, 7.0f);
        analyzer.analyse(pcm.data(), frames, first, bands);
        for (float magnitude : bands)
            ASSERT_EQ(magnitude, 0.0f) << "window from frame " << first;
    }
    // Half inside: the tone still shows, weaker.
    analyzer.analyse(pcm.data(), frames, -SpectrumAnalyzer::kSize / 2, bands);
    // Only the peak's place is checked, as the silent half of the window lowers its level.
    EXPECT_EQ(std::max_element(bands, bands + SpectrumAnalyzer::kBands) - bands, 20);
}

} // namespace

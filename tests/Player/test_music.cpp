// The music module through its public functions, playing on SDL's dummy driver (which
// consumes samples in real time): the clock, seeking, pause, stop, loops, length,
// replacing and refusing music, the spectrum and the tempo; an output silenced for good.
// On a busy machine the audio thread may run late and this one may be held up between two
// calls, so the checks wait for the clock to get somewhere, and bound how far it got by
// the wall-clock time that passed, never by a fixed sleep.
#include "Player/Music.h"
#include "Player/audio/AudioOutput.h"
#include "Player/audio/MusicDecoder.h"
#include "Player/audio/SpectrumAnalyzer.h"
#include "Player/audio/Stream.h"
#include "Player/support/CaseName.h"
#include "Player/support/ToneEncoder.h"

#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace PlayerTest;
using ::testing::HasSubstr;

namespace {

constexpr float kBufferSeconds = static_cast<float>(Audio::AudioOutput::kBufferFrames) / 44100.0f;
// The band of the test tone: 12 * 44100 / 512 Hz.
constexpr int kToneBand = 12;

void waitMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Wall-clock seconds since it was made: the most the music can have played meanwhile.
class Stopwatch {
public:
    float seconds() const { return std::chrono::duration<float>(std::chrono::steady_clock::now() - start_).count(); }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Whether the clock passes `seconds`; gives up only after a minute, which no machine takes.
bool playsPast(float seconds)
{
    const Stopwatch watch;
    while (musicGetPosition() <= seconds) {
        if (watch.seconds() > 60.0f)
            return false;
        waitMs(5);
    }
    return true;
}

Core::Ref<Core::Resource> resource(const std::string& name, const std::vector<uint8_t>& bytes)
{
    Core::Ref<Core::Resource> r(new Core::Resource);
    r->setName(name);
    r->setData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return r;
}

Core::Ref<Core::Resource> toneResource(Codec codec, double seconds, double amplitude = 0.5)
{
    Tone tone;
    tone.codec = codec;
    tone.seconds = seconds;
    tone.amplitude = amplitude;
    tone.frequencyHz = kToneBand * 44100.0 / 512.0;
    return resource(codec == Codec::Mp3 ? "music.mp3" : "music.ogg", encode(tone));
}

class MusicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        musicInit();
    }
    void TearDown() override
    {
        musicFree();
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "the audio device was left open";
    }
};

class MusicCodecTest : public MusicTest, public ::testing::WithParamInterface<Codec> {};

TEST_P(MusicCodecTest, PositionFollowsPlaybackAndLengthMatches)
{
    ASSERT_TRUE(musicLoad(toneResource(GetParam(), 2.0)));
    EXPECT_NEAR(musicGetLength(), 2.0f, 0.01f);
    waitMs(100);
    EXPECT_EQ(musicGetPosition(), 0.0f) << "moves before playing";

    const Stopwatch sincePlay;
    musicPlay();
    float last = 0.0f;
    for (int i = 0; i < 20; ++i) {
        waitMs(15);
        const float now = musicGetPosition();
        ASSERT_GE(now, last) << "the clock went back";
        last = now;
    }
    // At most a hand-over ahead of the samples consumed in real time.
    EXPECT_LE(last, sincePlay.seconds() + kBufferSeconds);
    EXPECT_TRUE(playsPast(0.15f));
}

TEST_P(MusicCodecTest, SpectrumOfAToneShowsItsBand)
{
    ASSERT_TRUE(musicLoad(toneResource(GetParam(), 2.0)));
    musicPlay();
    ASSERT_TRUE(musicSeek(0.5f));
    waitMs(50);
    musicUpdateSpectrum();

    const float* spectrum = musicGetSpectrum();
    EXPECT_EQ(std::max_element(spectrum, spectrum + kMusicSpectrumSize) - spectrum, kToneBand);
    EXPECT_NEAR(spectrum[kToneBand], 0.5f, 0.1f);
    for (int k = 256; k < kMusicSpectrumSize; ++k)
        ASSERT_EQ(spectrum[k], 0.0f) << "band " << k;
}

// Loading measures what each band reaches: exactly the most the per-frame spectrum reads
// with its window centred on the measured frames (every hop), so never more than it reads
// somewhere; for a steady tone, all but what the hop's rounding misses. Bands the spectrum
// never fills reach 0.
TEST_P(MusicCodecTest, LoadMeasuresWhatEachBandReaches)
{
    using Audio::SpectrumAnalyzer;
    const Core::Ref<Core::Resource> music = toneResource(GetParam(), 0.5);
    ASSERT_TRUE(musicLoad(music));

    const Audio::Pcm pcm = Audio::decodeMusic(music->getData(), music->getSize());
    SpectrumAnalyzer analyzer;
    float bands[SpectrumAnalyzer::kBands];
    std::vector<float> atHops(SpectrumAnalyzer::kBands), anywhere(SpectrumAnalyzer::kBands);
    for (uint64_t heard = 0; heard <= pcm.frames(); heard += 16) { // the per-frame spectrum at the frame heard
        analyzer.analyse(pcm.samples.data(), pcm.frames(), int64_t(heard) - SpectrumAnalyzer::kSize / 2, bands);
        for (int k = 0; k < SpectrumAnalyzer::kBands; ++k) {
            anywhere[k] = std::max(anywhere[k], bands[k]);
            if (heard % SpectrumAnalyzer::kPeakHop == 0)
                atHops[k] = std::max(atHops[k], bands[k]);
        }
    }
    for (int k = 0; k < SpectrumAnalyzer::kBands; ++k) {
        ASSERT_EQ(Core::spectrumReach(k), atHops[k]) << "band " << k;
        ASSERT_LE(Core::spectrumReach(k), anywhere[k]) << "band " << k;
    }
    EXPECT_NEAR(Core::spectrumReach(kToneBand), 0.5f, 0.1f);
    EXPECT_GE(Core::spectrumReach(kToneBand), 0.98f * anywhere[kToneBand]);
    for (int k = SpectrumAnalyzer::kBands; k < kMusicSpectrumSize; ++k)
        ASSERT_EQ(Core::spectrumReach(k), 0.0f) << "band " << k;
}

INSTANTIATE_TEST_SUITE_P(Codecs, MusicCodecTest, ::testing::Values(Codec::Mp3, Codec::Ogg),
                         [](const ::testing::TestParamInfo<Codec>& test) { return codecName(test.param); });

TEST_F(MusicTest, SeekLandsWithinOneBuffer)
{
    ASSERT_TRUE(musicLoad(toneResource(Codec::Ogg, 3.0)));
    musicPlay();
    waitMs(50);
    const Stopwatch sinceSeek;
    ASSERT_TRUE(musicSeek(2.0f));
    const float landed = musicGetPosition();
    EXPECT_GE(landed, 2.0f - 1e-4f);
    EXPECT_LE(landed, 2.0f + kBufferSeconds + sinceSeek.seconds());

    for (float bad : {-0.5f, 3.5f, std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::infinity()}) {
        EXPECT_FALSE(musicSeek(bad)) << bad;
        EXPECT_GE(musicGetPosition(), 2.0f - 1e-4f) << "a refused seek moved the music";
    }
    // The accepted seek is still the remembered place: toggling goes back to it.
    ASSERT_TRUE(playsPast(2.05f + kBufferSeconds));
    const Stopwatch sinceToggle;
    musicTogglePause();
    EXPECT_LE(musicGetPosition(), 2.0f + kBufferSeconds + sinceToggle.seconds());
}

TEST_F(MusicTest, TogglePauseHoldsTheClockAndResumes)
{
    ASSERT_TRUE(musicLoad(toneResource(Codec::Mp3, 2.0)));
    musicPlay();
    waitMs(150);
    musicTogglePause();
    const float paused = musicGetPosition();
    waitMs(150);
    EXPECT_NEAR(musicGetPosition(), paused, 1e-4f);

    const Stopwatch sinceResume;
    musicTogglePause();
    EXPECT_GE(musicGetPosition(), paused - 1e-4f);
    EXPECT_LE(musicGetPosition(), paused + kBufferSeconds + sinceResume.seconds());
    EXPECT_TRUE(playsPast(paused + 0.05f));
}

TEST_F(MusicTest, ToggleAfterASeekPlaysOnFromTheSeekTarget)
{
    ASSERT_TRUE(musicLoad(toneResource(Codec::Mp3, 2.0)));
    musicPlay();
    ASSERT_TRUE(musicSeek(1.0f));
    musicTogglePause(); // the seek is the remembered place: this resumes, not pauses
    EXPECT_TRUE(playsPast(1.05f));
}

TEST_F(MusicTest, PauseAtTheVeryStartCanBeResumed)
{
    ASSERT_TRUE(musicLoad(toneResource(Codec::Mp3, 2.0)));
    musicTogglePause(); // remembers frame 0
    musicTogglePause();
    EXPECT_TRUE(playsPast(0.05f));
}

TEST_F(MusicTest, StopHoldsTheClockAndPlayRestarts)
{
    ASSERT_TRUE(musicLoad(toneResource(Codec::Ogg, 2.0)));
    musicPlay();
    ASSERT_TRUE(playsPast(0.1f));
    musicStop();
    const float stopped = musicGetPosition();
    EXPECT_GT(stopped, 0.1f);
    waitMs(100);
    EXPECT_NEAR(musicGetPosition(), stopped, 1e-4f);

    const Stopwatch sincePlay;
    musicPlay();
    EXPECT_LT(musicGetPosition(), kBufferSeconds + sincePlay.seconds());
}

TEST_F(MusicTest, LoopRegionHoldsTheClockUntilCleared)
{
    ASSERT_TRUE(musicLoad(toneResource(Codec::Ogg, 2.0)));
    musicPlay();
    musicSetLoop(0.5f, 0.6f);
    for (int i = 0; i < 30; ++i) { // 0.3 s: three turns of the loop
        waitMs(10);
        const float now = musicGetPosition();
        ASSERT_GE(now, 0.5f - 1e-4f);
        ASSERT_LE(now, 0.6f + 1e-4f);
    }

    const Stopwatch sinceClear;
    musicClearLoop();
    EXPECT_LT(musicGetPosition(), kBufferSeconds + sinceClear.seconds());
    ASSERT_TRUE(musicSeek(0.55f));
    EXPECT_TRUE(playsPast(0.6f));
}

TEST_F(MusicTest, LoadReplacesTheMusicAndReleasesTheOldResource)
{
    const Core::Ref<Core::Resource> first = toneResource(Codec::Mp3, 2.0);
    ASSERT_TRUE(musicLoad(first));
    EXPECT_EQ(first->getRefCount(), 2);
    musicPlay();
    musicSetLoop(0.5f, 0.6f);

    ASSERT_TRUE(musicLoad(toneResource(Codec::Ogg, 1.0)));
    EXPECT_EQ(first->getRefCount(), 1);
    EXPECT_NEAR(musicGetLength(), 1.0f, 0.01f);
    EXPECT_EQ(musicGetPosition(), 0.0f);
    waitMs(100);
    EXPECT_EQ(musicGetPosition(), 0.0f) << "the new music plays before musicPlay";
}

TEST_F(MusicTest, BadMusicThrowsAndKeepsThePreviousMusic)
{
    ASSERT_TRUE(musicLoad(toneResource(Codec::Ogg, 2.0)));
    musicPlay();
    ASSERT_TRUE(musicSeek(1.0f));

    const Core::Ref<Core::Resource> bad = resource("broken.ogg", {'O', 'g', 'g', 'S', 1, 2, 3});
    try {
        musicLoad(bad);
        FAIL() << "loaded broken music";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("music \"broken.ogg\": Ogg Vorbis data is damaged at its start"));
    }
    EXPECT_EQ(bad->getRefCount(), 1);
    EXPECT_THROW(musicLoad(resource("empty.mp3", {})), std::runtime_error);
    EXPECT_THROW(musicLoad(nullptr), std::runtime_error);

    EXPECT_NEAR(musicGetLength(), 2.0f, 0.01f);
    EXPECT_GE(musicGetPosition(), 1.0f - 1e-4f);
}

// The reach is the music's loaded last: a quieter music lowers it, music that does not
// decode leaves it, and freeing the music leaves the bands unmeasured, at the bound.
TEST_F(MusicTest, TheReachIsTheMusicLoadedLast)
{
    EXPECT_EQ(Core::spectrumReach(kToneBand), Core::spectrumBound) << "before any music";
    ASSERT_TRUE(musicLoad(toneResource(Codec::Ogg, 0.5, 0.8)));
    EXPECT_NEAR(Core::spectrumReach(kToneBand), 0.8f, 0.1f);
    ASSERT_TRUE(musicLoad(toneResource(Codec::Mp3, 0.5, 0.05)));
    const float quiet = Core::spectrumReach(kToneBand);
    EXPECT_NEAR(quiet, 0.05f, 0.01f);

    EXPECT_THROW(musicLoad(resource("broken.ogg", {'O', 'g', 'g', 'S', 1, 2, 3})), std::runtime_error);
    EXPECT_EQ(Core::spectrumReach(kToneBand), quiet);
    musicFree();
    EXPECT_EQ(Core::spectrumReach(kToneBand), Core::spectrumBound);
}

TEST_F(MusicTest, WithoutMusicEverythingIsHarmless)
{
    musicPlay();
    EXPECT_FALSE(musicSeek(0.0f));
    musicTogglePause();
    musicStop();
    musicSetLoop(0.0f, 1.0f);
    musicClearLoop();
    musicUpdateSpectrum();
    EXPECT_EQ(musicGetPosition(), 0.0f);
    EXPECT_EQ(musicGetLength(), 0.0f);
    const float* spectrum = musicGetSpectrum();
    EXPECT_TRUE(std::all_of(spectrum, spectrum + kMusicSpectrumSize, [](float v) { return v == 0.0f; }));
}

TEST_F(MusicTest, InitAndFreePairUpAndFreeKeepsTheResource)
{
    musicInit(); // a second init keeps the open device
    const Core::Ref<Core::Resource> music = toneResource(Codec::Mp3, 1.0);
    ASSERT_TRUE(musicLoad(music));
    musicPlay();
    musicFree();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_EQ(music->getRefCount(), 2) << "the music resource is kept until the next load";
    EXPECT_EQ(musicGetPosition(), 0.0f);
    EXPECT_EQ(musicGetLength(), 0.0f);
    musicFree(); // harmless twice

    musicInit(); // the module starts again
    ASSERT_TRUE(musicLoad(toneResource(Codec::Ogg, 1.0)));
    EXPECT_EQ(music->getRefCount(), 1);
    musicPlay();
    EXPECT_TRUE(playsPast(0.05f));
}

TEST_F(MusicTest, SpectrumOutlivesTheMusic)
{
    ASSERT_TRUE(musicLoad(toneResource(Codec::Mp3, 2.0)));
    musicPlay();
    ASSERT_TRUE(musicSeek(0.5f));
    musicUpdateSpectrum();
    float* before = musicGetSpectrum();
    const float peak = before[kToneBand];
    ASSERT_GT(peak, 0.1f);

    musicStop();
    musicUpdateSpectrum(); // nothing plays: the values stay
    EXPECT_EQ(before[kToneBand], peak);
    musicFree();
    musicUpdateSpectrum();
    EXPECT_EQ(musicGetSpectrum(), before);
    EXPECT_EQ(before[kToneBand], peak);
}

TEST_F(MusicTest, FallsBackToTheDummyDriver)
{
    musicFree();
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    musicInit();
    ASSERT_TRUE(musicLoad(toneResource(Codec::Mp3, 2.0)));
    musicPlay();
    EXPECT_TRUE(playsPast(0.05f));
}

// Once silenced, an output hands the device silence from its next buffer on, however much
// music is left; for good and for every output in the process, so it is tried in a process
// of its own. The output has no device: its buffers are rendered here as the audio thread
// would render them.
TEST(AudioOutputSilence, TakesTheNextBufferAndStays)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr size_t kFrames = 256;
    const auto heard = [](Audio::AudioOutput& output) {
        std::vector<int16_t> buffer(kFrames * Audio::kOutputChannels, 0);
        output.render(buffer.data(), kFrames);
        return std::any_of(buffer.begin(), buffer.end(), [](int16_t v) { return v != 0; });
    };
    EXPECT_EXIT(
        {
            Audio::Pcm pcm;
            pcm.samples.assign(Audio::kOutputRate * Audio::kOutputChannels, 1000); // a second of sound
            Audio::Stream stream(std::move(pcm));
            stream.play(true);
            Audio::AudioOutput output;
            output.attach(&stream);
            const bool before = heard(output);
            Audio::AudioOutput::silenceAll();
            const bool after = heard(output) || heard(output);
            std::_Exit(before && !after ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

struct TempoCase {
    const char* name;
    int bpm;
    float beatsPerSecond, beat, half, quarter, eighth, sixteenth, thirtySecond;
};

std::ostream& operator<<(std::ostream& out, const TempoCase& c) { return out << c.name; }

class MusicTempoTest : public ::testing::TestWithParam<TempoCase> {};

TEST_P(MusicTempoTest, BeatLengthsFollowTheTempo)
{
    const TempoCase& c = GetParam();
    musicSetBPM(c.bpm);
    EXPECT_EQ(musicGetBPM(), c.bpm);
    EXPECT_FLOAT_EQ(musicGetBeatsPerSecond(), c.beatsPerSecond);
    EXPECT_FLOAT_EQ(musicGetBeatLength(), c.beat);
    EXPECT_FLOAT_EQ(musicGetHalfBeatLength(), c.half);
    EXPECT_FLOAT_EQ(musicGetQuarterBeatLength(), c.quarter);
    EXPECT_FLOAT_EQ(musicGetEighthBeatLength(), c.eighth);
    EXPECT_FLOAT_EQ(musicGetSixteenthBeatLength(), c.sixteenth);
    EXPECT_FLOAT_EQ(musicGetThirtySecondBeatLength(), c.thirtySecond);
}

const TempoCase kTempoCases[] = {
    {"Bpm60", 60, 1.0f, 1.0f, 0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f},
    {"Bpm120", 120, 2.0f, 0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f, 0.015625f},
    {"Bpm90", 90, 1.5f, 2.0f / 3.0f, 1.0f / 3.0f, 1.0f / 6.0f, 1.0f / 12.0f, 1.0f / 24.0f, 1.0f / 48.0f},
};

INSTANTIATE_TEST_SUITE_P(Tempos, MusicTempoTest, ::testing::ValuesIn(kTempoCases),
                         PlayerTest::caseName<TempoCase>);

TEST(MusicTempo, StartsAt60AndIgnoresTemposBelowOne)
{
    EXPECT_EQ(musicGetBPM(), 60);
    musicSetBPM(0);
    musicSetBPM(-120);
    EXPECT_EQ(musicGetBPM(), 60);
    EXPECT_FLOAT_EQ(musicGetBeatLength(), 1.0f);
}

} // namespace

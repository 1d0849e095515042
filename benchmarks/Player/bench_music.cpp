// The music's per-frame work (the spectrum), the audio thread's work per device buffer,
// and the one-off work at load: decoding ten seconds of MP3 and Ogg Vorbis, and measuring
// what each spectrum band reaches over a whole music.
#include "Player/audio/AudioOutput.h"
#include "Player/audio/MusicDecoder.h"
#include "Player/audio/SpectrumAnalyzer.h"
#include "Player/audio/Stream.h"
#include "Player/support/ToneEncoder.h"

#include <benchmark/benchmark.h>

namespace {

Audio::Pcm tenSecondTone()
{
    PlayerTest::Tone tone;
    tone.seconds = 10.0;
    Audio::Pcm pcm;
    pcm.samples = PlayerTest::synthesise(tone);
    return pcm;
}

void BM_SpectrumPerFrame(benchmark::State& state)
{
    const Audio::Pcm pcm = tenSecondTone();
    Audio::SpectrumAnalyzer analyzer;
    float bands[Audio::SpectrumAnalyzer::kBands];
    int64_t frame = 0;
    for (auto _ : state) {
        analyzer.analyse(pcm.samples.data(), pcm.frames(), frame, bands);
        benchmark::DoNotOptimize(bands);
        frame = (frame + 735) % static_cast<int64_t>(pcm.frames()); // one 60 Hz frame on
    }
}
BENCHMARK(BM_SpectrumPerFrame);

void BM_RenderDeviceBuffer(benchmark::State& state)
{
    Audio::Stream stream(tenSecondTone());
    stream.setLoop(0, stream.length()); // never runs dry
    stream.play(true);
    int16_t out[2 * Audio::AudioOutput::kBufferFrames];
    for (auto _ : state) {
        stream.render(out, Audio::AudioOutput::kBufferFrames, Audio::Stream::Clock::now());
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_RenderDeviceBuffer);

void BM_DecodeTenSeconds(benchmark::State& state)
{
    PlayerTest::Tone tone;
    tone.codec = state.range(0) == 0 ? PlayerTest::Codec::Mp3 : PlayerTest::Codec::Ogg;
    tone.seconds = 10.0;
    const std::vector<uint8_t> bytes = PlayerTest::encode(tone);
    state.SetLabel(PlayerTest::codecName(tone.codec));
    for (auto _ : state)
        benchmark::DoNotOptimize(Audio::decodeMusic(bytes.data(), bytes.size()));
}
BENCHMARK(BM_DecodeTenSeconds)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The one-off measure of what each spectrum band reaches, at load, over a whole music of
// the argument's seconds: the sample show's 76 and the longest music the player takes.
void BM_MeasurePeaks(benchmark::State& state)
{
    PlayerTest::Tone tone;
    tone.seconds = double(state.range(0));
    Audio::Pcm pcm;
    pcm.samples = PlayerTest::synthesise(tone);
    Audio::SpectrumAnalyzer analyzer;
    float peaks[Audio::SpectrumAnalyzer::kBands];
    for (auto _ : state) {
        analyzer.peaks(pcm.samples.data(), pcm.frames(), peaks);
        benchmark::DoNotOptimize(peaks);
    }
}
BENCHMARK(BM_MeasurePeaks)->Arg(76)->Arg(int(Audio::kMaxMusicSeconds))->Unit(benchmark::kMillisecond);

} // namespace

// Feeds arbitrary bytes to the MP3 and Ogg Vorbis decoders, then plays and analyses what
// decodes. Bad data may only end in std::runtime_error.
#include "Player/audio/MusicDecoder.h"
#include "Player/audio/SpectrumAnalyzer.h"
#include "Player/audio/Stream.h"
#include "ToneEncoder.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr double kMaxSeconds = 20.0; // keeps each run short

void writeSeeds(const std::string& folder)
{
    using PlayerTest::Codec;
    const struct {
        const char* name;
        PlayerTest::Tone tone;
    } seeds[] = {
        {"tone_stereo.mp3", {Codec::Mp3, 1000.0, 0.2, 44100, 2}},
        {"tone_mono_22050.mp3", {Codec::Mp3, 440.0, 0.2, 22050, 1}},
        {"tone_stereo.ogg", {Codec::Ogg, 1000.0, 0.2, 44100, 2}},
        {"tone_mono_48000.ogg", {Codec::Ogg, 440.0, 0.2, 48000, 1}},
        {"tone_3ch.ogg", {Codec::Ogg, 700.0, 0.1, 44100, 3}},
    };
    for (const auto& seed : seeds) {
        const std::vector<uint8_t> bytes = PlayerTest::encode(seed.tone);
        std::ofstream out(folder + "/" + seed.name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* folder = std::getenv("FUZZ_WRITE_SEEDS"))
        writeSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        Audio::Stream stream(Audio::decodeMusic(data, size, kMaxSeconds));
        stream.setLoop(stream.length() / 3, stream.length() / 2);
        stream.play(true);
        int16_t out[2 * 1024];
        for (int i = 0; i < 4; ++i)
            stream.render(out, 1024, Audio::Stream::Clock::now());
        static Audio::SpectrumAnalyzer analyzer;
        float bands[Audio::SpectrumAnalyzer::kBands];
        analyzer.analyse(stream.samples(), stream.length(), static_cast<int64_t>(stream.length()) - 300, bands);
    } catch (const std::runtime_error&) {
    }
    return 0;
}

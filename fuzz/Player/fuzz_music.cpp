// Feeds arbitrary bytes to the MP3 and Ogg Vorbis decoders, then plays and analyses what
// decodes. Bad data may only end in std::runtime_error.
#include "FuzzBudget.h"
#include "FuzzSeeds.h"
#include "Player/audio/MusicDecoder.h"
#include "Player/audio/SpectrumAnalyzer.h"
#include "Player/audio/Stream.h"
#include "Player/support/MusicDamage.h"
#include "Player/support/ToneEncoder.h"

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
    const auto save = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        FuzzSeeds::writeSeed(folder, name, std::string(bytes.begin(), bytes.end()));
    };
    for (const auto& seed : seeds)
        save(seed.name, PlayerTest::encode(seed.tone));

    // Chains that end inside their headers: where a seekable open once leaked.
    const auto headers = [](double frequencyHz, size_t pages) {
        return PlayerTest::oggPageRange(PlayerTest::encode({Codec::Ogg, frequencyHz, 0.1, 44100, 2}), 0, pages);
    };
    const auto join = [](std::vector<uint8_t> first, const std::vector<uint8_t>& second) {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    };
    save("chain_headers_then_first_page.ogg", join(headers(1000, 2), headers(500, 1)));
    save("chain_two_header_only_links.ogg", join(join(headers(1000, 2), headers(500, 2)), headers(250, 1)));
    save("chain_ended_in_headers.ogg", PlayerTest::endFlagged(join(headers(1000, 2), headers(500, 1))));
    // Size fields at their largest: an ID3v2 tag of 2^28 - 1 bytes before a real file, and
    // an Ogg page of 255 segments of 255 bytes each.
    save("id3_largest_tag.mp3", PlayerTest::withId3v2(PlayerTest::encode(seeds[0].tone), (1u << 28) - 1, "TIT2"));
    std::vector<uint8_t> page = PlayerTest::oggPageRange(PlayerTest::encode(seeds[2].tone), 0, 1);
    page.resize(27);
    page[26] = 255;
    page.resize(27 + 255 + 255 * 255, 255);
    save("ogg_largest_page.ogg", page);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzBudget::apply();
    FuzzSeeds::writeIfAsked(writeSeeds);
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

// Decoding MP3 and Ogg Vorbis from memory into 44100 Hz stereo: length, tone and format
// conversion survive; empty, foreign, cut and damaged data give a clear error.
#include "Player/audio/MusicDecoder.h"
#include "Core/budget/FrameBudget.h"
#include "Core/budget/MemoryBudget.h"
#include "Player/support/CaseName.h"
#include "Player/support/MusicDamage.h"
#include "Player/support/ToneEncoder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

using namespace PlayerTest;
using ::testing::HasSubstr;

namespace {

// The tone both sets up the encoder and gives the expected values: length, frequency and amplitude
// are checked against the same fields the bytes were made from.
struct DecodeCase {
    const char* name;
    Tone tone;
};

// GoogleTest uses this to print the parameter of a failing case, which then shows by its name.
std::ostream& operator<<(std::ostream& out, const DecodeCase& c) { return out << c.name; }

// Frequency from the zero crossings of the left channel, away from the edges.
double measuredFrequency(const Audio::Pcm& pcm)
{
    // A tenth is left out at each end, where silence or a codec's fade would spoil the count. For
    // 44100 frames this keeps 4410 up to 39690, which is 0.8 seconds.
    const uint64_t first = pcm.frames() / 10, last = pcm.frames() - pcm.frames() / 10;
    int crossings = 0;
    // Starts one past `first` because each step compares a frame with the one before it. Samples
    // are interleaved, so index 2 * i is the left sample of frame i.
    for (uint64_t i = first + 1; i < last; ++i)
        if ((pcm.samples[2 * (i - 1)] < 0) != (pcm.samples[2 * i] < 0))
            ++crossings;
    // A tone crosses zero twice per cycle, hence the halving: about 1600 crossings in 0.8 seconds
    // give 1000 Hz.
    return crossings / 2.0 / (static_cast<double>(last - first) / Audio::kOutputRate);
}

// Root mean square over both channels together. A sine of peak A gives A / sqrt(2), which is what
// the test compares it with.
double rms(const Audio::Pcm& pcm)
{
    double sum = 0.0;
    // Squares are summed as double: two full-scale squares added up would already overflow a
    // 32-bit int.
    for (int16_t s : pcm.samples)
        sum += static_cast<double>(s) * s;
    return std::sqrt(sum / static_cast<double>(pcm.samples.size()));
}

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

// Checks by measurement rather than sample by sample, since lossy coding and resampling change the
// single samples but must keep length, pitch and loudness.
TEST_P(DecodeTest, GivesTheToneAsStereoAtTheOutputRate)
{
    const Tone& tone = GetParam().tone;
    const std::vector<uint8_t> bytes = encode(tone);
    const Audio::Pcm pcm = Audio::decodeMusic(bytes.data(), bytes.size());

    // The count is in output frames, whatever rate the tone was encoded at: 0.7 seconds at 48000
    // Hz should become about 30870 frames. The tolerance is 882 frames, 0.02 seconds.
    EXPECT_NEAR(static_cast<double>(pcm.frames()), tone.seconds * Audio::kOutputRate, 0.02 * Audio::kOutputRate);
    EXPECT_NEAR(measuredFrequency(pcm), tone.frequencyHz, tone.frequencyHz * 0.02);
    // For an amplitude of 0.5 this expects about 11585, give or take 2458, so a channel left
    // silent or a mix at the wrong level shows up.
    EXPECT_NEAR(rms(pcm), tone.amplitude * 32767.0 / std::sqrt(2.0), 0.15 * tone.amplitude * 32767.0);
    // The step of 997 frames is no whole number of tone periods, so the checks fall on different
    // points of the wave. The tolerance of 600 leaves room for lossy coding of the two sides.
    for (uint64_t i = 0; i < pcm.frames(); i += 997) // same tone on both sides
        ASSERT_NEAR(pcm.samples[2 * i], pcm.samples[2 * i + 1], 600) << "frame " << i;
}

// Beside the plain 44100 Hz stereo cases, the rows make the decoder resample up and down, spread
// mono to two sides and bring six channels down to two. The amplitude is left at the default of
// Tone.
const DecodeCase kDecodeCases[] = {
    {"Mp3Stereo44100", {Codec::Mp3, 1000.0, 1.0, 44100, 2}},
    {"Mp3Mono22050", {Codec::Mp3, 500.0, 1.0, 22050, 1}},
    {"Mp3Stereo48000", {Codec::Mp3, 440.0, 0.7, 48000, 2}},
    {"OggStereo44100", {Codec::Ogg, 1000.0, 1.0, 44100, 2}},
    {"OggMono48000", {Codec::Ogg, 440.0, 0.8, 48000, 1}},
    {"OggSixChannels", {Codec::Ogg, 700.0, 0.5, 44100, 6}},
};

INSTANTIATE_TEST_SUITE_P(Formats, DecodeTest, ::testing::ValuesIn(kDecodeCases),
                         PlayerTest::caseName<DecodeCase>);

TEST(DecodeMp3, KeepsTheExactLengthAndIgnoresATrailingTag)
{
    // 44100 is not a multiple of the 1152 samples in an MPEG-1 Layer III frame, so the exact count
    // below holds only if the encoder's padding is trimmed.
    std::vector<uint8_t> bytes = encode({Codec::Mp3, 1000.0, 1.0, 44100, 2});
    std::string tag = "TAG";
    // An ID3v1 tag is exactly 128 bytes at the end of the file, starting with "TAG"; the filler
    // brings it to that size.
    tag.resize(128, 'x');
    bytes.insert(bytes.end(), tag.begin(), tag.end());
    EXPECT_EQ(Audio::decodeMusic(bytes.data(), bytes.size()).frames(), 44100u);
}

// `first` is taken by value, so the caller's bytes stay as they were while the copy grows.
std::vector<uint8_t> joined(std::vector<uint8_t> first, const std::vector<uint8_t>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST(DecodeOgg, PlaysChainedStreamsOneAfterTheOther)
{
    // Half a second is 22050 frames and a quarter is 11025, together 33075. Decoding only the
    // first link, or losing frames at the join, misses that sum.
    const std::vector<uint8_t> bytes =
        joined(encode({Codec::Ogg, 1000.0, 0.5, 44100, 2}), encode({Codec::Ogg, 500.0, 0.25, 44100, 2}));
    EXPECT_EQ(Audio::decodeMusic(bytes.data(), bytes.size()).frames(), 33075u);
}

// Bad input: slices and patches of one valid file of each kind, and foreign bytes.
struct BadCase {
    const char* name;
    // A plain function pointer, which the captureless lambdas of the table convert to. The input
    // is encoded when its test runs, not while the table is set up.
    std::vector<uint8_t> (*make)();
    // Only a part of the expected message, so a row may stop before details that vary.
    const char* error;
};

std::ostream& operator<<(std::ostream& out, const BadCase& c) { return out << c.name; }

// Encoded anew at each call. Some rows call it once for the bytes and again for their size, so
// they rely on the encoder giving the same result each time.
std::vector<uint8_t> mp3File() { return encode({Codec::Mp3, 1000.0, 1.0, 44100, 2}); }
std::vector<uint8_t> oggFile() { return encode({Codec::Ogg, 1000.0, 1.0, 44100, 2}); }
std::vector<uint8_t> longOggFile() { return encode({Codec::Ogg, 1000.0, 8.0, 44100, 2}); } // pages of sound
// The length comes from strlen: the bytes end before the first zero in the text, and the
// terminator is not included.
std::vector<uint8_t> bytesOf(const char* text) { return std::vector<uint8_t>(text, text + std::strlen(text)); }
std::vector<uint8_t> cut(std::vector<uint8_t> bytes, size_t keep)
{
    // Without the minimum, a `keep` past the end would make resize append zeros instead of leaving
    // the bytes alone.
    bytes.resize(std::min(keep, bytes.size()));
    return bytes;
}
// Cut just before the first page that starts past the middle: every page kept is whole.
std::vector<uint8_t> cutAtPageBoundary(std::vector<uint8_t> bytes)
{
    // Every Ogg page starts with these four bytes. If none is found past the middle, search
    // returns the end and nothing is erased.
    const uint8_t marker[] = {'O', 'g', 'g', 'S'};
    auto page = std::search(bytes.begin() + bytes.size() / 2, bytes.end(), marker, marker + 4);
    bytes.erase(page, bytes.end());
    return bytes;
}
// Pages [first, last) of a short tone's stream; a serial of its own per frequency.
std::vector<uint8_t> oggPagesOf(double frequencyHz, size_t first, size_t last)
{
    return oggPageRange(encode({Codec::Ogg, frequencyHz, 0.2, 44100, 2}), first, last);
}
// The identification header is alone on the first page; comment and setup share the second.
std::vector<uint8_t> oggHeaderPages(double frequencyHz) { return oggPagesOf(frequencyHz, 0, 2); }
std::vector<uint8_t> oggFirstPage(double frequencyHz) { return oggPagesOf(frequencyHz, 0, 1); }
std::vector<uint8_t> flipped(std::vector<uint8_t> bytes, size_t at)
{
    // Inverting all bits changes the byte whatever its value was, so a checksum over it no longer
    // matches. `at` must lie inside the data.
    bytes[at] ^= 0xFF;
    return bytes;
}
// `count` bytes from `at` replaced with text, more than the MP3 decoder searches for its
// next frame.
std::vector<uint8_t> overwritten(std::vector<uint8_t> bytes, size_t at, size_t count)
{
    // fill_n checks no bounds: `at` + `count` must not go past the end of the file.
    std::fill_n(bytes.begin() + std::ptrdiff_t(at), count, uint8_t('x'));
    return bytes;
}
// A whole Ogg page that starts a stream with `packet`, as another codec's stream starts.
std::vector<uint8_t> oggFirstPageHolding(const std::string& packet)
{
    ogg_stream_state stream;
    ogg_stream_init(&stream, 7);
    // ogg_packet wants a pointer to writable bytes, which the const string cannot give, hence the
    // copy.
    std::vector<uint8_t> data(packet.begin(), packet.end());
    // The 1 marks the beginning of the stream; the zeros after it are the end flag, the granule
    // position and the packet number.
    ogg_packet first{data.data(), long(data.size()), 1, 0, 0, 0};
    ogg_stream_packetin(&stream, &first);
    ogg_page page;
    std::vector<uint8_t> bytes;
    // Flushing forces out a page however little it holds, and libogg writes its checksum, so the
    // page itself is valid and only the packet inside is foreign.
    if (ogg_stream_flush(&stream, &page)) {
        // The page points into memory owned by the stream, so header and body are copied before
        // the stream is cleared.
        bytes.assign(page.header, page.header + page.header_len);
        bytes.insert(bytes.end(), page.body, page.body + page.body_len);
    }
    ogg_stream_clear(&stream);
    return bytes;
}

// The messages many inputs share.
const char kNoDecoderTakesIt[] = "not Ogg Vorbis or MP3 data (the decoders found no valid stream)";
const char kOggCutShort[] = "Ogg Vorbis data is cut short (its last page does not end the stream)";
const char kOggStartDamaged[] = "Ogg Vorbis data is damaged at its start (the first page is cut or fails its checksum)";
// Stops inside the parenthesis because the rest of the message depends on where the file was cut.
const char kMp3CutShort[] = "MP3 data is cut short (its last frame lacks its end: ";

const BadCase kBadCases[] = {
    {"Empty", [] { return std::vector<uint8_t>(); }, "empty music data"},
    {"OneByte", [] { return std::vector<uint8_t>{0xFF}; }, kNoDecoderTakesIt},
    {"Text", [] { return bytesOf(std::string(2000, 'a').c_str()); }, kNoDecoderTakesIt},
    {"PngSignature", [] { return bytesOf("\x89PNG\r\n\x1a\n\0\0\0\rIHDR"); }, kNoDecoderTakesIt},
    {"ZeroBytes", [] { return std::vector<uint8_t>(4096, 0); }, kNoDecoderTakesIt},
    {"OggMarkerOnly", [] { return bytesOf("OggS"); }, kOggStartDamaged},
    {"Mp3CutInFirstFrame", [] { return cut(mp3File(), 10); }, kNoDecoderTakesIt},
    {"Mp3CutMidway", [] { return cut(mp3File(), mp3File().size() / 2); }, kMp3CutShort},
    {"Mp3LastByteMissing", [] { return cut(mp3File(), mp3File().size() - 1); }, kMp3CutShort},
    {"OggCutInHeaders", [] { return cut(oggFile(), 100); }, kOggCutShort},
    {"OggCutMidway", [] { return cut(oggFile(), oggFile().size() / 2); }, kOggCutShort},
    {"OggCutAtPageBoundary", [] { return cutAtPageBoundary(oggFile()); },
     kOggCutShort},
    {"OggLastByteMissing", [] { return cut(oggFile(), oggFile().size() - 1); }, kOggCutShort},
    {"OggChainedRatesDiffer",
     [] { return joined(encode({Codec::Ogg, 1000.0, 0.3, 44100, 2}), encode({Codec::Ogg, 500.0, 0.3, 22050, 2})); },
     "Ogg Vorbis: the format changes midway (2 channels at 44100 Hz, then 2 channels at 22050 Hz)"},
    {"Mp3RatesDiffer",
     [] { return joined(encode({Codec::Mp3, 1000.0, 0.3, 44100, 2}), encode({Codec::Mp3, 500.0, 0.3, 32000, 2})); },
     "MP3: the format changes midway"},
    // A tag claiming 256 MB before a real file: the frames lie inside the claimed tag.
    {"Mp3TagLongerThanTheFile", [] { return withId3v2(mp3File(), (256u << 20) - 1, "TIT2"); },
     kNoDecoderTakesIt},
    // Chains that end inside their headers, and a chain whose second link lost its setup.
    {"OggHeadersThenAnotherStreamsFirstPage", [] { return joined(oggHeaderPages(1000), oggFirstPage(500)); },
     kOggCutShort},
    {"OggTwoHeaderOnlyStreamsThenAThirdsFirstPage",
     [] { return joined(joined(oggHeaderPages(1000), oggHeaderPages(500)), oggFirstPage(250)); },
     kOggCutShort},
    {"OggHeadersThenAnotherStreamsFirstPageEnded",
     [] { return endFlagged(joined(oggHeaderPages(1000), oggFirstPage(500))); },
     "Ogg Vorbis data is damaged before its first sound (not Vorbis data)"},
    {"OggTwoHeaderOnlyStreamsThenAThirdsFirstPageEnded",
     [] { return endFlagged(joined(joined(oggHeaderPages(1000), oggHeaderPages(500)), oggFirstPage(250))); },
     "Ogg Vorbis data is damaged before its first sound (not Vorbis data)"},
    {"OggCutInIdentificationHeader", [] { return cut(oggFile(), 27 + 1 + 20); },
     kOggStartDamaged},
    {"OggCutInCommentHeader", [] { return cut(oggFile(), oggFirstPage(1000).size() + 40); },
     kOggCutShort},
    {"OggCutInSetupHeader", [] { return cut(oggFile(), oggHeaderPages(1000).size() - 30); },
     kOggCutShort},
    {"OggSecondLinkWithoutSetup",
     [] { return joined(oggFile(), joined(oggFirstPage(500), oggPagesOf(500, 2, 1000))); },
     "Ogg Vorbis data is damaged after 1.00 seconds (bad or truncated header)"},
    {"OggHeaderDamaged", [] { return flipped(oggFile(), 40); }, kOggStartDamaged},
    // A short tone's setup header fills most of its file.
    {"OggSetupHeaderDamaged", [] { return flipped(oggFile(), oggFile().size() / 2); },
     "Ogg Vorbis data is damaged in its headers (bad or truncated header)"},
    {"OggLastPageDamaged", [] { return flipped(oggFile(), oggFile().size() - 1); },
     "Ogg Vorbis data is damaged at its end (the last page fails its checksum)"},
    {"OggAudioPageDamaged", [] { return flipped(longOggFile(), oggPageRange(longOggFile(), 0, 4).size() - 1); },
     "Ogg Vorbis data is damaged after 1.59 seconds (a page is missing or fails its checksum)"},
    {"OggOfAnotherCodec", [] { return oggFirstPageHolding("OpusHead\x01\x02"); },
     "Ogg data without Vorbis sound (its first page does not start a Vorbis stream)"},
    {"Mp3AudioOverwritten", [] { return overwritten(mp3File(), mp3File().size() / 2, 4096); },
     "MP3 data is damaged after 0.50 seconds (Failed to find valid MPEG data within limit on resync)"},
};

TEST(DecodeMp3, SkipsALeadingTagAndKeepsTheExactLength)
{
    // The explicit length of 15 keeps the zeros inside the literal. They make one ID3v2 text
    // frame: 4 bytes of name, 4 of size, 2 of flags, then 5 of content, which are the encoding
    // byte and "Tone".
    std::string frame("TIT2\0\0\0\x05\0\0\x03Tone", 15);
    frame.resize(200, '\0'); // padding after the frame
    // The size is read after the resize, so the tag covers its padding: 200 bytes, not 15.
    const std::vector<uint8_t> bytes = withId3v2(mp3File(), uint32_t(frame.size()), frame);
    EXPECT_EQ(Audio::decodeMusic(bytes.data(), bytes.size()).frames(), 44100u);
}

class BadMusicTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadMusicTest, ThrowsAClearError)
{
    const std::vector<uint8_t> bytes = GetParam().make();
    try {
        Audio::decodeMusic(bytes.data(), bytes.size());
        // Reached only if decoding returns normally. An exception of another type is not caught
        // here, and GoogleTest reports it as a failure.
        FAIL() << "decoded without error";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr(GetParam().error));
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, BadMusicTest, ::testing::ValuesIn(kBadCases),
                         PlayerTest::caseName<BadCase>);

TEST(DecodeLimits, RefusesMusicLongerThanTheLimit)
{
    for (Codec codec : {Codec::Mp3, Codec::Ogg}) {
        const std::vector<uint8_t> bytes = encode({codec, 1000.0, 1.0, 44100, 2});
        // The inner try checks the message and rethrows, so that EXPECT_THROW still sees the
        // exception; swallowing it would count as nothing thrown.
        EXPECT_THROW(
            {
                try {
                    Audio::decodeMusic(bytes.data(), bytes.size(), 0.5);
                } catch (const std::runtime_error& e) {
                    EXPECT_THAT(e.what(), HasSubstr("longer than 0.5 seconds"));
                    throw;
                }
            },
            std::runtime_error)
            << codecName(codec);
    }
}

// Decoded samples are on the show's memory account while they are held, at most half as
// much again as they fill; music the account cannot hold is refused with the bytes, before
// they are taken, and gives the account back.
TEST(DecodeLimits, DecodedMusicIsOnTheMemoryAccount)
{
    for (Codec codec : {Codec::Mp3, Codec::Ogg}) {
        const std::vector<uint8_t> bytes = encode({codec, 440.0, 4.0, 44100, 2, 0.5});
        // Starts the account at zero, so what is held below belongs to this music alone.
        Core::MemoryBudget::reset();
        {
            const Audio::Pcm pcm = Audio::decodeMusic(bytes.data(), bytes.size());
            // 4 seconds * 44100 frames * 2 channels * 2 bytes are 705600 bytes, so at most 1123936
            // may be held.
            const double filled = static_cast<double>(pcm.samples.size() * sizeof(int16_t));
            EXPECT_GE(Core::MemoryBudget::held(), filled) << codecName(codec);
            EXPECT_LE(Core::MemoryBudget::held(), 1.5 * filled + 65536) << codecName(codec);
        }
        // The samples went out of scope with the block above, which must have returned all they
        // held.
        EXPECT_EQ(Core::MemoryBudget::held(), 0) << codecName(codec);

        Core::FrameBudget::setScale(1e-3); // an account of 1 MB: 4 s of music are 706 KB
        try {
            Audio::decodeMusic(bytes.data(), bytes.size());
            // Half the account is less than the 705600 bytes needed, so the same music that fitted
            // before must now be refused.
            Core::FrameBudget::setScale(0.5e-3);
            Audio::decodeMusic(bytes.data(), bytes.size());
            // ADD_FAILURE does not leave the test as FAIL would, so the scale is still put back
            // below and later tests are not run with a tiny account.
            ADD_FAILURE() << codecName(codec) << ": music past the account was decoded";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), HasSubstr("decoded " + std::string(codec == Codec::Mp3 ? "MP3" : "Ogg Vorbis") +
                                            ": "));
            EXPECT_THAT(e.what(), HasSubstr("bytes more would make the show hold"));
        }
        Core::FrameBudget::setScale(1);
        // A refused decode must also return what it had taken before it gave up.
        EXPECT_EQ(Core::MemoryBudget::held(), 0) << codecName(codec);
    }
}

} // namespace

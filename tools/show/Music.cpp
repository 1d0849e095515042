#include "show/Music.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Show {

namespace {

constexpr double kPi = 3.14159265358979323846;

double midiToHz(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// Triads (MIDI notes) of C major, A minor, F major and G major.
constexpr int kChords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};

// A soft pad voice: a few odd and even harmonics with falling weights.
double pad(double phase)
{
    return std::sin(phase) + 0.35 * std::sin(2 * phase) + 0.15 * std::sin(3 * phase) + 0.05 * std::sin(5 * phase);
}

// Deterministic noise in [-1, 1] for the hi-hat.
double noise(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
}

void appendPage(std::vector<uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

} // namespace

std::vector<int16_t> synthesiseMusic(const MusicDesc& desc)
{
    const int rate = desc.sampleRate;
    const size_t frames = static_cast<size_t>(desc.seconds * rate);
    const double beatSec = 60.0 / desc.beatsPerMinute;
    const double barSec = 4 * beatSec;
    std::vector<int16_t> out(frames * 2);
    uint32_t noiseState = 12345;

    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const int bar = static_cast<int>(t / barSec);
        const int* chord = kChords[bar % 4];
        const double inBeat = std::fmod(t, beatSec);
        const double inBar = std::fmod(t, barSec);
        const int beat = static_cast<int>(inBar / beatSec);

        // Pad: the triad, swelling in over each bar's first beat.
        double padSample = 0;
        for (int n = 0; n < 3; ++n)
            padSample += pad(2 * kPi * midiToHz(chord[n]) * t);
        padSample *= 0.06 * std::min(1.0, inBar / (0.5 * beatSec));

        // Bass: the chord's root two octaves down, plucked on every beat.
        const double bass = 0.22 * std::sin(2 * kPi * midiToHz(chord[0] - 24) * t) * std::exp(-7.0 * inBeat);

        // Arpeggio: chord notes an octave up on eighth notes.
        const double eighthSec = beatSec / 2;
        const int step = static_cast<int>(inBar / eighthSec);
        const double inEighth = std::fmod(t, eighthSec);
        const int arpNote = chord[(step * 2 + beat) % 3] + 12;
        const double arp = 0.07 * std::sin(2 * kPi * midiToHz(arpNote) * t) * std::exp(-8.0 * inEighth);

        // Kick: a sine falling from 150 to 45 Hz on every beat.
        const double kickPhase = 2 * kPi * (45.0 * inBeat + 105.0 * (1 - std::exp(-25.0 * inBeat)) / 25.0);
        const double kick = 0.5 * std::sin(kickPhase) * std::exp(-7.0 * inBeat);

        // Hi-hat: short noise bursts on the off-beats.
        const double offBeat = std::fmod(t + beatSec / 2, beatSec);
        const double hat = 0.05 * noise(noiseState) * std::exp(-60.0 * offBeat);

        const double centre = padSample + bass + kick;
        const double left = centre + 0.8 * arp + 1.2 * hat;
        const double right = centre + 1.2 * arp + 0.8 * hat;
        // Fade in and out over the first and last half second.
        const double fade = std::min({1.0, t / 0.5, (desc.seconds - t) / 0.5});
        out[2 * i] = static_cast<int16_t>(std::clamp(left * fade, -1.0, 1.0) * 32000);
        out[2 * i + 1] = static_cast<int16_t>(std::clamp(right * fade, -1.0, 1.0) * 32000);
    }
    return out;
}

std::vector<uint8_t> encodeOggVorbis(const std::vector<int16_t>& stereo, int sampleRate)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 2, sampleRate, 0.4f) != 0) {
        vorbis_info_clear(&info);
        throw std::runtime_error("vorbis_encode_init_vbr failed");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    std::vector<uint8_t> out;
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0)
        appendPage(out, page);

    const size_t frames = stereo.size() / 2;
    const size_t chunk = 1024;
    bool ended = false;
    for (size_t first = 0; !ended; first += chunk) {
        const size_t n = first < frames ? std::min(chunk, frames - first) : 0;
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i) {
                buffer[0][i] = stereo[2 * (first + i)] / 32768.0f;
                buffer[1][i] = stereo[2 * (first + i) + 1] / 32768.0f;
            }
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(n)); // 0 marks the end
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    appendPage(out, page);
                    ended = ogg_page_eos(&page) != 0;
                }
            }
        }
        if (n == 0)
            ended = true;
    }
    while (ogg_stream_flush(&stream, &page) != 0)
        appendPage(out, page);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

} // namespace Show

/*
 * Makes test sound in memory: encode has synthesise compute the sine as 16-bit samples, then hands
 * them to LAME or to the project's Ogg Vorbis encoder, as the tone's codec says. The tone's rate
 * and channel count go to both steps, which must agree on how the samples are interleaved. LAME's
 * failures are thrown as runtime_error.
 */
#include "Player/support/ToneEncoder.h"

#include "show/OggVorbisEncoder.h"

#include <lame/lame.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace PlayerTest {

namespace {

std::vector<uint8_t> encodeMp3(const Tone& tone, const std::vector<int16_t>& pcm)
{
    lame_global_flags* lame = lame_init();
    if (!lame)
        throw std::runtime_error("lame_init failed");
    // Equal input and output rates keep LAME from resampling, so the file has the tone's own rate.
    lame_set_in_samplerate(lame, tone.sampleRate);
    lame_set_out_samplerate(lame, tone.sampleRate);
    lame_set_num_channels(lame, tone.channels);
    lame_set_mode(lame, tone.channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(lame, 128);
    lame_set_quality(lame, 5);
    lame_set_bWriteVbrTag(lame, 1); // the info tag lets the decoder trim encoder delay
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        throw std::runtime_error("lame_init_params failed");
    }

    // A frame is one sample for each channel: 88200 values in stereo are 44100 frames.
    const int frames = static_cast<int>(pcm.size() / tone.channels);
    // LAME's worst case for the encode call, with room left over for the flush: 44100 frames give
    // 55125 + 7200 + 8192 = 70517 bytes.
    std::vector<uint8_t> out(static_cast<size_t>(1.25 * frames + 7200 + 8192));
    int written;
    if (tone.channels == 1) {
        // With one channel LAME uses just the left buffer; the same samples stand in for the
        // right.
        written = lame_encode_buffer(lame, pcm.data(), pcm.data(), frames, out.data(),
                                     static_cast<int>(out.size()));
    } else {
        written = lame_encode_buffer_interleaved(lame, const_cast<short*>(pcm.data()), frames,
                                                 out.data(), static_cast<int>(out.size()));
    }
    if (written < 0) {
        lame_close(lame);
        throw std::runtime_error("lame_encode_buffer failed");
    }
    // LAME holds back samples until a frame is full; the flush writes these last frames behind
    // what is already there, within the space that remains.
    const int flushed = lame_encode_flush(lame, out.data() + written,
                                          static_cast<int>(out.size()) - written);
    if (flushed < 0) {
        lame_close(lame);
        throw std::runtime_error("lame_encode_flush failed");
    }
    out.resize(static_cast<size_t>(written + flushed));

    // The first frame was reserved for the info tag; fill it in now.
    uint8_t tag[4096];
    // The tag describes the whole stream, so it is asked for after the flush, and before
    // lame_close frees the state it is built from.
    const size_t tagSize = lame_get_lametag_frame(lame, tag, sizeof tag);
    if (tagSize > 0 && tagSize <= out.size())
        std::memcpy(out.data(), tag, tagSize);
    lame_close(lame);
    return out;
}

std::vector<uint8_t> encodeOgg(const Tone& tone, const std::vector<int16_t>& pcm)
{
    // A serial of its own per tone, so that tones can be chained into one stream.
    const int serial = static_cast<int>(tone.frequencyHz) * 1000 + tone.sampleRate / 100 + tone.channels;
    // 1000 Hz at 44100 Hz in stereo gives 1000000 + 441 + 2 = 1000443.
    return Show::encodeOggVorbis(pcm, tone.channels, tone.sampleRate, serial);
}

} // namespace

std::vector<int16_t> synthesise(const Tone& tone)
{
    // A part of a frame is cut off: half a second at 44100 Hz is 22050 frames, or 44100 values in
    // stereo.
    const size_t frames = static_cast<size_t>(tone.seconds * tone.sampleRate);
    std::vector<int16_t> pcm(frames * tone.channels);
    // The angle the sine moves on in one frame; 1000 Hz at 44100 Hz takes 44.1 frames for a full
    // turn.
    const double step = 2.0 * M_PI * tone.frequencyHz / tone.sampleRate;
    for (size_t i = 0; i < frames; ++i) {
        // An amplitude of 1 peaks at 32767, the largest int16_t, so the amplitude must not go
        // beyond it.
        const auto v = static_cast<int16_t>(std::lround(tone.amplitude * 32767.0 * std::sin(step * i)));
        for (int c = 0; c < tone.channels; ++c)
            pcm[i * tone.channels + c] = v;
    }
    return pcm;
}

std::vector<uint8_t> encode(const Tone& tone)
{
    const std::vector<int16_t> pcm = synthesise(tone);
    return tone.codec == Codec::Mp3 ? encodeMp3(tone, pcm) : encodeOgg(tone, pcm);
}

std::string codecName(Codec codec)
{
    return codec == Codec::Mp3 ? "Mp3" : "Ogg";
}

} // namespace PlayerTest

/*
 * Makes sine tones and encodes them in memory as MP3 or Ogg Vorbis files. synthesise() yields
 * interleaved 16-bit samples, and encode() hands them to the encoder for the tone's codec. The MP3
 * path gives LAME all the samples in one call, then flushes and fills in the info tag. The Ogg
 * path feeds libvorbis in chunks and carries the result from blocks to packets to pages. In both,
 * a frame means one sample for each channel.
 */
#include "ToneEncoder.h"

#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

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
    lame_set_in_samplerate(lame, tone.sampleRate);
    // Left unset, the output rate is LAME's own choice and may be lower than the input's at this
    // bit rate.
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

    const int frames = static_cast<int>(pcm.size() / tone.channels);
    // Room for LAME's worst case, 1.25 bytes a frame plus 7200, with 8192 more for the flush. One
    // second at 44100 Hz gives 55125 + 7200 + 8192 = 70517 bytes.
    std::vector<uint8_t> out(static_cast<size_t>(1.25 * frames + 7200 + 8192));
    int written;
    // The interleaved call reads two samples a frame and would run past the end of a mono buffer,
    // so mono goes through the two-pointer call with the same data for both sides.
    if (tone.channels == 1) {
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
    // LAME holds back samples until it has whole frames; this writes the remainder right behind
    // the bytes already there.
    const int flushed = lame_encode_flush(lame, out.data() + written,
                                          static_cast<int>(out.size()) - written);
    if (flushed < 0) {
        lame_close(lame);
        throw std::runtime_error("lame_encode_flush failed");
    }
    out.resize(static_cast<size_t>(written + flushed));

    // The first frame was reserved for the info tag; fill it in now.
    uint8_t tag[4096];
    // The tag describes the finished stream, so it can be fetched only after the flush, and before
    // lame_close frees the encoder. It overwrites bytes at the start, so the file's length stays
    // the same.
    const size_t tagSize = lame_get_lametag_frame(lame, tag, sizeof tag);
    if (tagSize > 0 && tagSize <= out.size())
        std::memcpy(out.data(), tag, tagSize);
    lame_close(lame);
    return out;
}

void appendPage(std::vector<uint8_t>& out, const ogg_page& page)
{
    // The page points into libogg's own memory, which later calls on the stream reuse, so both
    // parts are copied at once.
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

std::vector<uint8_t> encodeOgg(const Tone& tone, const std::vector<int16_t>& pcm)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, tone.channels, tone.sampleRate, 0.4f) != 0) {
        vorbis_info_clear(&info);
        throw std::runtime_error("vorbis_encode_init_vbr failed");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    // For a 440 Hz stereo tone at 44100 Hz the serial is 440 * 1000 + 441 + 2 = 440443.
    ogg_stream_state os;
    // A serial of its own per tone, so that tones can be chained into one stream.
    ogg_stream_init(&os, static_cast<int>(tone.frequencyHz) * 1000 + tone.sampleRate / 100 + tone.channels);

    std::vector<uint8_t> out;
    ogg_packet header, headerComment, headerCode;
    // A decoder needs these three packets first and in this order: identification, comment, then
    // codebooks.
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &headerComment);
    ogg_stream_packetin(&os, &headerCode);
    ogg_page page;
    // Flushing forces out a page that is not yet full, so the audio starts on a page of its own,
    // as Vorbis in Ogg requires.
    while (ogg_stream_flush(&os, &page) != 0)
        appendPage(out, page);

    const size_t frames = pcm.size() / tone.channels;
    const size_t chunk = 1024;
    // Runs one pass beyond the samples: 2500 frames give chunks of 1024, 1024, 452 and then 0.
    // That last pass marks the end of the stream and drains the blocks the encoder still held, so
    // the loop is left at its bottom.
    for (size_t first = 0;; first += chunk) {
        const size_t n = first < frames ? std::min(chunk, frames - first) : 0;
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            // libvorbis wants one float array per channel, so the samples are taken apart here and
            // scaled: -32768 becomes -1.0 and 16384 becomes 0.5.
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < tone.channels; ++c)
                    buffer[c][i] = pcm[(first + i) * tone.channels + c] / 32768.0f;
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(n)); // 0 marks the end
        // One chunk may complete no block or several, as the encoder gathers samples until a block
        // is full.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&os, &packet);
                // Unlike the flush, this gives out a page only once enough data has gathered or
                // the stream has ended.
                while (ogg_stream_pageout(&os, &page) != 0)
                    appendPage(out, page);
            }
        }
        if (n == 0)
            break;
    }
    while (ogg_stream_flush(&os, &page) != 0)
        appendPage(out, page);

    // Torn down in reverse order of setup: the block refers to the dsp state and that to the info,
    // so the info goes last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

} // namespace

std::vector<int16_t> synthesise(const Tone& tone)
{
    // A part of a frame is dropped: 0.1 s at 11025 Hz is 1102.5, so 1102 frames.
    const size_t frames = static_cast<size_t>(tone.seconds * tone.sampleRate);
    std::vector<int16_t> pcm(frames * tone.channels);
    // Phase advance per frame in radians: 441 Hz at 44100 Hz gives 2π/100, a period of 100 frames.
    const double step = 2.0 * M_PI * tone.frequencyHz / tone.sampleRate;
    for (size_t i = 0; i < frames; ++i) {
        // The phase comes from the index, not from a running sum, so rounding errors do not build
        // up. An amplitude of 1 peaks at 32767, the most an int16_t holds, so it must not be
        // larger.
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

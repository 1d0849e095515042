/*
 * Turns 16-bit samples into a complete Ogg Vorbis stream in memory. Samples pass through the
 * Vorbis analysis state as floats, come out as blocks, then packets, and the Ogg stream groups the
 * packets into pages that are appended to one byte vector. The three header packets must go in
 * before any audio.
 */
#include "show/OggVorbisEncoder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <stdexcept>

namespace Show {

namespace {

void appendPage(std::vector<uint8_t>& out, const ogg_page& page)
{
    // The page only points into the stream's own storage, which later calls reuse, so its bytes
    // are copied at once.
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

} // namespace

std::vector<uint8_t> encodeOggVorbis(const std::vector<int16_t>& interleaved, int channels, int sampleRate, int serial)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, sampleRate, 0.4f) != 0) {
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
    ogg_stream_init(&stream, serial);

    std::vector<uint8_t> out;
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Flushing here closes the header pages, because Vorbis in Ogg requires audio to begin on a
    // fresh page.
    while (ogg_stream_flush(&stream, &page) != 0)
        appendPage(out, page);

    // Integer division drops an incomplete last frame: 5001 stereo samples give 2500 frames.
    const size_t frames = interleaved.size() / static_cast<size_t>(channels);
    const size_t chunk = 1024;
    bool ended = false;
    for (size_t first = 0; !ended; first += chunk) {
        // 2500 frames go in as 1024, 1024, 452 and then 0; empty input goes straight to 0.
        const size_t n = first < frames ? std::min(chunk, frames - first) : 0;
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = interleaved[(first + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)] / 32768.0f;
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(n)); // 0 marks the end
        // Blocks overlap and vary in size, so one chunk may yield none or several.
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

    // Torn down in reverse order of setup; info goes last because the analysis state refers to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

} // namespace Show

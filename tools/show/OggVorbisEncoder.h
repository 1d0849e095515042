// OggVorbisEncoder: 16-bit samples -> a complete Ogg Vorbis file in memory (libvorbisenc).
// Makes the music of generated shows and the test fixtures; the player never encodes.
#pragma once

#include <cstdint>
#include <vector>

namespace Show {

// `interleaved` holds `channels` samples a frame; `serial` names the logical stream, so
// files of different serials can be chained.
std::vector<uint8_t> encodeOggVorbis(const std::vector<int16_t>& interleaved, int channels, int sampleRate,
                                     int serial = 1);

} // namespace Show

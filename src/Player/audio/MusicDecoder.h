// decodeMusic: the bytes of an MP3 or Ogg Vorbis file -> output-rate stereo PCM, all of it
// up front so that playback only copies samples. Throws std::runtime_error on empty,
// non-audio, truncated or corrupt input and on music longer than maxSeconds, in words a
// listener understands: data that starts as one format and then breaks names that format
// alone; data no decoder takes says which formats were tried. No device I/O.
#pragma once

#include "Player/audio/Pcm.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace Audio {

// Ogg streams are told by their "OggS" page marker; everything else is tried as MP3.
Pcm decodeMusic(const uint8_t* data, size_t size, double maxSeconds = kMaxMusicSeconds);

// Thrown by a decoder whose format the data does not start as at all.
struct NotThisFormat : std::runtime_error {
    using std::runtime_error::runtime_error;
};

Pcm decodeMp3(const uint8_t* data, size_t size, double maxSeconds);
Pcm decodeOgg(const uint8_t* data, size_t size, double maxSeconds);

} // namespace Audio

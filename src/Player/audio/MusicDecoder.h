// decodeMusic: the bytes of an MP3 or Ogg Vorbis file -> output-rate stereo PCM, all of it
// up front so that playback only copies samples. Throws std::runtime_error on empty,
// non-audio, truncated or corrupt input and on music longer than maxSeconds. No device I/O.
#pragma once

#include "Player/audio/Pcm.h"

#include <cstddef>
#include <cstdint>

namespace Audio {

// Ogg streams are told by their "OggS" page marker; everything else is tried as MP3.
Pcm decodeMusic(const uint8_t* data, size_t size, double maxSeconds = kMaxMusicSeconds);

Pcm decodeMp3(const uint8_t* data, size_t size, double maxSeconds);
Pcm decodeOgg(const uint8_t* data, size_t size, double maxSeconds);

} // namespace Audio

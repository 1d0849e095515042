/*
 * Chooses the decoder by the first four bytes and returns its PCM.
 */
#include "Player/audio/MusicDecoder.h"

#include <cstring>

namespace Audio {

Pcm decodeMusic(const uint8_t* data, size_t size, double maxSeconds)
{
    if (!data || size == 0)
        throw std::runtime_error("empty music data");
    if (size >= 4 && std::memcmp(data, "OggS", 4) == 0)
        return decodeOgg(data, size, maxSeconds);
    try {
        return decodeMp3(data, size, maxSeconds);
    } catch (const NotThisFormat&) {
        // Only an unrecognised format is reworded; the decoder's reports of damage or excess
        // length pass through unchanged.
        throw std::runtime_error("not Ogg Vorbis or MP3 data (the decoders found no valid stream)");
    }
}

} // namespace Audio

#include "Player/audio/MusicDecoder.h"

#include <cstring>
#include <stdexcept>

namespace Audio {

Pcm decodeMusic(const uint8_t* data, size_t size, double maxSeconds)
{
    if (!data || size == 0)
        throw std::runtime_error("empty music data");
    if (size >= 4 && std::memcmp(data, "OggS", 4) == 0)
        return decodeOgg(data, size, maxSeconds);
    return decodeMp3(data, size, maxSeconds);
}

} // namespace Audio

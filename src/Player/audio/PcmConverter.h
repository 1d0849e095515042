// PcmConverter: gathers decoded 16-bit mono or stereo PCM of one rate and converts it to
// output-rate stereo. Refuses unsupported formats, a format that changes midway, music
// longer than a limit and music the memory account cannot hold. Uses SDL's converter;
// needs no open device.
#pragma once

#include "Player/audio/Pcm.h"

#include <cstddef>
#include <string>

struct _SDL_AudioStream;

namespace Audio {

class PcmConverter {
public:
    // what: the codec name used in error messages ("MP3", "Ogg Vorbis").
    PcmConverter(std::string what, double maxSeconds);
    ~PcmConverter();
    PcmConverter(const PcmConverter&) = delete;
    PcmConverter& operator=(const PcmConverter&) = delete;

    // The source format; the first call fixes it, later calls must repeat it.
    void setFormat(int channels, long rate);
    bool hasFormat() const { return stream_ != nullptr; }
    // Native-endian interleaved samples, frames * channels of them.
    void put(const int16_t* samples, size_t frames);
    // Flushes the converter; throws when nothing was decoded.
    Pcm finish();

    // Throws "<what> data is damaged after <seconds put> seconds (<reason>)".
    [[noreturn]] void damaged(const std::string& reason) const;

private:
    [[noreturn]] void fail(const std::string& message) const;
    void drain();
    // Room for `count` samples, taken on the memory account before it is allocated.
    void makeRoom(size_t count);

    std::string what_;
    double maxSeconds_;
    _SDL_AudioStream* stream_ = nullptr;
    int channels_ = 0;
    long rate_ = 0;
    uint64_t sourceFrames_ = 0;
    Pcm pcm_;
};

} // namespace Audio

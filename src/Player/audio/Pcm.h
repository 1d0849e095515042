// Pcm: decoded music as 16-bit interleaved stereo frames at the output rate, the one
// sample layout the rest of the audio layer works with. Holds data only.
#pragma once

#include <cstdint>
#include <vector>

namespace Audio {

constexpr int kOutputRate = 44100;   // frames per second handed to the device
constexpr int kOutputChannels = 2;   // interleaved left, right
constexpr double kMaxMusicSeconds = 30.0 * 60.0; // longer music is refused, bounding memory

struct Pcm {
    std::vector<int16_t> samples; // frames() * kOutputChannels values

    uint64_t frames() const { return samples.size() / kOutputChannels; }
};

} // namespace Audio

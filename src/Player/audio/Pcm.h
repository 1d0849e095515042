// Pcm: decoded music as 16-bit interleaved stereo frames at the output rate, the one
// sample layout the rest of the audio layer works with. Holds data only, and the memory
// account's hold on it (30 minutes of music are 318 MB).
#pragma once

#include "Core/budget/MemoryBudget.h"

#include <cstdint>
#include <vector>

namespace Audio {

constexpr int kOutputRate = 44100;   // frames per second handed to the device
constexpr int kOutputChannels = 2;   // interleaved left, right
constexpr double kMaxMusicSeconds = 30.0 * 60.0; // longer music is refused, bounding memory

struct Pcm {
    std::vector<int16_t> samples; // frames() * kOutputChannels values
    Core::MemoryBudget::Reservation memory; // the samples' room, on the show's memory account

    uint64_t frames() const { return samples.size() / kOutputChannels; }
};

} // namespace Audio

// SG::ParticleEmitterProps: the settings every particle emitter shares, stored in scenes
// as a fixed 124-byte little-endian record:
//
//   0 reserved (4)        4 spawnRate          8 accumulator        12 flags (i32)
//  16 reserved byte, 3 padding bytes          20 timeLeft (base, range)
//  28 mass (base, range) 36 speed (base, range) 44 size (base, range) 52 life (base, range)
//  60 lifeDecay          64 sizeChange         68 colour (RGBA)      84 colourVariation
// 100 turbulence        104 wind (xyz)        116 upper            120 lower
//
// Reading ignores the reserved and padding bytes; writing stores them as 0. Floats are
// taken as they stand, NaN included.
#pragma once

#include "Math/Vector3.h"
#include "Math/Vector4.h"

#include <cmath>
#include <cstdint>
#include <iosfwd>

namespace SG {

struct ParticleRange {
    float base = 0;
    float range = 0;

    float draw() const; // base + range × Math::random()
    double most() const { return double(base) + std::fabs(double(range)); } // the largest draw (NaN stays)
};

class ParticleEmitterProps {
public:
    static constexpr uint32_t kRecordSize = 124;
    static constexpr int32_t kBurst = 0x1;   // the emitter's update adds no credit
    static constexpr int32_t kRecycle = 0x2; // dead particles are re-spawned in place

    virtual ~ParticleEmitterProps() = default;

    void read(std::istream& in);   // throws std::runtime_error on a short record
    void write(std::ostream& out) const;

    bool isBurst() const { return (flags & kBurst) != 0; }
    bool recycles() const { return (flags & kRecycle) != 0; }

    float spawnRate = 0;
    float accumulator = 0;
    int32_t flags = kRecycle;
    ParticleRange timeLeft{1, 0};
    ParticleRange mass{0.1f, 0};
    ParticleRange speed{1, 0};
    ParticleRange size{1, 0};
    ParticleRange life{1, 0};
    float lifeDecay = 1;
    float sizeChange = 1;
    Math::Vector4 colour{1, 1, 1, 1};
    Math::Vector4 colourVariation{0, 0, 0, 0};
    float turbulence = 0;
    Math::Vector3 wind;
    float upper = 0;
    float lower = 0;
};

} // namespace SG

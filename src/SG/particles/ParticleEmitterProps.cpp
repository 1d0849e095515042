/*
 * Converts emitter settings to and from their fixed record, and draws random values from a base
 * and a range. read fetches the whole record before it sets a field, so a short one throws with
 * the settings unchanged. write fills a buffer and sends it in one call. The two repeat the same
 * byte offsets, which have to be changed together.
 */
#include "SG/particles/ParticleEmitterProps.h"

#include "Core/stream/Stream.h"
#include "Math/Random.h"

#include <cstring>
#include <ostream>

namespace SG {

namespace {

// Little-endian field access inside the record.
class RecordReader {
public:
    explicit RecordReader(const uint8_t* bytes) : bytes_(bytes) {}
    float f32(uint32_t offset) const
    {
        // The bit pattern is copied, not converted: 0x3F800000 becomes 1.0f, not 1065353216.
        const uint32_t bits = u32(offset);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    uint32_t u32(uint32_t offset) const
    {
        const uint8_t* b = bytes_ + offset;
        // Each byte is widened first, since a promoted int would overflow when a byte of 0x80 or
        // more is shifted by 24.
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    ParticleRange range(uint32_t offset) const { return {f32(offset), f32(offset + 4)}; }
    Math::Vector4 vector4(uint32_t offset) const
    {
        return {f32(offset), f32(offset + 4), f32(offset + 8), f32(offset + 12)};
    }

private:
    // Not owned and without a length: the buffer has to outlive the reader, and the caller keeps
    // offsets inside it.
    const uint8_t* bytes_;
};

class RecordWriter {
public:
    explicit RecordWriter(uint8_t* bytes) : bytes_(bytes) {}
    void f32(uint32_t offset, float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        u32(offset, bits);
    }
    void u32(uint32_t offset, uint32_t value)
    {
        // The cast keeps the lowest byte of each shift, so 0x11223344 is stored as 44 33 22 11 on
        // a machine of either byte order.
        for (int i = 0; i < 4; ++i)
            bytes_[offset + i] = uint8_t(value >> (8 * i));
    }
    void range(uint32_t offset, const ParticleRange& r)
    {
        f32(offset, r.base);
        f32(offset + 4, r.range);
    }
    void vector4(uint32_t offset, const Math::Vector4& v)
    {
        for (int i = 0; i < 4; ++i)
            f32(offset + 4 * i, v[i]);
    }

private:
    uint8_t* bytes_;
};

} // namespace

float ParticleRange::draw() const
{
    // Base 2 and range 3 give 3.5 for a random value of 0.5.
    return base + range * Math::random();
}

void ParticleEmitterProps::read(std::istream& in)
{
    const auto bytes = Core::readBytes(in, kRecordSize, "particle emitter settings");
    const RecordReader r(bytes.get());
    spawnRate = r.f32(4);
    accumulator = r.f32(8);
    flags = static_cast<int32_t>(r.u32(12));
    timeLeft = r.range(20);
    mass = r.range(28);
    speed = r.range(36);
    size = r.range(44);
    life = r.range(52);
    lifeDecay = r.f32(60);
    sizeChange = r.f32(64);
    colour = r.vector4(68);
    colourVariation = r.vector4(84);
    turbulence = r.f32(100);
    wind = {r.f32(104), r.f32(108), r.f32(112)};
    upper = r.f32(116);
    lower = r.f32(120);
}

void ParticleEmitterProps::write(std::ostream& out) const
{
    // Bytes 0 to 3 and 16 to 19 are set by no call below; without the initialiser they would carry
    // stack contents into the stream.
    uint8_t bytes[kRecordSize] = {};
    RecordWriter w(bytes);
    w.f32(4, spawnRate);
    w.f32(8, accumulator);
    w.u32(12, static_cast<uint32_t>(flags));
    w.range(20, timeLeft);
    w.range(28, mass);
    w.range(36, speed);
    w.range(44, size);
    w.range(52, life);
    w.f32(60, lifeDecay);
    w.f32(64, sizeChange);
    w.vector4(68, colour);
    w.vector4(84, colourVariation);
    w.f32(100, turbulence);
    w.f32(104, wind.x);
    w.f32(108, wind.y);
    w.f32(112, wind.z);
    w.f32(116, upper);
    w.f32(120, lower);
    out.write(reinterpret_cast<const char*>(bytes), kRecordSize);
}

} // namespace SG

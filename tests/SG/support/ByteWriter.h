// ByteWriter: lays out a stream field by field (little-endian u32 and f32, one-byte
// flags, NUL-terminated strings), so fixtures follow the format's tables rather than the
// writer under test.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace SGFixtures {

class ByteWriter {
public:
    ByteWriter& str(const std::string& s)
    {
        bytes_ += s;
        bytes_ += '\0';
        return *this;
    }
    ByteWriter& u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes_ += static_cast<char>((v >> (8 * i)) & 0xff);
        return *this;
    }
    ByteWriter& f32(float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        return u32(v);
    }
    ByteWriter& vec3(float x, float y, float z) { return f32(x).f32(y).f32(z); }
    ByteWriter& vec4(float x, float y, float z, float w) { return f32(x).f32(y).f32(z).f32(w); }
    ByteWriter& byte(uint8_t b)
    {
        bytes_ += static_cast<char>(b);
        return *this;
    }
    ByteWriter& raw(const std::string& s)
    {
        bytes_ += s;
        return *this;
    }

    // The node part of a node whose children are already laid out in `children`: name,
    // child count, children, lit, casts shadows, pivot, position, scale, rotation and the
    // controllers (count and already laid-out frames).
    ByteWriter& nodePart(const std::string& name, uint32_t childCount, const std::string& children,
                         const std::string& controllers = std::string(), uint32_t controllerCount = 0,
                         float x = 0, float y = 0, float z = 0)
    {
        str(name).u32(childCount).raw(children);
        byte(1).byte(0);
        vec3(0, 0, 0).vec3(x, y, z).vec3(1, 1, 1).vec3(0, 0, 0);
        return u32(controllerCount).raw(controllers);
    }

    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

} // namespace SGFixtures

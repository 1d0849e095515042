// Stream helpers for the four-float values of render states and texture environments:
// colours (RGBA) and planes (a, b, c, d), little-endian, stored exactly as given.
#pragma once

#include "Core/stream/Stream.h"
#include "Math/Plane.h"
#include "Math/Vector4.h"

namespace Rend {

inline Math::Vector4 readColor(std::istream& in)
{
    Math::Vector4 c;
    c.x = Core::readFloat(in);
    c.y = Core::readFloat(in);
    c.z = Core::readFloat(in);
    c.w = Core::readFloat(in);
    return c;
}

inline void writeColor(std::ostream& out, const Math::Vector4& c)
{
    Core::writeFloat(out, c.x);
    Core::writeFloat(out, c.y);
    Core::writeFloat(out, c.z);
    Core::writeFloat(out, c.w);
}

inline Math::Plane readPlane(std::istream& in)
{
    Math::Plane p;
    const Math::Vector4 v = readColor(in);
    p.set(v.x, v.y, v.z, v.w); // as stored, not normalised
    return p;
}

inline void writePlane(std::ostream& out, const Math::Plane& p)
{
    writeColor(out, Math::Vector4(p.a, p.b, p.c, p.d));
}

} // namespace Rend

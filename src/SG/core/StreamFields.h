// The vector fields of scene-graph streams: 3 or 4 little-endian f32 in component order.
#pragma once

#include "Core/stream/Stream.h"
#include "Math/Vector3.h"
#include "Math/Vector4.h"

#include <iosfwd>

namespace SG {

// Nothing is checked here: a stream that ends early gives 0 for the components it lacks and stays
// failed, so the caller tests it with checkStream after its last field.
inline Math::Vector3 readVector3(std::istream& in)
{
    Math::Vector3 v;
    for (int i = 0; i < 3; ++i)
        v[i] = Core::readFloat(in);
    return v;
}

inline void writeVector3(std::ostream& out, const Math::Vector3& v)
{
    for (int i = 0; i < 3; ++i)
        Core::writeFloat(out, v[i]);
}

inline Math::Vector4 readVector4(std::istream& in)
{
    Math::Vector4 v;
    for (int i = 0; i < 4; ++i)
        v[i] = Core::readFloat(in);
    return v;
}

// The order x, y, z, w must stay that of readVector4, since nothing in the stream marks it.
inline void writeVector4(std::ostream& out, const Math::Vector4& v)
{
    for (int i = 0; i < 4; ++i)
        Core::writeFloat(out, v[i]);
}

} // namespace SG

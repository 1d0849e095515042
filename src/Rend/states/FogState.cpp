/*
 * Streams the fog settings after the base state's part, with write mirroring read.
 */
#include "Rend/states/FogState.h"

#include "Rend/states/StateStream.h"

namespace Rend {

void FogState::read(std::istream& in)
{
    State::read(in);
    start = Core::readFloat(in);
    end = Core::readFloat(in);
    density = Core::readFloat(in);
    // Read before the two indices because the stored form puts it there; no tags tell the fields
    // apart.
    color = readColor(in);
    mode = Core::readI32(in);
    hint = Core::readI32(in);
}

void FogState::write(std::ostream& out)
{
    State::write(out);
    Core::writeFloat(out, start);
    Core::writeFloat(out, end);
    Core::writeFloat(out, density);
    writeColor(out, color);
    Core::writeI32(out, mode);
    Core::writeI32(out, hint);
}

} // namespace Rend

/*
 * Streams the culling settings after the base state's part: a flag, then two table indices, in the
 * same order both ways.
 */
#include "Rend/states/CullState.h"

#include "Core/stream/Stream.h"

namespace Rend {

void CullState::read(std::istream& in)
{
    State::read(in);
    twoSided = Core::readBool(in);
    cullFace = Core::readI32(in);
    frontFace = Core::readI32(in);
}

void CullState::write(std::ostream& out)
{
    State::write(out);
    Core::writeBool(out, twoSided);
    Core::writeI32(out, cullFace);
    Core::writeI32(out, frontFace);
}

} // namespace Rend

/*
 * Streams the depth test as six bytes: enabled flag, depth write flag, then the 32-bit function
 * index.
 */
#include "Rend/states/ZBufferState.h"

#include "Core/stream/Stream.h"

namespace Rend {

void ZBufferState::read(std::istream& in)
{
    State::read(in);
    depthWrite = Core::readBool(in);
    function = Core::readI32(in);
}

void ZBufferState::write(std::ostream& out)
{
    State::write(out);
    Core::writeBool(out, depthWrite);
    Core::writeI32(out, function);
}

} // namespace Rend

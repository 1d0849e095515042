/*
 * Streams the stencil test as the enabled byte and seven 32-bit values.
 */
#include "Rend/states/StencilState.h"

#include "Core/stream/Stream.h"

namespace Rend {

void StencilState::read(std::istream& in)
{
    State::read(in);
    function = Core::readI32(in);
    reference = Core::readI32(in);
    mask = Core::readI32(in);
    // Must be read even though it is not applied: skipping it would shift the three operations
    // after it by four bytes.
    writeMask = Core::readI32(in);
    failOperation = Core::readI32(in);
    depthFailOperation = Core::readI32(in);
    passOperation = Core::readI32(in);
}

void StencilState::write(std::ostream& out)
{
    State::write(out);
    Core::writeI32(out, function);
    Core::writeI32(out, reference);
    Core::writeI32(out, mask);
    Core::writeI32(out, writeMask);
    Core::writeI32(out, failOperation);
    Core::writeI32(out, depthFailOperation);
    Core::writeI32(out, passOperation);
}

} // namespace Rend

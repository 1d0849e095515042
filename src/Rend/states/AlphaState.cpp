/*
 * Streams the alpha test's two fields after the base state's part; read and write must keep the
 * same order.
 */
#include "Rend/states/AlphaState.h"

#include "Core/stream/Stream.h"

namespace Rend {

void AlphaState::read(std::istream& in)
{
    State::read(in);
    function = Core::readI32(in);
    reference = Core::readFloat(in);
}

void AlphaState::write(std::ostream& out)
{
    State::write(out);
    Core::writeI32(out, function);
    Core::writeFloat(out, reference);
}

} // namespace Rend

/*
 * Streams a state's enabled flag, which read and write must encode alike.
 */
#include "Rend/State.h"

#include "Core/Stream.h"

namespace Rend {

void State::read(std::istream& in)
{
    enabled = Core::readBool(in);
}

void State::write(std::ostream& out)
{
    Core::writeBool(out, enabled);
}

} // namespace Rend

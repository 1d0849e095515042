/*
 * Streams the enabled flag that derived states put ahead of their own fields.
 */
#include "Rend/states/State.h"

#include "Core/stream/Stream.h"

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

/*
 * Saves and restores the logic operation as an unchecked index, after the base's enabled byte.
 */
#include "Rend/states/LogicOpState.h"

#include "Core/stream/Stream.h"

namespace Rend {

void LogicOpState::read(std::istream& in)
{
    State::read(in);
    operation = Core::readI32(in);
}

void LogicOpState::write(std::ostream& out)
{
    State::write(out);
    Core::writeI32(out, operation);
}

} // namespace Rend

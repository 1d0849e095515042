/*
 * Streams the variable map, then the name; the check comes last so that its message can carry the
 * name.
 */
#include "SG/core/Controller.h"

#include "Core/stream/Stream.h"
#include "SG/core/StreamCheck.h"

namespace SG {

void Controller::read(std::istream& in)
{
    Core::VariableMap::read(in);
    name_ = Core::readString(in);
    checkStream(in, "controller '" + name_ + "'");
}

void Controller::write(std::ostream& out)
{
    Core::VariableMap::write(out);
    Core::writeString(out, name_);
}

} // namespace SG

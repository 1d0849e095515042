/*
 * Streams the blend settings after the base state's part; write mirrors read field for field.
 */
#include "Rend/states/BlendState.h"

#include "Rend/states/StateStream.h"

namespace Rend {

void BlendState::read(std::istream& in)
{
    State::read(in);
    // Never applied, but it must be consumed, or separate would take this byte and the later
    // fields would shift by one.
    storedFlag = Core::readByte(in);
    separate = Core::readBool(in);
    source = Core::readI32(in);
    destination = Core::readI32(in);
    sourceAlpha = Core::readI32(in);
    destinationAlpha = Core::readI32(in);
    equation = Core::readI32(in);
    constantColor = readColor(in);
}

void BlendState::write(std::ostream& out)
{
    State::write(out);
    Core::writeByte(out, storedFlag);
    Core::writeBool(out, separate);
    Core::writeI32(out, source);
    Core::writeI32(out, destination);
    Core::writeI32(out, sourceAlpha);
    Core::writeI32(out, destinationAlpha);
    Core::writeI32(out, equation);
    writeColor(out, constantColor);
}

} // namespace Rend

/*
 * Streams a material as 77 bytes: the base's enabled byte, two 32-bit table indices, four colours
 * of 16 bytes each and the shininess float. Reading and writing must keep the same order.
 */
#include "Rend/states/MaterialState.h"

#include "Rend/states/StateStream.h"

namespace Rend {

void MaterialState::read(std::istream& in)
{
    State::read(in);
    face = Core::readI32(in);
    colorMaterial = Core::readI32(in);
    ambient = readColor(in);
    diffuse = readColor(in);
    specular = readColor(in);
    emission = readColor(in);
    shininess = Core::readFloat(in);
}

void MaterialState::write(std::ostream& out)
{
    State::write(out);
    Core::writeI32(out, face);
    Core::writeI32(out, colorMaterial);
    writeColor(out, ambient);
    writeColor(out, diffuse);
    writeColor(out, specular);
    writeColor(out, emission);
    Core::writeFloat(out, shininess);
}

} // namespace Rend

/*
 * Streams three table indices after the base's enabled byte; the polygon mode precedes the face,
 * the reverse of the glPolygonMode arguments.
 */
#include "Rend/states/PolygonState.h"

#include "Core/stream/Stream.h"

namespace Rend {

void PolygonState::read(std::istream& in)
{
    State::read(in);
    polygonMode = Core::readI32(in);
    face = Core::readI32(in);
    shadeModel = Core::readI32(in);
}

void PolygonState::write(std::ostream& out)
{
    State::write(out);
    Core::writeI32(out, polygonMode);
    Core::writeI32(out, face);
    Core::writeI32(out, shadeModel);
}

} // namespace Rend

/*
 * Streams the renderer's container entry: the base resource part, a six-byte header, then the two
 * shared libraries. The object adds only header fields of its own; textures and shaders pass
 * straight between stream and libraries, textures first in both directions.
 */
#include "Rend/resource/RendResource.h"

#include "Core/container/ResourceHeader.h"
#include "Core/stream/Stream.h"
#include "Rend/programs/ShaderLibrary.h"
#include "Rend/textures/TextureLibrary.h"

#include <cstring>
#include <ostream>
#include <stdexcept>

namespace Rend {

RendResource::RendResource()
{
    setName("renderer.rend");
    setOrder(kLoadOrder);
}

void RendResource::read(std::istream& in)
{
    Core::Resource::read(in);
    // Bytes 0 to 3 are the magic, 4 the version, 5 the flags; the fields take them before the
    // check, so they keep a rejected header's values.
    const auto header = Core::readBytes(in, 6, "rend resource header");
    std::memcpy(magic, header.get(), 4);
    version = header[4];
    flags = header[5];
    Core::checkResourceHeader(magic, version, flags, kMagic, kVersion,
                              {"unable to read rend resource", "unsupported rend resource version",
                               "unsupported rend resource flags"});
    TextureLibrary::instance().read(in);
    ShaderLibrary::instance().read(in);
}

void RendResource::write(std::ostream& out)
{
    Core::Resource::write(out);
    // Set anew on each write, so values left by read never reach the output.
    std::memcpy(magic, kMagic, 4);
    version = kVersion;
    flags = 0;
    out.write(magic, 4);
    Core::writeByte(out, version);
    Core::writeByte(out, flags);
    TextureLibrary::instance().write(out);
    ShaderLibrary::instance().write(out);
}

} // namespace Rend

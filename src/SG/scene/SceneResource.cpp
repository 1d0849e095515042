/*
 * Carries the scene library as one container entry. Reading and writing go through the same order:
 * base resource part, header, library. The scenes stay in the shared library, not in this object,
 * so every instance reads into and writes from the same list.
 */
#include "SG/scene/SceneResource.h"

#include "Core/container/ResourceHeader.h"
#include "SG/scene/SceneLibrary.h"

#include <ostream>

namespace SG {

namespace {
constexpr char kMagic[4] = {'S', 'C', 'E', 'N'};
constexpr const char* kName = "scenes.sg";
} // namespace

SceneResource::SceneResource()
{
    setOrder(kLoadOrder);
    setName(kName);
}

void SceneResource::read(std::istream& in)
{
    Core::Resource::read(in);
    // Set again after the base part, so a different name in the stream does not stick.
    setName(kName);
    Core::readResourceHeader(in, kMagic, kVersion,
                             {"unable to read scene resource", "unsupported scene resource version",
                              "unsupported scene resource flags"});
    SceneLibrary::instance().read(in);
}

void SceneResource::write(std::ostream& out)
{
    setName(kName);
    Core::Resource::write(out);
    Core::writeResourceHeader(out, kMagic, kVersion);
    SceneLibrary::instance().write(out);
}

} // namespace SG

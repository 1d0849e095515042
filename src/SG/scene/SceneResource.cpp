#include "SG/scene/SceneResource.h"

#include "Core/Stream.h"
#include "SG/scene/SceneLibrary.h"

#include <cstring>
#include <ostream>
#include <stdexcept>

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
    setName(kName);
    for (char& c : magic_)
        c = static_cast<char>(Core::readByte(in));
    version_ = Core::readByte(in);
    flags_ = Core::readByte(in);
    if (std::memcmp(magic_, kMagic, sizeof kMagic) != 0)
        throw std::runtime_error("unable to read scene resource");
    if (version_ != kVersion)
        throw std::runtime_error("unsupported scene resource version");
    if (flags_ != 0)
        throw std::runtime_error("unsupported scene resource flags");
    SceneLibrary::instance().read(in);
}

void SceneResource::write(std::ostream& out)
{
    setName(kName);
    Core::Resource::write(out);
    std::memcpy(magic_, kMagic, sizeof kMagic);
    version_ = kVersion;
    flags_ = 0;
    out.write(magic_, sizeof magic_);
    Core::writeByte(out, version_);
    Core::writeByte(out, flags_);
    SceneLibrary::instance().write(out);
}

} // namespace SG

/*
 * Stores a track as a resource: the base resource's data, a four-byte signature, a version byte, a
 * flags byte, then the track object. read and write must keep this same order.
 */
#include "EFX/TrackResource.h"

#include "Core/Stream.h"

#include <cstring>
#include <ostream>
#include <stdexcept>

namespace EFX {

namespace {
// Has no terminating zero, hence memcmp and sizeof rather than string functions.
constexpr char kMagic[4] = {'E', 'F', 'X', ' '};
}

TrackResource::TrackResource()
{
    setOrder(kLoadOrder);
    setName("track.efx");
}

TrackResource::TrackResource(const Core::Ref<Track>& track) : TrackResource()
{
    track_ = track;
}

void TrackResource::read(std::istream& in)
{
    Core::Resource::read(in);
    setName("track.efx");
    for (char& c : magic_)
        c = static_cast<char>(Core::readByte(in));
    version_ = Core::readByte(in);
    flags_ = Core::readByte(in);
    if (std::memcmp(magic_, kMagic, sizeof kMagic) != 0)
        throw std::runtime_error("unable to read effect resource");
    if (version_ != kVersion)
        throw std::runtime_error("unsupported effect resource version");
    if (flags_ != 0)
        throw std::runtime_error("unsupporte effect resource flags");
    // Reached only after all header checks, so a rejected header leaves the previous track in
    // place. A null track is accepted here, although write refuses one.
    track_ = Core::readObject<Track>(in);
    if (track_)
        track_->initTree();
}

void TrackResource::write(std::ostream& out)
{
    if (!track_)
        throw std::runtime_error("track resource holds no track"); // checked before any byte is written
    setName("track.efx");
    Core::Resource::write(out);
    // Overwrites whatever an earlier read left in these fields.
    std::memcpy(magic_, kMagic, sizeof kMagic);
    version_ = kVersion;
    flags_ = 0;
    out.write(magic_, sizeof magic_);
    Core::writeByte(out, version_);
    Core::writeByte(out, flags_);
    Core::writeObject(out, track_);
}

} // namespace EFX

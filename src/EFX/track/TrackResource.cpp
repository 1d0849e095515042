/*
 * Loads and saves the track entry. Reading goes from resource part to header to track, then
 * initialises the tree and checks its cost; writing mirrors the stream order.
 */
#include "EFX/track/TrackResource.h"

#include "Core/container/ResourceHeader.h"
#include "Core/stream/Stream.h"
#include "EFX/track/TrackBudget.h"

#include <ostream>
#include <stdexcept>

namespace EFX {

namespace {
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
    Core::readResourceHeader(in, kMagic, kVersion,
                             {"unable to read effect resource", "unsupported effect resource version",
                              "unsupporte effect resource flags"});
    track_ = Core::readObject<Track>(in);
    // A stream may hold a null track: reading then succeeds with nothing to initialise, though
    // write would refuse it.
    if (!track_)
        return;
    TrackBudget::initWithinMemory(*track_);
    // Must follow the initialisation, since node costs come from what init resolved.
    TrackBudget::check(*track_);
}

void TrackResource::write(std::ostream& out)
{
    if (!track_)
        throw std::runtime_error("track resource holds no track"); // checked before any byte is written
    setName("track.efx");
    Core::Resource::write(out);
    Core::writeResourceHeader(out, kMagic, kVersion);
    Core::writeObject(out, track_);
}

} // namespace EFX

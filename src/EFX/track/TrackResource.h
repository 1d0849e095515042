// TrackResource: the container entry "track.efx" that carries the effects track.
// Reading it rebuilds the whole tree through the class registry and initialises it once.
// Stream form: the resource part, "EFX ", version 16, flags 0, then the framed track.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/container/Resource.h"
#include "EFX/track/Track.h"

#include <cstdint>

namespace EFX {

class TrackResource : public Core::Resource {
public:
    static constexpr int32_t kLoadOrder = 100000; // after every resource the track names
    static constexpr uint8_t kVersion = 16;

    TrackResource();
    explicit TrackResource(const Core::Ref<Track>& track);

    Core::Ref<Track> getTrack() const { return track_; }
    void setTrack(const Core::Ref<Track>& track) { track_ = track; }

    // Throws std::runtime_error on a wrong magic ("unable to read effect resource"),
    // version or flags, when the framed object is not a track, and when the initialised
    // track's worst frame passes the frame budget (EFX/track/TrackBudget.h), its spectrum
    // bands counted at the reach in force (Core/Spectrum.h: the bound unless one is set).
    void read(std::istream& in) override;
    void write(std::ostream& out) override;

private:
    Core::Ref<Track> track_;
};

using TrackResourceCreator = Core::CreatorOf<TrackResource>;

} // namespace EFX

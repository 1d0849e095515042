// EFX::Track: the root of the effects track. Carries the children, the show's interval
// and the "BPM" parameter (which the player does not read); draws nothing itself.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "EFX/track/Node.h"

#include <cstdint>

namespace EFX {

class Track : public virtual Node {
public:
    Track();

    void init() override {}
    void release() override {}

    void setBPM(int32_t bpm); // values <= 0 are ignored
    int32_t getBPM() const;
};

using TrackCreator = Core::CreatorOf<Track>;

} // namespace EFX

// DitherState: dithering on or off; no fields beyond the enabled byte. Disabled by default.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Rend/states/State.h"

namespace Rend {

class DitherState : public State {
public:
    DitherState() : State(Dither) {}
};

using DitherStateCreator = Core::CreatorOf<DitherState>;

} // namespace Rend

// The step of the particle simulation: the current renderer's measured frame time, not
// the show time passed down the scene; 0 without a renderer. A step is at most
// kLongestStepSec: a frame that stalls (a window dragged, a slow load) moves and spawns as
// a quarter of a second would, so that what an emitter spawns in one update, and holds,
// follows from its settings (ParticleReach) whatever the frame time.
#pragma once

#include "Rend/Renderer.h"

#include <algorithm>

namespace SG {

constexpr float kLongestStepSec = 0.25f;

inline float particleFrameTime()
{
    return Rend::currentRenderer ? std::min(static_cast<float>(Rend::currentRenderer->getFrameTime()), kLongestStepSec)
                                 : 0.0f;
}

} // namespace SG

// The step of the particle simulation: the current renderer's measured frame time, not
// the show time passed down the scene; 0 without a renderer.
#pragma once

#include "Rend/Renderer.h"

namespace SG {

inline float particleFrameTime()
{
    return Rend::currentRenderer ? static_cast<float>(Rend::currentRenderer->getFrameTime()) : 0.0f;
}

} // namespace SG

// DistortEffect: draws a texture through a grid whose texture coordinates jitter in steps.
// For now it only declares its parameters: init, release and render do nothing, so it
// draws nothing yet.
#pragma once

#include "Core/ClassRegistry.h"
#include "EFX/Effect.h"

namespace EFX {

class DistortEffect : public Effect {
public:
    DistortEffect();

    void init() override {}
    void release() override {}
    void render(Rend::Renderer* renderer, float timeSec) override {}
};

using DistortEffectCreator = Core::CreatorOf<DistortEffect>;

} // namespace EFX

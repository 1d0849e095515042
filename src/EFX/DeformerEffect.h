// DeformerEffect: distorts a texture through a grid by planned local deformations.
// For now it only declares its parameters: init, release and render do nothing, so it
// draws nothing yet.
#pragma once

#include "Core/ClassRegistry.h"
#include "EFX/Effect.h"

namespace EFX {

class DeformerEffect : public Effect {
public:
    DeformerEffect();

    void init() override {}
    void release() override {}
    void render(Rend::Renderer* renderer, float timeSec) override {}
};

using DeformerEffectCreator = Core::CreatorOf<DeformerEffect>;

} // namespace EFX

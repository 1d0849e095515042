// TentacleEffect: draws a chain of textured quads that bends towards a moving target.
// For now it only declares its parameters: init, release and render do nothing, so it
// draws nothing yet.
#pragma once

#include "Core/ClassRegistry.h"
#include "EFX/Effect.h"

namespace EFX {

class TentacleEffect : public Effect {
public:
    TentacleEffect();

    void init() override {}
    void release() override {}
    void render(Rend::Renderer* renderer, float timeSec) override {}
};

using TentacleEffectCreator = Core::CreatorOf<TentacleEffect>;

} // namespace EFX

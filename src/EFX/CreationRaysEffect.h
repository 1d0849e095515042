// CreationRaysEffect: emits short-lived textured rays from a point.
// For now it only declares its parameters: init, release and render do nothing, so it
// draws nothing yet.
#pragma once

#include "Core/ClassRegistry.h"
#include "EFX/Effect.h"

namespace EFX {

class CreationRaysEffect : public Effect {
public:
    CreationRaysEffect();

    void init() override {}
    void release() override {}
    void render(Rend::Renderer* renderer, float timeSec) override {}
};

using CreationRaysEffectCreator = Core::CreatorOf<CreationRaysEffect>;

} // namespace EFX

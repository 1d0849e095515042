// CreationQuadsEffect: emits short-lived textured quads from a point.
// For now it only declares its parameters: init, release and render do nothing, so it
// draws nothing yet.
#pragma once

#include "Core/ClassRegistry.h"
#include "EFX/Effect.h"

namespace EFX {

class CreationQuadsEffect : public Effect {
public:
    CreationQuadsEffect();

    void init() override {}
    void release() override {}
    void render(Rend::Renderer* renderer, float timeSec) override {}
};

using CreationQuadsEffectCreator = Core::CreatorOf<CreationQuadsEffect>;

} // namespace EFX

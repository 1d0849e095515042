// DiffusionEffect: draws a texture through a grid whose texture coordinates follow an analytic field.
// For now it only declares its parameters: init, release and render do nothing, so it
// draws nothing yet.
#pragma once

#include "Core/ClassRegistry.h"
#include "EFX/Effect.h"

namespace EFX {

class DiffusionEffect : public Effect {
public:
    DiffusionEffect();

    void init() override {}
    void release() override {}
    void render(Rend::Renderer* renderer, float timeSec) override {}
};

using DiffusionEffectCreator = Core::CreatorOf<DiffusionEffect>;

} // namespace EFX

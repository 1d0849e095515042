// BitmapExplosionEffect: turns the pixels of a texture into particles that fly apart.
// For now it only declares its parameters: init, release and render do nothing, so it
// draws nothing yet.
#pragma once

#include "Core/ClassRegistry.h"
#include "EFX/Effect.h"

namespace EFX {

class BitmapExplosionEffect : public Effect {
public:
    BitmapExplosionEffect();

    void init() override {}
    void release() override {}
    void render(Rend::Renderer* renderer, float timeSec) override {}
};

using BitmapExplosionEffectCreator = Core::CreatorOf<BitmapExplosionEffect>;

} // namespace EFX

// KnifeExplosionEffect: cuts a textured square into shards that fly apart.
// For now it only declares its parameters: init, release and render do nothing, so it
// draws nothing yet.
#pragma once

#include "Core/ClassRegistry.h"
#include "EFX/Effect.h"

namespace EFX {

class KnifeExplosionEffect : public Effect {
public:
    KnifeExplosionEffect();

    void init() override {}
    void release() override {}
    void render(Rend::Renderer* renderer, float timeSec) override {}
};

using KnifeExplosionEffectCreator = Core::CreatorOf<KnifeExplosionEffect>;

} // namespace EFX

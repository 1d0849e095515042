// TunnelEffect: flies the viewer through a textured, waving tube.
// For now it only declares its parameters: init, release and render do nothing, so it
// draws nothing yet.
#pragma once

#include "Core/ClassRegistry.h"
#include "EFX/Effect.h"

namespace EFX {

class TunnelEffect : public Effect {
public:
    TunnelEffect();

    void init() override {}
    void release() override {}
    void render(Rend::Renderer* renderer, float timeSec) override {}
};

using TunnelEffectCreator = Core::CreatorOf<TunnelEffect>;

} // namespace EFX

// SceneEffect: shows a scene of the scene library at the track time plus an offset.
// For now it only declares its parameters: init, release and render do nothing, so it
// draws nothing yet.
#pragma once

#include "Core/ClassRegistry.h"
#include "EFX/Effect.h"

namespace EFX {

class SceneEffect : public Effect {
public:
    SceneEffect();

    void init() override {}
    void release() override {}
    void render(Rend::Renderer* renderer, float timeSec) override {}
};

using SceneEffectCreator = Core::CreatorOf<SceneEffect>;

} // namespace EFX

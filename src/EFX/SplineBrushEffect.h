// SplineBrushEffect: paints a brush stroke along an animated path and blends a texture through it.
// For now it only declares its parameters: init, release and render do nothing, so it
// draws nothing yet.
#pragma once

#include "Core/ClassRegistry.h"
#include "EFX/Effect.h"

namespace EFX {

class SplineBrushEffect : public Effect {
public:
    SplineBrushEffect();

    void init() override {}
    void release() override {}
    void render(Rend::Renderer* renderer, float timeSec) override {}
};

using SplineBrushEffectCreator = Core::CreatorOf<SplineBrushEffect>;

} // namespace EFX

// NoiseEffect: covers the 640 x 480 virtual screen (origin top left) with a noise texture
// repeated so that one texel falls on one pixel of the current viewport, tinted by "Color"
// and shifted by "Offset" texels, combined with the frame by the drawing mode. Fixed-
// function pipeline; no program.
#pragma once

#include "Core/Ref.h"
#include "EFX/track/Effect.h"
#include "Math/Vector2.h"
#include "Rend/textures/Texture.h"

namespace EFX {

class NoiseEffect : public Effect {
public:
    NoiseEffect();

    // Finds "Noise" and, when found, takes the texel scale from its size in texels.
    void init() override;
    void release() override; // drops the noise texture
    void render(Rend::Renderer* renderer, float timeSec) override;
    Core::FrameCost frameCost(SharedCosts& shared) const override; // see EFX/track/EffectCost.h

    const Math::Vector2& getTexelScale() const { return texelScale_; }

private:
    Math::Vector2 texelScale_{1, 1}; // 1 / the noise texture's size in texels
    Core::Ref<Rend::Texture> noise_;
};

using NoiseEffectCreator = Core::CreatorOf<NoiseEffect>;

} // namespace EFX

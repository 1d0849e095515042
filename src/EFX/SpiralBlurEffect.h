// SpiralBlurEffect: the radial blur's feedback passes (see ZoomBlur) with the copies
// drifting away from "Origin" and each pass turned about its centre, up to "Twist" degrees
// for the last pass. Draws without a drawing mode.
#pragma once

#include "Core/Ref.h"
#include "EFX/Effect.h"
#include "Rend/Texture.h"

namespace EFX {

class SpiralBlurEffect : public Effect {
public:
    SpiralBlurEffect();

    void init() override;
    void release() override {} // the textures stay until the next init
    // Draws nothing without a source or an internal texture of some area as destination;
    // no pass for a "Radius" below 1.
    void render(Rend::Renderer* renderer, float timeSec) override;

    // RadialBlurEffect::drawQuad turned by angleDeg about (cx, cy).
    static void drawQuad(float cx, float cy, float v, float alpha, float angleDeg, float w, float h);

private:
    Core::Ref<Rend::Texture> source_;
    Core::Ref<Rend::Texture> destination_;
};

using SpiralBlurEffectCreator = Core::CreatorOf<SpiralBlurEffect>;

} // namespace EFX

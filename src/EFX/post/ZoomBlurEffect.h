// ZoomBlurEffect: what the radial and spiral blurs share. A zoom blur of "Source" into the
// internal texture "Destination" by feedback: pass i = 1, 2, 4, ... up to largestPowerOfTwo
// of "Radius" draws the source (first pass) or the destination (later passes) grown by i
// pixels on every side, at alpha 1 (first) or 0.5, and copies the frame buffer into the
// destination. The copies drift along the line from "Center" to "Origin"; where each pass
// lands and how it turns is the subclass's drawPass. Draws without a drawing mode; each
// frame it overwrites the destination's rectangle of the current frame buffer.
#pragma once

#include "Core/Ref.h"
#include "EFX/track/Effect.h"
#include "Rend/textures/Texture.h"

namespace EFX {

class ZoomBlurEffect : public Effect {
public:
    void init() override;
    void release() override {} // the textures stay until the next init
    // Draws nothing without a source or an internal texture of some area as destination;
    // no pass for a "Radius" below 1.
    void render(Rend::Renderer* renderer, float timeSec) override;
    Core::FrameCost frameCost(SharedCosts& shared) const override; // see EFX/track/EffectCost.h

    // One pass: the texture's quad centred on (cx, cy), w x h grown by v on every side, in
    // white at the alpha, upright, with half-texel insets.
    static void drawQuad(float cx, float cy, float v, float alpha, float w, float h);

protected:
    // towardOrigin: the copies drift from "Center" toward "Origin" (else away from it);
    // wrap: the texture wrap mode of every pass.
    ZoomBlurEffect(bool towardOrigin, int wrap);

    // Pass `grow` (f = grow / passCount) centred on (cx, cy), with its texture bound on unit 0.
    virtual void drawPass(float cx, float cy, float grow, float alpha, float f, float w, float h) = 0;

private:
    const bool towardOrigin_;
    const int wrap_;
    Core::Ref<Rend::Texture> source_;
    Core::Ref<Rend::Texture> destination_;
};

} // namespace EFX

// RadialBlurEffect: a zoom blur of "Source" into the internal texture "Destination" by
// feedback (see ZoomBlur): each pass draws the previous result grown and at half opacity
// over itself, drifting from "Center" toward "Origin". "Radius" gives the pass count
// (largestPowerOfTwo). Draws without a drawing mode; each frame it overwrites the
// destination's rectangle of the current frame buffer.
#pragma once

#include "Core/Ref.h"
#include "EFX/Effect.h"
#include "Rend/Texture.h"

namespace EFX {

class RadialBlurEffect : public Effect {
public:
    RadialBlurEffect();

    void init() override;
    void release() override {} // the textures stay until the next init
    // Draws nothing without a source or an internal texture of some area as destination;
    // no pass for a "Radius" below 1.
    void render(Rend::Renderer* renderer, float timeSec) override;

    // One pass: the texture's quad centred on (cx, cy), w x h grown by v on every side, in
    // white at the alpha, upright, with half-texel insets.
    static void drawQuad(float cx, float cy, float v, float alpha, float w, float h);

private:
    Core::Ref<Rend::Texture> source_;
    Core::Ref<Rend::Texture> destination_;
};

using RadialBlurEffectCreator = Core::CreatorOf<RadialBlurEffect>;

} // namespace EFX

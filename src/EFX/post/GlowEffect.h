// GlowEffect: blurs "Source" into the internal texture "Destination" with the GLSL
// program "glow.glsl" in separable passes (see SeparableBlur). The first pass receives
// "Multiply" as "factor" and "Color" (red, green, blue) as "color"; every later pass
// "Factor" and black. Draws without a drawing mode.
#pragma once

#include "Core/Ref.h"
#include "EFX/track/Effect.h"
#include "Rend/programs/GLSLProgram.h"
#include "Rend/textures/Texture.h"

namespace EFX {

class GlowEffect : public Effect {
public:
    GlowEffect();

    void init() override;
    void release() override; // drops the program; the textures stay until the next init
    // Draws nothing without source, program, or an internal texture of some area as
    // destination. "Iterations" above kMaxBlurIterations runs only that many pass pairs.
    void render(Rend::Renderer* renderer, float timeSec) override;
    Core::FrameCost frameCost(SharedCosts& shared) const override; // see EFX/track/EffectCost.h

private:
    Core::Ref<Rend::Texture> source_;
    Core::Ref<Rend::Texture> destination_;
    Core::Ref<Rend::GLSLProgram> program_;
};

using GlowEffectCreator = Core::CreatorOf<GlowEffect>;

} // namespace EFX

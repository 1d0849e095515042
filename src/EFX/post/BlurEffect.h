// BlurEffect: blurs "Source" into the internal texture "Destination" with the GLSL
// program "blur.glsl" in separable horizontal and vertical passes (see SeparableBlur),
// passing "Factor" as the uniform "factor". Draws without a drawing mode; each frame it
// overwrites the destination's rectangle of the current frame buffer.
#pragma once

#include "Core/Ref.h"
#include "EFX/track/Effect.h"
#include "Rend/programs/GLSLProgram.h"
#include "Rend/textures/Texture.h"

namespace EFX {

class BlurEffect : public Effect {
public:
    BlurEffect();

    void init() override;
    void release() override; // drops the program and both textures
    // Draws nothing without source, program, or an internal texture of some area as
    // destination. "Iterations" above kMaxBlurIterations runs only that many pass pairs.
    void render(Rend::Renderer* renderer, float timeSec) override;
    Core::FrameCost frameCost(SharedCosts& shared) const override; // see EFX/track/EffectCost.h

private:
    Core::Ref<Rend::Texture> source_;
    Core::Ref<Rend::Texture> destination_;
    Core::Ref<Rend::GLSLProgram> program_;
};

using BlurEffectCreator = Core::CreatorOf<BlurEffect>;

} // namespace EFX

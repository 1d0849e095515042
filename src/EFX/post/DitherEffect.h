// DitherEffect: draws "Texture" in a rectangle of the 640 x 480 virtual screen (origin
// bottom left, centred on "Position") through one of four dithering programs chosen by
// "Dither" ("Average", "Ordered", "Random", "AWP"), with up to two pattern textures,
// the uniforms "Color" and "Treshold", and a "Size" taken from the viewport in pixels.
// The mode and program are chosen by init; animating "Dither" changes nothing.
#pragma once

#include "Core/Ref.h"
#include "EFX/track/Effect.h"
#include "Rend/programs/GLSLProgram.h"
#include "Rend/textures/Texture.h"

#include <cstdint>

namespace EFX {

class DitherEffect : public Effect {
public:
    DitherEffect();

    void init() override;
    void release() override; // drops the program and the three textures
    // Draws nothing without the texture or the program; missing patterns are not bound.
    void render(Rend::Renderer* renderer, float timeSec) override;
    Core::FrameCost frameCost(SharedCosts& shared) const override; // see EFX/track/EffectCost.h

    int32_t getDitherMode() const { return mode_; }

private:
    int32_t mode_ = 0; // 0..3, the "Dither" entry
    Core::Ref<Rend::Texture> texture_;
    Core::Ref<Rend::Texture> pattern1_;
    Core::Ref<Rend::Texture> pattern2_;
    Core::Ref<Rend::GLSLProgram> program_;
};

using DitherEffectCreator = Core::CreatorOf<DitherEffect>;

} // namespace EFX

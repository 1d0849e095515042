// FilterEffect: draws "Texture" in a rectangle of the 640 x 480 virtual screen (origin
// bottom left, centred on "Position") through the GLSL program the content names in
// "Filter", passing "Color" and "TexelSize". Without GLSL support no program is looked up
// and the effect draws nothing.
#pragma once

#include "Core/Ref.h"
#include "EFX/track/Effect.h"
#include "Rend/programs/GLSLProgram.h"
#include "Rend/textures/Texture.h"

namespace EFX {

class FilterEffect : public Effect {
public:
    FilterEffect();

    void init() override;
    void release() override; // drops the program; the texture stays until the next init
    void render(Rend::Renderer* renderer, float timeSec) override;
    Core::FrameCost frameCost(SharedCosts& shared) const override; // see EFX/track/EffectCost.h

private:
    Core::Ref<Rend::Texture> texture_;
    Core::Ref<Rend::GLSLProgram> program_;
};

using FilterEffectCreator = Core::CreatorOf<FilterEffect>;

} // namespace EFX

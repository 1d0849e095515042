// BlendEffect: draws "Base" and "Decal" over the whole 640 x 480 virtual screen (origin
// bottom left) through the GLSL program the content names in "Blender", on the samplers
// "Texture0" and "Texture1", passing "Color". Without GLSL support no program is looked up
// and the effect draws nothing.
#pragma once

#include "Core/Ref.h"
#include "EFX/track/Effect.h"
#include "Rend/programs/GLSLProgram.h"
#include "Rend/textures/Texture.h"

namespace EFX {

class BlendEffect : public Effect {
public:
    BlendEffect();

    void init() override;
    void release() override; // drops the program and both textures
    void render(Rend::Renderer* renderer, float timeSec) override;
    Core::FrameCost frameCost(SharedCosts& shared) const override; // see EFX/track/EffectCost.h

private:
    Core::Ref<Rend::Texture> base_;
    Core::Ref<Rend::Texture> decal_;
    Core::Ref<Rend::GLSLProgram> program_;
};

using BlendEffectCreator = Core::CreatorOf<BlendEffect>;

} // namespace EFX

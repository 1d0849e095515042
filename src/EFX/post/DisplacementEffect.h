// DisplacementEffect: draws "Texture" displaced by "Displacement Map" through the program
// "displacement.glsl", over a Width x Height virtual screen (origin bottom left). The
// program decides the look; the effect passes the two samplers and the uniforms
// "TexelSize", "Offset", "DisplacementScale" and "Color". Names are resolved by init.
#pragma once

#include "Core/Ref.h"
#include "EFX/track/Effect.h"
#include "Rend/programs/GLSLProgram.h"
#include "Rend/textures/Texture.h"

namespace EFX {

class DisplacementEffect : public Effect {
public:
    DisplacementEffect();

    void init() override;
    void release() override; // drops the program; the textures stay until the next init
    // Draws nothing without both textures and the program, or with a zero Width or Height
    // (the quad would have no area).
    void render(Rend::Renderer* renderer, float timeSec) override;
    Core::FrameCost frameCost(SharedCosts& shared) const override; // see EFX/track/EffectCost.h

private:
    Core::Ref<Rend::Texture> map_;
    Core::Ref<Rend::Texture> texture_;
    Core::Ref<Rend::GLSLProgram> program_;
};

using DisplacementEffectCreator = Core::CreatorOf<DisplacementEffect>;

} // namespace EFX

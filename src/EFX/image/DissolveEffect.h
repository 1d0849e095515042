// DissolveEffect: draws "Texture" over the 640 x 480 virtual screen (origin top left) only
// where the alpha of "Pattern" is at most "Dissolve", so raising "Dissolve" from 0 to 1
// reveals the picture in the pattern's order. Two texture units with the combine
// environment and the alpha test (a driver without multitexture or the combiner gets
// nothing drawn); no program, and no drawing mode: the frame's blending applies.
#pragma once

#include "Core/Ref.h"
#include "EFX/track/Effect.h"
#include "Rend/textures/Texture.h"

namespace EFX {

class DissolveEffect : public Effect {
public:
    DissolveEffect();

    void init() override;
    void release() override {} // the textures stay until the next init
    void render(Rend::Renderer* renderer, float timeSec) override;
    Core::FrameCost frameCost(SharedCosts& shared) const override; // see EFX/track/EffectCost.h

private:
    Core::Ref<Rend::Texture> texture_;
    Core::Ref<Rend::Texture> pattern_;
};

using DissolveEffectCreator = Core::CreatorOf<DissolveEffect>;

} // namespace EFX

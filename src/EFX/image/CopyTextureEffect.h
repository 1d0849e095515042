// CopyTextureEffect: grabs a rectangle of the current frame buffer into an internal
// texture, so later effects can use what was drawn so far. The rectangle has the texture's
// size in frame-buffer pixels and is centred on a position of the virtual 640 x 480
// screen (y downward) stretched over the viewport. Draws nothing; does nothing without a
// destination that is an internal texture with an area.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/Ref.h"
#include "EFX/track/Effect.h"
#include "Rend/textures/Texture.h"

namespace EFX {

class CopyTextureEffect : public Effect {
public:
    CopyTextureEffect();

    void init() override; // looks the destination up by name
    void release() override {}
    void render(Rend::Renderer* renderer, float timeSec) override; // nothing without a renderer
    Core::FrameCost frameCost(SharedCosts& shared) const override; // see EFX/track/EffectCost.h

    const Core::Ref<Rend::Texture>& getDestination() const { return destination_; }

private:
    Core::Ref<Rend::Texture> destination_;
};

using CopyTextureEffectCreator = Core::CreatorOf<CopyTextureEffect>;

} // namespace EFX

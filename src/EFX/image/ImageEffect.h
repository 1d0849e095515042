// ImageEffect: one textured, coloured rectangle on the virtual 640 x 480 screen, placed by
// a position, turned and scaled about a pivot point, blended with the node's drawing mode.
// Without a texture (none named, or a name the texture library lacks) it draws the
// rectangle in its colour alone.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/Ref.h"
#include "EFX/track/Effect.h"
#include "Rend/textures/Texture.h"

namespace EFX {

class ImageEffect : public Effect {
public:
    ImageEffect();

    void init() override;    // looks the texture up by name, stores the drawing mode
    void release() override; // drops the texture
    void render(Rend::Renderer* renderer, float timeSec) override; // nothing without a renderer
    Core::FrameCost frameCost(SharedCosts& shared) const override; // see EFX/track/EffectCost.h

    const Core::Ref<Rend::Texture>& getTexture() const { return texture_; }

private:
    Core::Ref<Rend::Texture> texture_;
};

using ImageEffectCreator = Core::CreatorOf<ImageEffect>;

} // namespace EFX

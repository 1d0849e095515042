// BoxBlurEffect: blurs a source texture into an internal texture without shaders, with the
// fixed-function combiner of two texture units. Each pass averages the picture with a
// copy of itself narrowed about the centre; the spacing doubles from pass to pass up to
// the radius. The passes draw into the current frame buffer over a rectangle of the
// destination's size at the viewport's origin (the last one stays there) and are copied
// back into the destination after each. Draws nothing without both textures, when the
// destination is not an internal texture or has no area, or on a driver without
// multitexture and the combine texture environment.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/Ref.h"
#include "EFX/track/Effect.h"
#include "Rend/textures/Texture.h"

namespace EFX {

class BoxBlurEffect : public Effect {
public:
    BoxBlurEffect();

    void init() override; // looks both textures up by name
    void release() override {}
    void render(Rend::Renderer* renderer, float timeSec) override; // nothing without a renderer
    Core::FrameCost frameCost(SharedCosts& shared) const override; // see EFX/track/EffectCost.h

    // The two-unit average: unit 0 carries primary colour x texture, unit 1 the mean of
    // that and its own sample of the same texture. Wrap modes repeat; the combine
    // environments stay set after endAverage, which only unbinds unit 1, then unit 0.
    static void beginAverage(Rend::Renderer& renderer, const Core::Ref<Rend::Texture>& texture);
    static void endAverage(Rend::Renderer& renderer, const Core::Ref<Rend::Texture>& texture);

    const Core::Ref<Rend::Texture>& getSource() const { return source_; }
    const Core::Ref<Rend::Texture>& getDestination() const { return destination_; }

private:
    Core::Ref<Rend::Texture> source_;
    Core::Ref<Rend::Texture> destination_;
};

using BoxBlurEffectCreator = Core::CreatorOf<BoxBlurEffect>;

} // namespace EFX

// SplineBrushEffect: paints a brush stroke along the path "Position" has traced from the
// effect's start up to now, as stamps of the "Brush" texture added into destination alpha,
// then covers the frame outside the stroke with "Texture" (the frame shows through where
// the stroke is). The whole stroke is redrawn from the start every frame, so it grows with
// time; it needs a frame buffer with alpha bits.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/Ref.h"
#include "EFX/track/Effect.h"
#include "Rend/textures/Texture.h"

namespace EFX {

class SplineBrushEffect : public Effect {
public:
    SplineBrushEffect();

    void init() override;
    void release() override {}
    void render(Rend::Renderer* renderer, float timeSec) override;
    Core::FrameCost frameCost(SharedCosts& shared) const override; // see EFX/track/EffectCost.h

    // The stamps a render at that time draws (at most kMaxBrushStamps).
    int countStamps(float timeSec, float segmentsPerSec) const;

private:
    Core::Ref<Rend::Texture> brush_;
    Core::Ref<Rend::Texture> texture_;
};

using SplineBrushEffectCreator = Core::CreatorOf<SplineBrushEffect>;

} // namespace EFX

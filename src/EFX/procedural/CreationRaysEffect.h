// CreationRaysEffect: emits short-lived textured rays at a steady rate over its whole
// interval. Each ray starts near "Position", flies along a random straight path of length
// "Radius" and fades out over its "Duration"; "Randomness" jitters every one. Init plans
// every ray (sorted by emission time) and makes no GL call; render draws the live ones as
// one batch of lines, once also in two-pass drawing modes. Nothing is drawn without a
// renderer, a texture, a plan, or with a "LineSize" that is not positive.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/Ref.h"
#include "EFX/track/Effect.h"
#include "Math/Vector2.h"
#include "Rend/textures/Texture.h"

#include <vector>

namespace EFX {

class CreationRaysEffect : public Effect {
public:
    // Positions and texture coordinates share the unit square of the viewport, y downward.
    struct Ray {
        Math::Vector2 start, end;
        Math::Vector2 texCoords[2]; // start and end
        float size = 0;             // the length of the visible line
        float time = 0;             // emission, in show seconds
        float duration = 0;         // lifetime in seconds
    };

    CreationRaysEffect();

    void init() override;       // draw mode, texture, a fresh plan
    void release() override {} // the plan and the texture stay until the next init
    void render(Rend::Renderer* renderer, float timeSec) override;
    Core::FrameCost frameCost(SharedCosts& shared) const override; // see EFX/track/EffectCost.h

    static bool compareRays(const Ray& a, const Ray& b) { return a.time < b.time; }

    const std::vector<Ray>& getRays() const { return rays_; }
    const Core::Ref<Rend::Texture>& getTexture() const { return texture_; }

private:
    Core::Ref<Rend::Texture> texture_;
    std::vector<Ray> rays_;
};

using CreationRaysEffectCreator = Core::CreatorOf<CreationRaysEffect>;

} // namespace EFX

// CreationQuadsEffect: emits short-lived textured squares at a steady rate over its whole
// interval. Each square starts near "Position", flies along a random straight path of
// length "Radius", keeps the patch of the texture that lay around its start and fades out
// over its "Duration"; "Randomness" jitters every one. Init plans every square (sorted by
// emission time) and makes no GL call; render draws the live ones as one batch of quads
// per pass. Nothing is drawn without a renderer, a texture or a plan.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/Ref.h"
#include "EFX/track/Effect.h"
#include "Math/Vector2.h"
#include "Math/Vector4.h"
#include "Rend/textures/Texture.h"

#include <vector>

namespace EFX {

class CreationQuadsEffect : public Effect {
public:
    // Positions and texture coordinates share the unit square of the viewport, y downward.
    struct Quad {
        Math::Vector2 start, end;    // the centre's path
        Math::Vector2 corners[4];    // offsets from the moving centre
        Math::Vector2 texCoords[4];  // start + corners[i]
        float size = 0;              // the side of the square
        float time = 0;              // emission, in show seconds
        float duration = 0;          // lifetime in seconds
    };

    CreationQuadsEffect();

    void init() override;       // draw mode, texture, a fresh plan
    void release() override {} // the plan and the texture stay until the next init
    void render(Rend::Renderer* renderer, float timeSec) override;
    Core::FrameCost frameCost(SharedCosts& shared) const override; // see EFX/track/EffectCost.h

    // Every quad live at the time in one GL_QUADS batch, its alpha baseAlpha faded by age.
    void drawQuad(float timeSec, float baseAlpha, Math::Vector4 color) const;

    static bool compareQuads(const Quad& a, const Quad& b) { return a.time < b.time; }

    const std::vector<Quad>& getQuads() const { return quads_; }
    const Core::Ref<Rend::Texture>& getTexture() const { return texture_; }

private:
    Core::Ref<Rend::Texture> texture_;
    std::vector<Quad> quads_;
};

using CreationQuadsEffectCreator = Core::CreatorOf<CreationQuadsEffect>;

} // namespace EFX

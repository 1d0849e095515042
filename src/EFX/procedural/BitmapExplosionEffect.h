// BitmapExplosionEffect: turns a picture into one particle per pixel, each a small
// screen-aligned quad textured with "Particle" and tinted with its pixel's colour. At
// "Explode" 0 the particles form the picture around "Position", turned by "Angle"; as
// "Explode" grows each flies along its own velocity, mostly away from the viewer. The
// particles are built at init from the picture's pixels; render only places them.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/Ref.h"
#include "EFX/track/Effect.h"
#include "Math/Vector3.h"
#include "Math/Vector4.h"
#include "Rend/textures/Texture.h"

#include <vector>

namespace EFX {

class BitmapExplosionEffect : public Effect {
public:
    struct Particle {
        Math::Vector3 base{0, 0, 0};     // at explode 0, before the width and height scales
        Math::Vector3 current{0, 0, 0};  // where the last draw put it
        Math::Vector3 velocity{0, 0, 0};
        Math::Vector4 color{0, 0, 0, 1}; // the pixel's RGBA in 0..1
        float size = 0;                  // half the quad's side, in view units
    };

    BitmapExplosionEffect();

    void init() override;
    void release() override;
    void render(Rend::Renderer* renderer, float timeSec) override;
    Core::FrameCost frameCost(SharedCosts& shared) const override; // see EFX/track/EffectCost.h

    const std::vector<Particle>& getParticles() const { return particles_; }

private:
    void drawParticles(float xScale, float yScale, float explode, Math::Vector4 color);
    double fillViews() const; // a pass of the particles' squares, each at most the view

    Core::Ref<Rend::Texture> texture_;
    Core::Ref<Rend::Texture> particleTexture_;
    std::vector<Particle> particles_;
};

using BitmapExplosionEffectCreator = Core::CreatorOf<BitmapExplosionEffect>;

} // namespace EFX

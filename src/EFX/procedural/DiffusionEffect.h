// DiffusionEffect: covers the viewport with a texture drawn through a regular grid of
// quads whose vertices stay put while each render moves every grid point's texture
// coordinate, from its undisplaced value, by one of ten analytic fields ("Type", shaped by
// "Scale"): shifted, zoomed, swirled, bent or warped. Init builds the grid and makes no GL
// call; a null renderer, a missing texture or a resolution below 1 draw nothing.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/Ref.h"
#include "EFX/track/Effect.h"
#include "Math/Vector2.h"
#include "Rend/textures/Texture.h"

#include <cstdint>
#include <vector>

namespace EFX {

class DiffusionEffect : public Effect {
public:
    DiffusionEffect();

    void init() override;    // draw mode, texture, a fresh (R + 1) x (R + 1) grid
    void release() override; // frees the grid; resolution and texture stay
    void render(Rend::Renderer* renderer, float timeSec) override;
    Core::FrameCost frameCost(SharedCosts& shared) const override; // see EFX/track/EffectCost.h

    // Recomputes every grid point's texture coordinate for the time (render's first step).
    void updateTexCoords(float timeSec);
    // The grid as textured quads in the current colour, in the unit square's coordinates.
    void drawGrid() const;
    // A debugging view render never draws: green lines from each point's undisplaced
    // coordinate to its current one, then the grid outlined in white.
    void drawDebugGrid() const;

    int32_t getResolution() const { return resolution_; } // 0 when below 1 at init
    // Point (i, j): column i from the left, row j from the top, both 0..R.
    const Math::Vector2& getTexCoord(int32_t i, int32_t j) const { return grid_[index(i, j)]; }
    const std::vector<Math::Vector2>& getGrid() const { return grid_; }
    const Core::Ref<Rend::Texture>& getTexture() const { return texture_; }

private:
    size_t index(int32_t i, int32_t j) const { return size_t(i) * size_t(resolution_ + 1) + size_t(j); }

    int32_t resolution_ = 0;
    std::vector<Math::Vector2> grid_; // column by column
    Core::Ref<Rend::Texture> texture_;
};

using DiffusionEffectCreator = Core::CreatorOf<DiffusionEffect>;

} // namespace EFX

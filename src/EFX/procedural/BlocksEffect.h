// BlocksEffect: cuts the view into a grid of tiles, each showing its own cell of a texture,
// that fly straight away from a point and turn about their centres as "Closure" goes from
// 0 (the intact picture) to 1 (every tile at its full random distance and turn). The tiles
// and their random distances and turns are planned at init; render only places them.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/Ref.h"
#include "EFX/track/Effect.h"
#include "Math/Vector2.h"
#include "Math/Vector4.h"
#include "Rend/textures/Texture.h"

#include <vector>

namespace EFX {

class BlocksEffect : public Effect {
public:
    // One tile, in the unit square of the view (x right, y down).
    struct Block {
        Math::Vector2 centre{0, 0};     // at rest
        Math::Vector2 corners[4] = {};  // the cell at rest, also its texture coordinates
        float angle = 0;                // degrees, the turn reached at closure 1
        float distance = 0;             // the flight reached at closure 1
    };

    BlocksEffect();

    void init() override;
    void release() override;
    void render(Rend::Renderer* renderer, float timeSec) override;
    Core::FrameCost frameCost(SharedCosts& shared) const override; // see EFX/track/EffectCost.h

    const std::vector<Block>& getBlocks() const { return blocks_; }
    const Core::Ref<Rend::Texture>& getTexture() const { return texture_; }

private:
    void drawBlocks(float timeSec, float closure, float outline, Math::Vector2 position, Math::Vector4 color) const;

    float halfTileWidth_ = 0;
    float halfTileHeight_ = 0;
    Core::Ref<Rend::Texture> texture_;
    std::vector<Block> blocks_;
};

using BlocksEffectCreator = Core::CreatorOf<BlocksEffect>;

} // namespace EFX

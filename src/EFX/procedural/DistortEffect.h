// DistortEffect: covers the view with one texture drawn through a regular grid of quads
// whose texture coordinates are shaken at random every 1/"Frequency" seconds, so that the
// picture jitters in steps. Positions never move; between two jitters the pattern holds.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/Ref.h"
#include "EFX/track/Effect.h"
#include "Math/Vector2.h"
#include "Rend/textures/Texture.h"

#include <vector>

namespace EFX {

class DistortEffect : public Effect {
public:
    DistortEffect();

    void init() override;
    void release() override {}
    void update(float timeSec) override;
    void render(Rend::Renderer* renderer, float timeSec) override;
    Core::FrameCost frameCost(SharedCosts& shared) const override; // see EFX/track/EffectCost.h

    // Grid points row by row, (rows + 1) · (cols + 1) of them; empty without geometry.
    int getRows() const { return rows_; }
    int getCols() const { return cols_; }
    const std::vector<Math::Vector2>& getPositions() const { return positions_; }
    const std::vector<Math::Vector2>& getTexCoords() const { return texCoords_; }
    float getLastJitterTime() const { return lastJitterSec_; }

private:
    void drawGrid() const;

    int rows_ = 0;
    int cols_ = 0;
    float lastJitterSec_ = 0;
    Core::Ref<Rend::Texture> texture_;
    std::vector<Math::Vector2> positions_;
    std::vector<Math::Vector2> texCoords_;
};

using DistortEffectCreator = Core::CreatorOf<DistortEffect>;

} // namespace EFX

// DeformerEffect: draws a texture over the view through a regular grid and distorts it by
// moving the grid's texture coordinates. The distortion is made of short deformations
// planned at init, "Segments" a second over the effect's interval, each with its offsets
// precomputed for its own rectangle of the grid; every update resets the grid and adds the
// offsets of the deformations active at that time. No trigonometry runs per frame. The
// offsets of all deformations lie in one block, each deformation's after the one before;
// the plan is reserved on the show's memory account (Core/budget/MemoryBudget.h) first.
#pragma once

#include "Core/budget/MemoryBudget.h"
#include "Core/stream/ClassRegistry.h"
#include "Core/Ref.h"
#include "EFX/track/Effect.h"
#include "Math/Vector2.h"
#include "Rend/textures/Texture.h"

#include <vector>

namespace EFX {

class DeformerEffect : public Effect {
public:
    enum Operator { kNothing, kTwirl, kExpand, kTrumpet, kReflect, kCenterOut, kWave };

    struct Deformation {
        float start = 0;     // show seconds
        float duration = 0;  // active from start to start + duration, both included
        int x0 = 0, y0 = 0;  // the rectangle's first grid column and row
        int h = -1, w = -1;  // its row and column spans; -1: no rectangle (never active)
        size_t firstOffset = 0; // its offsets in the effect's block, row by row

        size_t offsetCount() const { return h < 0 ? 0 : size_t(h + 1) * size_t(w + 1); }
    };

    static bool compareDeformations(const Deformation& a, const Deformation& b) { return a.start < b.start; }

    DeformerEffect();

    void init() override;
    void release() override;
    void update(float timeSec) override;
    void render(Rend::Renderer* renderer, float timeSec) override;
    Core::FrameCost frameCost(SharedCosts& shared) const override; // see EFX/track/EffectCost.h

    // The grid's texture coordinates row by row, (rows + 1) · (cols + 1) of them; empty
    // without geometry.
    int getRows() const { return rows_; }
    int getCols() const { return cols_; }
    const std::vector<Math::Vector2>& getGrid() const { return grid_; }
    const std::vector<Deformation>& getDeformations() const { return deformations_; }
    const Math::Vector2* offsetsOf(const Deformation& deformation) const
    {
        return offsets_.data() + deformation.firstOffset;
    }

private:
    void resetGrid();
    void planDeformations(float randomness, float segmentsPerSec);
    void drawGrid() const;

    int rows_ = 0;
    int cols_ = 0;
    Core::Ref<Rend::Texture> texture_;
    std::vector<Math::Vector2> grid_;
    std::vector<Deformation> deformations_;
    std::vector<Math::Vector2> offsets_; // every deformation's, in one block
    Core::MemoryBudget::Reservation planBytes_; // the three lists above, on the show's account
    bool initPending_ = true; // until the first init, and again after a release
};

using DeformerEffectCreator = Core::CreatorOf<DeformerEffect>;

} // namespace EFX

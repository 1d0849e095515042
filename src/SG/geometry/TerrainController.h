// SG::TerrainController ("TerrainCtrl"): animates a terrain's scale, patch size and the two
// camera deltas. A change of scale or patch size rebuilds the grid from the terrain's own
// height map; the index list is rebuilt by the next draw. On any other owner, or without
// one, it does nothing. No fields of its own in the stream.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/variables/Value.h"
#include "Core/variables/VectorValue.h"
#include "SG/core/Controller.h"

namespace SG {

class TerrainController : public Controller {
public:
    TerrainController();

    void apply(float timeSec) override;
    // A rebuild of the owner's grid every frame (Terrain::rebuildCost); nothing on any
    // other owner.
    Core::FrameCost frameCost() const override;

private:
    Core::Vector3Value scale_;
    Core::IntegerValue patchSize_; // the chosen entry's value
    Core::FloatValue movementDelta_;
    Core::FloatValue rotationDelta_;
};

using TerrainControllerCreator = Core::CreatorOf<TerrainController>;

} // namespace SG

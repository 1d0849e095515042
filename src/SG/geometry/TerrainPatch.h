// SG::TerrainPatch: one square of a terrain's grid, with the detail level of the current
// selection, its bounding sphere in the terrain's own coordinates and its four neighbours.
#pragma once

#include "Math/Vector3.h"
#include "Vis/BoundingSphere.h"

#include <cstdint>

namespace SG {

struct TerrainPatch {
    int32_t lod = 0;             // -1: outside the frustum, not drawn
    Math::Vector3 centre;        // of bounds
    Vis::BoundingSphere bounds;  // around the patch's vertices, terrain space
    TerrainPatch* zMinus = nullptr; // one patch row lower; none at the border
    TerrainPatch* zPlus = nullptr;
    TerrainPatch* xMinus = nullptr; // one patch column lower
    TerrainPatch* xPlus = nullptr;
};

} // namespace SG

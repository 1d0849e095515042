// The fixed cost of a mesh copy drawn in a frame of its own (an array cell, a particle's
// copy): its matrix pushed, set and popped. On llvmpipe that costs about 20 us, some 30
// times a plain index-batch draw (benchmarks/SG/bench_frame_budget), so such a copy counts
// this many draw calls besides its batches.
#pragma once

#include "Core/budget/FrameCost.h"
#include "SG/mesh/Mesh.h"

namespace SG {

constexpr double kMeshCopyDraws = 4;

// The mesh's draw and its copy's own frame.
inline Core::FrameCost meshCopyCost(const Mesh& mesh)
{
    Core::FrameCost cost = mesh.drawCost();
    if (cost.draws > 0)
        cost.draws += kMeshCopyDraws;
    return cost;
}

} // namespace SG

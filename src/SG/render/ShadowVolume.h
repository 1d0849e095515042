// ShadowVolume: builds a mesh's stencil shadow volume for one light into the mesh's reused
// shadow-volume vector, on the CPU and without GL: three Math::Vector4 per triangle, in the
// mesh's own space, w = 1 for a vertex that stays, w = 0 for one the extrusion program moves
// away from the light. Also marks each face's backFacing. The caller checks the mesh's
// flags (edges and shadow casting) first; edge and face indices are trusted as the mesh
// builders made them.
// `mostTriangles`: what the frame can still take. A build stops as soon as the volume holds
// more (at most two more), so a volume the frame's tally will refuse is never built whole;
// every face is still classified.
#pragma once

#include "Math/Vector3.h"

#include <cstddef>
#include <limits>

namespace SG {

class Mesh;

// The faces towards the light as they are, those turned away at infinity when the light
// lies outside the mesh's bounding sphere, and sides along the silhouette (an open edge
// always counts).
void buildPointLightShadowVolume(Mesh& mesh, const Math::Vector3& lightPosition,
                                 size_t mostTriangles = std::numeric_limits<size_t>::max());

// `towardsLight`: the direction to the light. The faces towards the light as they are,
// every face at infinity (those turned towards the light reversed), and sides only along
// edges between two faces.
void buildDirectionalLightShadowVolume(Mesh& mesh, const Math::Vector3& towardsLight,
                                       size_t mostTriangles = std::numeric_limits<size_t>::max());

} // namespace SG

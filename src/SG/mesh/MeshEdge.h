// MeshEdge and MeshFaceEdges: the edges of a mesh with the faces on either side, and for each
// face the edges along its corners and the faces across them.
#pragma once

#include <cstdint>

namespace SG {

struct MeshEdge {
    uint32_t a = 0, b = 0;    // vertex indices; must not change once the edge is listed
    int32_t firstFace = -1;
    int32_t secondFace = -1;  // -1: an open edge
};

struct MeshFaceEdges {
    int32_t edges[3] = {-1, -1, -1};      // edge j runs from corner j to corner (j + 1) % 3
    int32_t neighbours[3] = {-1, -1, -1}; // the face across edge j; -1 for none
};

} // namespace SG

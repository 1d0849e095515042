// MeshEdgeIndex: finds the first listed edge between two vertices without scanning the edge
// list: for each lower vertex index, a chain of the edges that have it as their lower end.
// Linear to build, a few steps per lookup. Knows nothing of faces.
#pragma once

#include "SG/mesh/MeshEdge.h"

#include <cstdint>
#include <vector>

namespace SG {

class MeshEdgeIndex {
public:
    void clear();
    void reserve(uint32_t vertexCount, uint32_t edgeCount);
    void add(int32_t edge, uint32_t a, uint32_t b); // edge = its position in the list
    // The lowest-positioned edge of `edges` joining a and b (either order), or -1.
    int32_t find(const std::vector<MeshEdge>& edges, uint32_t a, uint32_t b) const;

private:
    std::vector<int32_t> heads; // by lower vertex: the last edge added there, -1 for none
    std::vector<int32_t> next;  // by edge: the edge added before it at the same lower vertex
};

} // namespace SG

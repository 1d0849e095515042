#include "SG/mesh/MeshEdgeIndex.h"

#include <algorithm>

namespace SG {

void MeshEdgeIndex::clear()
{
    heads.clear();
    next.clear();
}

void MeshEdgeIndex::reserve(uint32_t vertexCount, uint32_t edgeCount)
{
    if (heads.size() < vertexCount)
        heads.resize(vertexCount, -1);
    next.reserve(edgeCount);
}

void MeshEdgeIndex::add(int32_t edge, uint32_t a, uint32_t b)
{
    const uint32_t low = std::min(a, b);
    if (low >= heads.size())
        heads.resize(size_t(low) + 1, -1);
    if (next.size() <= size_t(edge))
        next.resize(size_t(edge) + 1, -1);
    next[edge] = heads[low];
    heads[low] = edge;
}

int32_t MeshEdgeIndex::find(const std::vector<MeshEdge>& edges, uint32_t a, uint32_t b) const
{
    const uint32_t low = std::min(a, b), high = std::max(a, b);
    if (low >= heads.size())
        return -1;
    // Chains run from the newest edge to the oldest: the last match is the first listed.
    int32_t found = -1;
    for (int32_t e = heads[low]; e >= 0; e = next[e]) {
        const MeshEdge& edge = edges[e];
        if (std::max(edge.a, edge.b) == high)
            found = e;
    }
    return found;
}

} // namespace SG

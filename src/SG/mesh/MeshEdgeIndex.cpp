#include "SG/mesh/MeshEdgeIndex.h"

#include <algorithm>

namespace SG {

namespace {

uint64_t pairKey(uint32_t low, uint32_t high)
{
    return (uint64_t(low) << 32) | high;
}

} // namespace

void MeshEdgeIndex::clear()
{
    heads.clear();
    lengths.clear();
    next.clear();
    hashed.clear();
    indexed = 0;
}

void MeshEdgeIndex::reserve(size_t vertexCount, size_t edgeCount)
{
    if (heads.size() < vertexCount) {
        heads.resize(vertexCount, -1);
        lengths.resize(vertexCount, 0);
    }
    next.reserve(edgeCount);
}

void MeshEdgeIndex::add(const std::vector<MeshEdge>& edges, int32_t edge)
{
    const uint32_t low = std::min(edges[edge].a, edges[edge].b), high = std::max(edges[edge].a, edges[edge].b);
    if (low >= heads.size())
        reserve(size_t(low) + 1, 0);
    next.push_back(-1);
    if (++lengths[low] <= kLongChain) {
        next[edge] = heads[low];
        heads[low] = edge;
        return;
    }
    if (lengths[low] == kLongChain + 1) { // crowded from now on: its chain moves to the hash
        for (int32_t e = heads[low]; e >= 0; e = next[e])
            hashed[pairKey(low, std::max(edges[e].a, edges[e].b))] = e; // walked newest first: the oldest wins
        heads[low] = -1;
    }
    hashed.emplace(pairKey(low, high), edge); // keeps the first
}

int32_t MeshEdgeIndex::find(const std::vector<MeshEdge>& edges, uint32_t a, uint32_t b)
{
    if (edges.size() < indexed)
        clear(); // the list was emptied behind our back
    for (; indexed < edges.size(); ++indexed)
        add(edges, int32_t(indexed));
    const uint32_t low = std::min(a, b), high = std::max(a, b);
    if (low >= heads.size())
        return -1;
    if (lengths[low] > kLongChain) {
        const auto found = hashed.find(pairKey(low, high));
        return found != hashed.end() ? found->second : -1;
    }
    // Chains run from the newest edge to the oldest: the last match is the first listed.
    int32_t found = -1;
    for (int32_t e = heads[low]; e >= 0; e = next[e])
        if (std::max(edges[e].a, edges[e].b) == high)
            found = e;
    return found;
}

} // namespace SG

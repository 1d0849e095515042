// MeshEdgeIndex: finds the first listed edge between two vertices without scanning the edge
// list. Edges are chained by their lower vertex, which keeps lookups on a mesh's neighbouring
// vertices close in memory; a vertex with many edges (a fan's centre) moves its edges to a hash
// of the vertex pair, so no lookup walks a long chain. It follows the list lazily: edges
// appended since the last lookup are indexed by the next one. Knows nothing of faces.
#pragma once

#include "SG/mesh/MeshEdge.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace SG {

class MeshEdgeIndex {
public:
    static constexpr uint32_t kLongChain = 16; // edges of one lower vertex before it is hashed

    void clear();
    void reserve(size_t vertexCount, size_t edgeCount);
    // The lowest-positioned edge of `edges` joining a and b (either order), or -1. The edges
    // already indexed must not have changed their vertices.
    int32_t find(const std::vector<MeshEdge>& edges, uint32_t a, uint32_t b);

private:
    void add(const std::vector<MeshEdge>& edges, int32_t edge);

    std::vector<int32_t> heads;    // by lower vertex: its newest chained edge, -1 for none
    std::vector<uint32_t> lengths; // by lower vertex: edges it has; above kLongChain it is hashed
    std::vector<int32_t> next;     // by edge: the edge chained before it
    std::unordered_map<uint64_t, int32_t> hashed; // (lower, higher) -> first edge, for crowded vertices
    size_t indexed = 0;            // edges [0, indexed) are indexed
};

} // namespace SG

// LwoEdgeIndex: for the triangles of an LWO2 layer, which corner edge (triangle t, corner j,
// from corner j to j + 1) first joins the same two points, in triangle order. Built in
// linear time from buckets by lower point (a bucket sorted only when it is large), so that a
// point shared by very many triangles costs no more than a sort. Knows nothing of meshes.
#pragma once

#include <cstdint>
#include <vector>

class LwoEdgeIndex {
public:
    // `corners`: three point indices per triangle, each below `pointCount`.
    LwoEdgeIndex(const std::vector<uint32_t>& corners, uint32_t pointCount);

    // The first corner edge (3 t + j) joining the points of corner edge `edge`: itself when
    // it is the first.
    uint32_t first(uint32_t edge) const { return first_[edge]; }

private:
    std::vector<uint32_t> first_;
};

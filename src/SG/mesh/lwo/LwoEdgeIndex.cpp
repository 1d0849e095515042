/*
 * Maps each corner edge to the lowest-numbered one joining the same two points, in either
 * direction. A counting sort groups the edges by lower point, then each group is matched by higher
 * point, pairwise when small and by sorting when large. Both ways need the groups in ascending
 * edge order.
 */
#include "SG/mesh/lwo/LwoEdgeIndex.h"

#include <algorithm>

LwoEdgeIndex::LwoEdgeIndex(const std::vector<uint32_t>& corners, uint32_t pointCount)
{
    const uint32_t edges = uint32_t(corners.size());
    auto ends = [&](uint32_t e) {
        // The next corner wraps within the triangle: edge 5 runs from corners[5] to corners[3].
        const uint32_t a = corners[e], b = corners[e - e % 3 + (e % 3 + 1) % 3];
        return std::pair<uint32_t, uint32_t>(std::min(a, b), std::max(a, b));
    };
    // Corner edges by lower point, each bucket in edge order.
    std::vector<uint32_t> offsets(size_t(pointCount) + 1, 0);
    // Counting one slot up makes the sums bucket starts: triangle 0, 1, 2 gives offsets 0, 2, 3,
    // 3.
    for (uint32_t e = 0; e < edges; ++e)
        ++offsets[ends(e).first + 1];
    for (size_t p = 1; p < offsets.size(); ++p)
        offsets[p] += offsets[p - 1];
    std::vector<uint32_t> bucket(edges);
    {
        std::vector<uint32_t> fill(offsets.begin(), offsets.end() - 1);
        for (uint32_t e = 0; e < edges; ++e)
            bucket[fill[ends(e).first]++] = e;
    }
    first_.resize(edges);
    for (uint32_t p = 0; p < pointCount; ++p) {
        uint32_t* begin = bucket.data() + offsets[p];
        uint32_t* end = bucket.data() + offsets[p + 1];
        if (end - begin <= 16) {
            for (uint32_t* i = begin; i != end; ++i) {
                first_[*i] = *i;
                for (uint32_t* j = begin; j != i; ++j)
                    if (ends(*j).second == ends(*i).second) {
                        // Entry j is already resolved, so this is the group's first edge.
                        first_[*i] = first_[*j];
                        break;
                    }
            }
            continue;
        }
        // Stable by higher point: each run starts with its first edge.
        std::stable_sort(begin, end, [&](uint32_t a, uint32_t b) { return ends(a).second < ends(b).second; });
        for (uint32_t* i = begin; i != end; ++i)
            first_[*i] = i != begin && ends(*(i - 1)).second == ends(*i).second ? first_[*(i - 1)] : *i;
    }
}

// LayerBound: how many times, at most, a set of triangles covers its bounds' screen area
// from any side. Seen along a unit direction d, the triangles cover at most
// sum_k P_k |d_k| (P_k: their total area projected across axis k) and a box with faces F_k
// covers sum_k F_k |d_k|, so the ratio is at most max_k P_k / F_k. The box is the
// triangles' own, each side widened to at least a quarter of the longest: a box that thin
// would count a flat sheet's edge-on slivers as layers seen from its face. The widened box
// still lies inside the cube around the bounding sphere, whose screen rectangle a draw
// multiplies by these layers: a pile of view-sized quads counts each of them.
#pragma once

#include "Math/Vector3.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace Rend {

class LayerBound {
public:
    void add(const Math::Vector3& a, const Math::Vector3& b, const Math::Vector3& c)
    {
        const Math::Vector3 n = (b - a).cross(c - a); // twice the area, per axis plane
        if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z))
            return; // not drawn
        twiceArea_[0] += std::fabs(double(n.x));
        twiceArea_[1] += std::fabs(double(n.y));
        twiceArea_[2] += std::fabs(double(n.z));
        for (const Math::Vector3* p : {&a, &b, &c}) {
            const double q[3] = {p->x, p->y, p->z};
            for (int k = 0; k < 3; ++k)
                low_[k] = std::min(low_[k], q[k]), high_[k] = std::max(high_[k], q[k]);
        }
    }

    // At least 1; 1 for triangles of no area.
    double layers() const
    {
        double side[3];
        for (int k = 0; k < 3; ++k)
            side[k] = high_[k] - low_[k];
        const double longest = std::max({side[0], side[1], side[2]});
        if (!(longest > 0) || !std::isfinite(longest))
            return 1;
        for (double& s : side)
            s = std::max(s, longest / 4);
        const double ratio = std::max({twiceArea_[0] / (side[1] * side[2]), twiceArea_[1] / (side[0] * side[2]),
                                       twiceArea_[2] / (side[0] * side[1])}) /
                             2;
        return std::isfinite(ratio) ? std::max(1.0, ratio) : 1.0;
    }

    // Of an indexed triangle list; `position(i)` gives vertex i. A triangle with a corner
    // past `vertexCount` is left out.
    template <class Position>
    static double ofTriangles(const uint32_t* indices, size_t indexCount, size_t vertexCount, Position position)
    {
        LayerBound bound;
        for (size_t i = 0; i + 2 < indexCount; i += 3)
            if (indices[i] < vertexCount && indices[i + 1] < vertexCount && indices[i + 2] < vertexCount)
                bound.add(position(indices[i]), position(indices[i + 1]), position(indices[i + 2]));
        return bound.layers();
    }

private:
    double twiceArea_[3] = {0, 0, 0};
    double low_[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    double high_[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
};

} // namespace Rend

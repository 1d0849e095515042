// MeshEdgePlanes: for one face, the three planes through its edges (corner 0->1, 1->2, 2->0),
// perpendicular to the face with normals pointing into the triangle. A point of the face plane
// lies inside the triangle when it is on or in front of all three.
#pragma once

#include "Math/Plane.h"

namespace SG {

struct MeshEdgePlanes {
    Math::Plane planes[3];

    bool contains(const Math::Vector3& p) const
    {
        return planes[0].distance(p) >= 0 && planes[1].distance(p) >= 0 && planes[2].distance(p) >= 0;
    }
};

} // namespace SG

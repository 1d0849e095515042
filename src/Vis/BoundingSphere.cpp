/*
 * Tests a sphere against the frustum, another sphere or a box; both overlap tests compare summed
 * reaches with the centre distance.
 */
#include "Vis/BoundingSphere.h"

#include "Vis/BoundingBox.h"
#include "Vis/Frustum.h"

#include <algorithm>

namespace Vis {

bool BoundingSphere::isVisible(const Frustum& frustum) const { return frustum.containsSphere(centre_, radius_); }

bool BoundingSphere::intersectsSphere(const BoundingSphere& other) const
{
    return radius_ + other.radius_ > centre_.distance(other.centre_);
}

bool BoundingSphere::intersectsBox(const BoundingBox& box) const
{
    // Half extents (1, 1, 4) count as reach 4 in every direction, even along x.
    const Math::Vector3& e = box.getExtents();
    return radius_ + std::max({e.x, e.y, e.z}) > centre_.distance(box.getCenter());
}

} // namespace Vis

/*
 * Builds the box and answers containment by testing points. A box or a sphere is inside when two
 * opposite corners of its axis-aligned extent are. Visibility is left to the frustum.
 */
#include "Vis/BoundingBox.h"

#include "Vis/BoundingSphere.h"
#include "Vis/Frustum.h"

#include <cmath>

namespace Vis {

// Corners at 2 and 6 on an axis give half extent 2 and centre 4. Swapped corners give negative
// extents, and then no point is inside.
BoundingBox::BoundingBox(const Math::Vector3& minCorner, const Math::Vector3& maxCorner)
    : extents_((maxCorner - minCorner) * 0.5f)
{
    centre_ = minCorner + extents_;
}

bool BoundingBox::isVisible(const Frustum& frustum) const { return frustum.containsBox(centre_, extents_); }

bool BoundingBox::containsPoint(const Math::Vector3& p) const
{
    const Math::Vector3 d = p - centre_;
    return std::fabs(d.x) < extents_.x && std::fabs(d.y) < extents_.y && std::fabs(d.z) < extents_.z;
}

bool BoundingBox::containsBox(const BoundingBox& other) const
{
    // As faces count as outside, a box does not contain itself.
    return containsPoint(other.getMin()) && containsPoint(other.getMax());
}

bool BoundingBox::containsSphere(const BoundingSphere& sphere) const
{
    const float r = sphere.getRadius();
    const Math::Vector3 reach(r, r, r);
    return containsPoint(sphere.getCenter() - reach) && containsPoint(sphere.getCenter() + reach);
}

void BoundingBox::makeCube()
{
    const float s = std::fmax(extents_.x, std::fmax(extents_.y, extents_.z));
    extents_ = Math::Vector3(s, s, s);
}

void BoundingBox::getCorners(Math::Vector3 corners[8]) const
{
    // Bits 0, 1 and 2 of i pick the side in x, y and z: i = 5 gives +x, -y, +z.
    for (int i = 0; i < 8; ++i)
        corners[i] = Math::Vector3(i & 1 ? centre_.x + extents_.x : centre_.x - extents_.x,
                                   i & 2 ? centre_.y + extents_.y : centre_.y - extents_.y,
                                   i & 4 ? centre_.z + extents_.z : centre_.z - extents_.z);
}

} // namespace Vis

/*
 * Brings the planes to unit length and tests a box by its eight corners. The tolerance in
 * containsBox() is a world distance only for unit normals, so normalize() belongs before it.
 */
#include "Vis/Frustum.h"

#include "Vis/BoundingBox.h"

namespace Vis {

void Frustum::normalize()
{
    for (Math::Plane& plane : planes_)
        plane.normalize();
}

bool Frustum::containsBox(const Math::Vector3& centre, const Math::Vector3& halfExtents) const
{
    constexpr float kTolerance = 0.1f;
    BoundingBox box;
    box.setCenter(centre);
    box.setExtents(halfExtents);
    Math::Vector3 corners[8];
    box.getCorners(corners);

    // Outcodes over opposite plane pairs; the box is hidden only when every corner
    // is outside the same plane.
    const auto outside = [&](int plane, const Math::Vector3& p) {
        return planes_[plane].distance(p) < -kTolerance;
    };
    // All bits set, so the first AND takes over the first corner's code unchanged.
    unsigned all = ~0u;
    for (const Math::Vector3& p : corners) {
        unsigned code = 0;
        if (outside(Near, p))
            code |= 1;
        else if (outside(Far, p))
            code |= 2;
        if (outside(Left, p))
            code |= 4;
        else if (outside(Right, p))
            code |= 8;
        if (outside(Top, p))
            code |= 16;
        else if (outside(Bottom, p))
            code |= 32;
        // A box reaching past both the left and the right plane has corners with codes 4 and 8; 4
        // & 8 is 0, so it counts as visible.
        all &= code;
    }
    return all == 0;
}

} // namespace Vis

// Frustum: the view volume as six planes whose normals point inwards (index 0 left,
// 1 right, 2 top, 3 bottom, 4 near, 5 far). Tests points, spheres and boxes; it does
// not build its planes from matrices (the renderer fills them).
#pragma once

#include "Math/Plane.h"
#include "Math/Vector3.h"

namespace Vis {

class Frustum {
public:
    enum { Left, Right, Top, Bottom, Near, Far, PlaneCount };

    Frustum() = default; // six zero planes: everything counts as inside

    void setPlane(int index, const Math::Plane& plane) { planes_[index] = plane; } // index 0-5, unchecked
    const Math::Plane& getPlane(int index) const { return planes_[index]; }
    Math::Plane& getPlane(int index) { return planes_[index]; }

    void normalize(); // each plane to a unit normal, so distances are in world units

    // A point on a plane is inside; so is a sphere that just touches one from outside.
    bool containsPoint(const Math::Vector3& p) const
    {
        for (const Math::Plane& plane : planes_)
            if (plane.distance(p) < 0)
                return false;
        return true;
    }
    bool containsSegment(const Math::Vector3& a, const Math::Vector3& b) const
    {
        return containsPoint(a) && containsPoint(b);
    }
    bool containsSphere(const Math::Vector3& centre, float radius) const
    {
        for (const Math::Plane& plane : planes_)
            if (plane.distance(centre) < -radius)
                return false;
        return true;
    }
    // Conservative: false only when all eight corners lie more than 0.1 outside one
    // and the same plane.
    bool containsBox(const Math::Vector3& centre, const Math::Vector3& halfExtents) const;

private:
    Math::Plane planes_[PlaneCount];
};

} // namespace Vis

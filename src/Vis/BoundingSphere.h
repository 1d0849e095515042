// BoundingSphere: the scene graph's bounding volume, centre and radius (default
// radius 1). Surface points count as contained; touching spheres do not intersect.
#pragma once

#include "Math/Vector3.h"
#include "Vis/Bounds.h"

namespace Vis {

class BoundingBox;

class BoundingSphere : public Bounds {
public:
    BoundingSphere() = default;
    BoundingSphere(const Math::Vector3& centre, float radius) : centre_(centre), radius_(radius) {}

    bool isVisible(const Frustum& frustum) const override;

    bool containsPoint(const Math::Vector3& p) const { return centre_.distance(p) <= radius_; }
    bool containsSegment(const Math::Vector3& a, const Math::Vector3& b) const
    {
        return containsPoint(a) && containsPoint(b);
    }
    bool intersectsSphere(const BoundingSphere& other) const;
    // The box counts as the sphere around its largest half extent.
    bool intersectsBox(const BoundingBox& box) const;

    void set(const Math::Vector3& centre, float radius)
    {
        centre_ = centre;
        radius_ = radius;
    }
    void setCenter(const Math::Vector3& centre) { centre_ = centre; }
    void setRadius(float radius) { radius_ = radius; }
    const Math::Vector3& getCenter() const { return centre_; }
    float getRadius() const { return radius_; }

private:
    Math::Vector3 centre_;
    float radius_ = 1.0f;
};

} // namespace Vis

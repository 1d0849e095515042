// BoundingBox: axis-aligned box as centre and half extents. Point containment is
// strict (a point on a face is outside).
#pragma once

#include "Math/Vector3.h"
#include "Vis/Bounds.h"

namespace Vis {

class BoundingSphere;

class BoundingBox : public Bounds {
public:
    BoundingBox() = default;
    BoundingBox(const Math::Vector3& minCorner, const Math::Vector3& maxCorner);
    BoundingBox(const Math::Vector3& centre, float halfSize) { set(centre, halfSize); }

    bool isVisible(const Frustum& frustum) const override;

    bool containsPoint(const Math::Vector3& p) const;
    bool containsSegment(const Math::Vector3& a, const Math::Vector3& b) const
    {
        return containsPoint(a) && containsPoint(b);
    }
    bool containsBox(const BoundingBox& other) const;
    bool containsSphere(const BoundingSphere& sphere) const;

    void makeCube(); // every half extent becomes the largest one
    void set(const Math::Vector3& centre, float halfSize)
    {
        centre_ = centre;
        extents_ = Math::Vector3(halfSize, halfSize, halfSize);
    }
    void setCenter(const Math::Vector3& centre) { centre_ = centre; }
    const Math::Vector3& getCenter() const { return centre_; }
    void setExtents(const Math::Vector3& halfExtents) { extents_ = halfExtents; }
    const Math::Vector3& getExtents() const { return extents_; }
    Math::Vector3 getMin() const { return centre_ - extents_; }
    Math::Vector3 getMax() const { return centre_ + extents_; }
    // (-,-,-), (+,-,-), (-,+,-), (+,+,-), (-,-,+), (+,-,+), (-,+,+), (+,+,+): x fastest.
    void getCorners(Math::Vector3 corners[8]) const;

private:
    Math::Vector3 centre_;
    Math::Vector3 extents_; // half extents
};

} // namespace Vis

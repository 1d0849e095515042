// Line: an origin and a direction kept at unit length (a zero direction stays zero).
#pragma once

#include "Math/Vector3.h"

namespace Math {

class Line {
public:
    Line() = default;
    Line(const Vector3& origin, const Vector3& direction) { set(origin, direction); }

    void set(const Vector3& origin, const Vector3& direction)
    {
        origin_ = origin;
        direction_ = direction.normalized();
    }
    void setFromPoints(const Vector3& a, const Vector3& b) { set(a, b - a); }

    const Vector3& origin() const { return origin_; }
    const Vector3& direction() const { return direction_; }

private:
    Vector3 origin_;
    Vector3 direction_;
};

} // namespace Math

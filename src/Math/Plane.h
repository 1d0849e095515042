// Plane: a·x + b·y + c·z + d = 0 with normal (a, b, c). Signed distances, plane-line
// and plane-plane intersections. A zero normal is a valid (degenerate) plane.
#pragma once

#include "Math/Line.h"
#include "Math/Vector3.h"

namespace Math {

struct Plane {
    float a = 0, b = 0, c = 0, d = 0;

    Plane() = default;
    Plane(float a_, float b_, float c_, float d_) : a(a_), b(b_), c(c_), d(d_) { normalize(); }
    Plane(const Vector3& p0, const Vector3& p1, const Vector3& p2) { setFromPoints(p0, p1, p2); }

    void set(float a_, float b_, float c_, float d_) { a = a_; b = b_; c = c_; d = d_; } // not normalised

    // Normal from the winding p0 -> p1 -> p2 (counter-clockwise seen from the front);
    // collinear points give a zero normal and d = 0.
    void setFromPoints(const Vector3& p0, const Vector3& p1, const Vector3& p2);

    Vector3 getNormal() const { return {a, b, c}; }
    float distance(const Vector3& p) const { return a * p.x + b * p.y + c * p.z + d; }

    // Scales to a unit normal; a zero normal makes all four values zero.
    Plane& normalize();

    Vector3 cross(const Vector3& v) const { return getNormal().cross(v); }

    // Only rays travelling against the normal meet the plane; whether the hit lies
    // ahead of the origin is not tested. `out` is untouched on false.
    bool intersectRay(const Vector3& origin, const Vector3& direction, Vector3& out) const;
    // The infinite line through a and b; a line parallel to the plane gives a. Always true.
    bool intersectLine(const Vector3& a, const Vector3& b, Vector3& out) const;
    bool intersect(const Line& line, Vector3& out) const;        // false when parallel
    bool intersect(const Plane& other, Line& out) const;         // false when (nearly) parallel
    // False when the centre lies farther than radius from the plane; otherwise
    // out1/out2 = centre +/- normal·(distance/radius).
    bool intersectSphere(const Vector3& centre, float radius, Vector3& out1, Vector3& out2) const;
    // The line mirrored at the plane (leaving on the side it came from), starting
    // where it meets it; false when parallel.
    bool reflect(const Line& in, Line& out) const;
};

inline float dot(const Plane& plane, const Vector3& p) { return plane.distance(p); }

inline bool perpendicularTo(const Vector3& a, const Plane& b, Vector3& out)
{
    out = a.cross(b.getNormal()).cross(b.getNormal());
    return true;
}

} // namespace Math

// Quaternion: rotation (x, y, z, w) = (axis·sin(θ/2), cos(θ/2)); default identity.
// Constructions, conversions to and from matrices, Hamilton algebra and the
// interpolations. Inversion is the conjugate: meant for unit quaternions.
#pragma once

#include "Math/Vector3.h"

namespace Math {

class Matrix3;
class Matrix4;

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    Quaternion() = default;
    Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    Quaternion(float angle, const Vector3& axis) { setAxisAngle(angle, axis); }
    Quaternion(const Vector3& from, const Vector3& to) { setRotationArc(from, to); }
    Quaternion(const Vector3& fromDir, const Vector3& fromUp, const Vector3& toDir, const Vector3& toUp)
    {
        setFromFrames(fromDir, fromUp, toDir, toUp);
    }

    void set(float x_, float y_, float z_, float w_) { x = x_; y = y_; z = z_; w = w_; }

    // A zero axis gives the identity; the axis need not be unit length.
    void setAxisAngle(float angle, const Vector3& axis);
    // angle in [0, 2π]; the axis is (0, 0, 1) when there is no turn to take it from.
    void getAxisAngle(float& angle, Vector3& axis) const;
    // Shortest rotation taking direction `from` to direction `to`; opposite
    // directions give a half turn about an axis perpendicular to `from`.
    void setRotationArc(const Vector3& from, const Vector3& to);
    // Takes fromDir to toDir and, about that direction, fromUp towards toUp.
    void setFromFrames(const Vector3& fromDir, const Vector3& fromUp, const Vector3& toDir, const Vector3& toUp);

    // The 3x3 form inverts toMatrix4's upper 3x3 (transposed convention); the 4x4
    // form inverts toMatrix3 (column-vector convention).
    void fromMatrix(const Matrix3& m);
    void fromMatrix(const Matrix4& m);
    void toMatrix3(Matrix3& out) const; // rotation for column vectors
    void toMatrix4(Matrix4& out) const; // transpose of the toMatrix3 rotation, (3,3) = 1

    Quaternion operator*(const Quaternion& r) const
    {
        return {w * r.x + x * r.w + y * r.z - z * r.y, w * r.y + y * r.w + z * r.x - x * r.z,
                w * r.z + z * r.w + x * r.y - y * r.x, w * r.w - (x * r.x + y * r.y + z * r.z)};
    }
    Quaternion& operator*=(const Quaternion& r) { return *this = *this * r; }
    Quaternion operator+(const Quaternion& r) const { return {x + r.x, y + r.y, z + r.z, w + r.w}; }
    Quaternion operator-(const Quaternion& r) const { return {x - r.x, y - r.y, z - r.z, w - r.w}; }
    Quaternion& operator+=(const Quaternion& r) { return *this = *this + r; }
    Quaternion& operator-=(const Quaternion& r) { return *this = *this - r; }
    Quaternion operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    Quaternion& operator*=(float s) { return *this = *this * s; }

    float dot(const Quaternion& r) const { return x * r.x + y * r.y + z * r.z + w * r.w; }
    float norm() const;
    Quaternion& normalize(); // zero stays zero
    Quaternion& conjugate() { x = -x; y = -y; z = -z; return *this; }
    Quaternion& invert() { return conjugate(); }
    Quaternion inverse() const { return Quaternion(*this).conjugate(); }

    Quaternion log() const;
    Quaternion exp() const;
};

inline Quaternion log(const Quaternion& q) { return q.log(); }
inline Quaternion exp(const Quaternion& q) { return q.exp(); }

// v rotated by q (the same as toMatrix3(q)·v for a unit q); both operand orders.
inline Vector3 operator*(const Quaternion& q, const Vector3& v)
{
    const Vector3 u(q.x, q.y, q.z);
    return u * (2 * u.dot(v)) + v * (q.w * q.w - u.dot(u)) + u.cross(v) * (2 * q.w);
}
inline Vector3 operator*(const Vector3& v, const Quaternion& q) { return q * v; }

// Interpolations; t is not clamped.
Quaternion lerp(const Quaternion& a, const Quaternion& b, float t); // component-wise, not normalised
// Shorter-arc spherical interpolation; above a cosine of 0.95 the unnormalised lerp.
Quaternion slerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion slerpNoInvert(const Quaternion& a, const Quaternion& b, float t); // no arc choice
// Spherical spline from q1 (t = 0) to q2 (t = 1) shaped by the control points s1, s2.
Quaternion squad(const Quaternion& q1, const Quaternion& q2, const Quaternion& s1, const Quaternion& s2, float t);
Quaternion squad(const Quaternion& q1, const Quaternion& q2, const Quaternion& s, float t);
Quaternion squadControlPoint(const Quaternion& a, const Quaternion& q, const Quaternion& b);

} // namespace Math

// Vector3: three floats (x, y, z) for positions, directions and colours. Plain value
// type; degenerate input (a zero vector) gives a documented fallback, never an error.
#pragma once

#include <cmath>

namespace Math {

struct Vector3 {
    float x = 0, y = 0, z = 0;

    Vector3() = default;
    Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    void set(float x_, float y_, float z_) { x = x_; y = y_; z = z_; }

    float operator[](int i) const { return reinterpret_cast<const float*>(this)[i]; } // i in 0..2, unchecked
    float& operator[](int i) { return reinterpret_cast<float*>(this)[i]; }

    Vector3 operator+(const Vector3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    Vector3 operator-(const Vector3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3& operator+=(const Vector3& v) { x += v.x; y += v.y; z += v.z; return *this; }
    Vector3& operator-=(const Vector3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }

    Vector3 multiply(const Vector3& v) const { return {x * v.x, y * v.y, z * v.z}; }
    float dot(const Vector3& v) const { return x * v.x + y * v.y + z * v.z; }
    Vector3 cross(const Vector3& v) const
    {
        return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
    }

    float length() const
    {
        const float s = dot(*this);
        return s == 0 ? 0.0f : std::sqrt(s);
    }
    float distance(const Vector3& p) const { return (p - *this).length(); }

    Vector3& normalize() // a zero vector stays zero
    {
        const float s = x * x + y * y + z * z;
        if (s != 0)
            *this *= 1.0f / std::sqrt(s);
        return *this;
    }
    Vector3 normalized() const { return Vector3(*this).normalize(); }

    // Completes an orthonormal frame from two axes: this = normalize(a x b), then
    // a = normalize(b x this).
    Vector3& orthonormalize(Vector3& a, const Vector3& b)
    {
        *this = a.cross(b).normalize();
        a = b.cross(*this).normalize();
        return *this;
    }

    // out = v mirrored about the axis along this vector, normalised. Always true.
    bool reflect(const Vector3& v, Vector3& out) const
    {
        const Vector3 p = normalized();
        out = (p * (2 * p.dot(v)) - v).normalize();
        return true;
    }
};

// operator[] reads the i-th float of the object: the components must be contiguous.
static_assert(sizeof(Vector3) == 3 * sizeof(float), "Vector3 components must be packed");

inline Vector3 lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }

// out = (a x b) x b: the part of a perpendicular to b, turned a quarter about b and
// scaled. Always true.
inline bool perpendicularTo(const Vector3& a, const Vector3& b, Vector3& out)
{
    out = a.cross(b).cross(b);
    return true;
}

} // namespace Math

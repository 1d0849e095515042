// Vector2: two floats (x, y) for texture coordinates and 2-D points. Plain value type.
#pragma once

#include <cmath>

namespace Math {

struct Vector2 {
    float x = 0, y = 0;

    Vector2() = default;
    Vector2(float x_, float y_) : x(x_), y(y_) {}

    void set(float x_, float y_) { x = x_; y = y_; }

    float operator[](int i) const { return reinterpret_cast<const float*>(this)[i]; } // i in 0..1, unchecked
    float& operator[](int i) { return reinterpret_cast<float*>(this)[i]; }

    Vector2 operator+(const Vector2& v) const { return {x + v.x, y + v.y}; }
    Vector2 operator-(const Vector2& v) const { return {x - v.x, y - v.y}; }
    Vector2 operator-() const { return {-x, -y}; }
    Vector2 operator*(float s) const { return {x * s, y * s}; }
    Vector2& operator+=(const Vector2& v) { x += v.x; y += v.y; return *this; }
    Vector2& operator-=(const Vector2& v) { x -= v.x; y -= v.y; return *this; }
    Vector2& operator*=(float s) { x *= s; y *= s; return *this; }

    float dot(const Vector2& v) const { return x * v.x + y * v.y; }
    float length() const { return std::sqrt(x * x + y * y); }
    float distance(const Vector2& p) const { return (p - *this).length(); }

    Vector2& normalize() // a zero vector stays zero
    {
        const float s = x * x + y * y;
        if (s != 0)
            *this *= 1.0f / std::sqrt(s);
        return *this;
    }
};

// operator[] reads the i-th float of the object: the components must be contiguous.
static_assert(sizeof(Vector2) == 2 * sizeof(float), "Vector2 components must be packed");

inline Vector2 lerp(const Vector2& a, const Vector2& b, float t) { return a + (b - a) * t; }

} // namespace Math

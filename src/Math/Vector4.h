// Vector4: four floats (x, y, z, w), also RGBA colours (w is alpha). Defaults to
// (0, 0, 0, 1), not all zeros.
#pragma once

#include "Math/Vector3.h"

namespace Math {

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 1;

    Vector4() = default;
    Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    Vector4(const Vector3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

    float operator[](int i) const { return reinterpret_cast<const float*>(this)[i]; } // i in 0..3, unchecked
    float& operator[](int i) { return reinterpret_cast<float*>(this)[i]; }

    Vector4 operator+(const Vector4& v) const { return {x + v.x, y + v.y, z + v.z, w + v.w}; }
    Vector4 multiply(const Vector4& v) const { return {x * v.x, y * v.y, z * v.z, w * v.w}; }
};

// operator[] reads the i-th float of the object: the components must be contiguous.
static_assert(sizeof(Vector4) == 4 * sizeof(float), "Vector4 components must be packed");

} // namespace Math

// Matrix3: 3x3 float matrix stored row by row, element (row, col) at row*3 + col;
// column-vector convention. 3-D rotations, and 2-D affine transforms of Vector2
// (translation in column 2). Default construction gives the identity.
#pragma once

#include "Math/Matrix4.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"

namespace Math {

class Matrix3 {
public:
    Matrix3() : m_{1, 0, 0, 0, 1, 0, 0, 0, 1} {}
    Matrix3(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22)
        : m_{m00, m01, m02, m10, m11, m12, m20, m21, m22}
    {
    }

    Matrix3& set(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22)
    {
        return *this = Matrix3(m00, m01, m02, m10, m11, m12, m20, m21, m22);
    }

    float get(int row, int col) const { return m_[row * 3 + col]; }
    float& at(int row, int col) { return m_[row * 3 + col]; }
    const float* data() const { return m_; } // 9 floats, row by row

    Matrix3& operator+=(const Matrix3& o);
    Matrix3& operator-=(const Matrix3& o);
    Matrix3 operator+(const Matrix3& o) const { return Matrix3(*this) += o; }
    Matrix3 operator-(const Matrix3& o) const { return Matrix3(*this) -= o; }
    Matrix3 operator-() const { return Matrix3(*this) *= -1.0f; }
    Matrix3& operator*=(float s);
    Matrix3 operator*(float s) const { return Matrix3(*this) *= s; }
    Matrix3 operator*(const Matrix3& o) const; // this·o
    Matrix3& operator*=(const Matrix3& o) { return *this = *this * o; }

    Matrix3 transpose() const;

    static Matrix3& identity(Matrix3& out);
    static Matrix3& translation(Matrix3& out, float a, float b, float c); // rows (1,0,a) (0,1,b) (0,0,c)
    static Matrix3& scaling(Matrix3& out, float a, float b, float c);
    // The upper 3x3 of the Matrix4 rotations of the same name.
    static Matrix3& rotationX(Matrix3& out, float angle);
    static Matrix3& rotationY(Matrix3& out, float angle);
    static Matrix3& rotationZ(Matrix3& out, float angle);
    static Matrix3& rotationYXZ(Matrix3& out, float a, float b, float c); // rotY(a)·rotX(b)·rotZ(c)

    static Matrix3& basis(Matrix3& out, const Vector3& p, const Vector3& q, const Vector3& r); // columns
    static Matrix3& basisFrom2(Matrix3& out, Vector3 p, Vector3 q,
                               Matrix4::FrameLayout layout = Matrix4::FrameLayout::PKQ);
    static Matrix3& lookAt(Matrix3& out, const Vector3& eye, const Vector3& target, const Vector3& p);

    // 2-D affine transform: (m00·x + m01·y + m02, m10·x + m11·y + m12); both operand
    // orders. Hidden friends read m_ directly so stores into vectors are known not
    // to touch the matrix.
    friend Vector2 operator*(const Matrix3& m, const Vector2& v)
    {
        return {m.m_[0] * v.x + m.m_[1] * v.y + m.m_[2], m.m_[3] * v.x + m.m_[4] * v.y + m.m_[5]};
    }
    friend Vector2 operator*(const Vector2& v, const Matrix3& m) { return m * v; }

    // Row i dotted with v; both operand orders.
    friend Vector3 operator*(const Matrix3& m, const Vector3& v)
    {
        return {m.m_[0] * v.x + m.m_[1] * v.y + m.m_[2] * v.z, m.m_[3] * v.x + m.m_[4] * v.y + m.m_[5] * v.z,
                m.m_[6] * v.x + m.m_[7] * v.y + m.m_[8] * v.z};
    }
    friend Vector3 operator*(const Vector3& v, const Matrix3& m) { return m * v; }

private:
    static Matrix3 upper(const Matrix4& m);

    float m_[9];
};

// Namespace-scope declarations of the hidden friends, so Math::operator* names them too.
Vector2 operator*(const Matrix3& m, const Vector2& v);
Vector2 operator*(const Vector2& v, const Matrix3& m);
Vector3 operator*(const Matrix3& m, const Vector3& v);
Vector3 operator*(const Vector3& v, const Matrix3& m);

} // namespace Math

// Matrix4: 4x4 float matrix stored row by row, element (row, col) at row*4 + col.
// Column-vector convention: M·p transforms p, translation sits in column 3 and A·B
// applies B first. Default construction gives all zeros (identity() gives I).
// Builders overwrite the matrix passed first and return it.
#pragma once

#include "Math/Vector3.h"
#include "Math/Vector4.h"

namespace Math {

class Matrix4 {
public:
    // How basisFrom2 completes a frame from two axes p, q (k is the computed third):
    // PKQ: k = p x q, p = q x k, columns (p, k, q); KPQ: k = q x p, q = p x k,
    // columns (k, p, q); PQK: as KPQ with columns (p, q, k).
    enum class FrameLayout { PKQ, KPQ, PQK };

    Matrix4() : m_{} {}
    Matrix4(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
            float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33);

    Matrix4& set(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                 float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33);

    float get(int row, int col) const { return m_[row * 4 + col]; }
    float& at(int row, int col) { return m_[row * 4 + col]; }
    const float* data() const { return m_; } // 16 floats, row by row

    Matrix4& operator+=(const Matrix4& o);
    Matrix4& operator-=(const Matrix4& o);
    Matrix4 operator+(const Matrix4& o) const { return Matrix4(*this) += o; }
    Matrix4 operator-(const Matrix4& o) const { return Matrix4(*this) -= o; }
    Matrix4 operator-() const { return Matrix4(*this) *= -1.0f; }
    Matrix4& operator*=(float s);
    Matrix4 operator*(float s) const { return Matrix4(*this) *= s; }

    Matrix4 operator*(const Matrix4& o) const // this·o
    {
        Matrix4 r;
        for (int i = 0; i < 4; ++i) {
            const float* a = m_ + i * 4;
            float* out = r.m_ + i * 4;
            // Row i of the product is a weighted sum of o's rows: vectorises well.
            for (int j = 0; j < 4; ++j)
                out[j] = a[0] * o.m_[j] + a[1] * o.m_[4 + j] + a[2] * o.m_[8 + j] + a[3] * o.m_[12 + j];
        }
        return r;
    }
    Matrix4& operator*=(const Matrix4& o) { return *this = *this * o; }

    Matrix4 transpose() const;
    // Gauss-Jordan elimination with partial pivoting; the all-zero matrix when some
    // column has no pivot above 1e-6 in magnitude.
    Matrix4 inverse() const;

    static Matrix4& zero(Matrix4& out);
    static Matrix4& identity(Matrix4& out);
    static Matrix4& translation(Matrix4& out, const Vector3& t);
    static Matrix4& translation(Matrix4& out, float x, float y, float z, float w = 1.0f);
    static Matrix4& translation4(Matrix4& out, const Vector4& t);
    static Matrix4& scaling(Matrix4& out, const Vector3& s);
    static Matrix4& scaling(Matrix4& out, float x, float y, float z, float w = 1.0f);
    static Matrix4& scaling4(Matrix4& out, const Vector4& s);
    static Matrix4& inverseScaling(Matrix4& out, float x, float y, float z, float w = 1.0f);

    // Inverse of a rotation-plus-translation matrix: transposed 3x3, rotated negated translation.
    static Matrix4& rigidInverse(Matrix4& out, const Matrix4& m);

    // rotationX/Y/Z(θ) are the clockwise rotations Rx/Ry/Rz(-θ); the scene code's family.
    static Matrix4& rotationX(Matrix4& out, float angle);
    static Matrix4& rotationY(Matrix4& out, float angle);
    static Matrix4& rotationZ(Matrix4& out, float angle);
    static Matrix4& rotationXYZ(Matrix4& out, float a, float b, float c); // rotX(a)·rotY(b)·rotZ(c)
    static Matrix4& rotationYXZ(Matrix4& out, float a, float b, float c); // rotY(a)·rotX(b)·rotZ(c)
    // Counter-clockwise about `axis`, which must already be unit length.
    static Matrix4& rotationAxis(Matrix4& out, const Vector3& axis, float angle);
    static Matrix4& rotationAxisAngle(Matrix4& out, float angle, const Vector3& axis);
    static Matrix4& rotationAxisAngle(Matrix4& out, const Vector3& axis, float angle);

    // Products of the counter-clockwise rotations Rx, Ry, Rz.
    static Matrix4& eulerXYZ(Matrix4& out, float a, float b, float c); // Rx(c)·Ry(b)·Rz(a)
    static Matrix4& eulerYXZ(Matrix4& out, float a, float b, float c); // Ry(a)·Rx(b)·Rz(c)
    static Matrix4& eulerYZX(Matrix4& out, float a, float b, float c); // Ry(b)·Rz(a)·Rx(c)
    static Matrix4& eulerZYX(Matrix4& out, float a, float b, float c); // Rz(a)·Ry(b)·Rx(c)
    // The angles back: eulerZYX(a, b, c) == m, eulerYXZ(a, b, c) == m. At the poles
    // (|b| = π/2) c is 0 and a carries the whole remaining turn.
    static void toEulerZYX(const Matrix4& m, float& a, float& b, float& c);
    static void toEulerYXZ(const Matrix4& m, float& a, float& b, float& c);

    static Matrix4& basis(Matrix4& out, const Vector3& p, const Vector3& q, const Vector3& r); // columns
    static Matrix4& basisRows(Matrix4& out, const Vector3& p, const Vector3& q, const Vector3& r);
    // The view of the frame (p, q, r) placed at eye: rows p, q, r and column 3
    // (-p·eye, -q·eye, -r·eye), the rigid inverse of translation(eye)·basis(p, q, r).
    static Matrix4& basis(Matrix4& out, const Vector3& p, const Vector3& q, const Vector3& r,
                          const Vector3& eye);
    static Matrix4& basisFrom2(Matrix4& out, Vector3 p, Vector3 q, FrameLayout layout = FrameLayout::PKQ);
    static Matrix4& basisFrom2(Matrix4& out, Vector3 p, Vector3 q, const Vector3& eye,
                               FrameLayout layout = FrameLayout::PKQ);
    // Frame with third column normalize(target - eye), completed (PKQ) from
    // normalize(eye - p). No translation.
    static Matrix4& lookAt(Matrix4& out, const Vector3& eye, const Vector3& target, const Vector3& p);

    // Camera placement (camera -> world): local -z looks along target - position and
    // local +y leans towards up. viewFrom is its inverse (world -> camera).
    static Matrix4& placeAt(Matrix4& out, const Vector3& position, const Vector3& target, const Vector3& up);
    static Matrix4& viewFrom(Matrix4& out, const Vector3& position, const Vector3& target, const Vector3& up);

    // OpenGL-style projections to clip space (fovY in degrees).
    static Matrix4& frustum(Matrix4& out, float l, float r, float b, float t, float n, float f);
    static Matrix4& frustumInverse(Matrix4& out, float l, float r, float b, float t, float n, float f);
    static Matrix4& perspective(Matrix4& out, float fovY, float aspect, float n, float f);
    static Matrix4& perspectiveInverse(Matrix4& out, float fovY, float aspect, float n, float f);
    static Matrix4& ortho(Matrix4& out, float l, float r, float b, float t, float n, float f);

    // Point transform: rows 0-2 dotted with (x, y, z, 1); row 3 is ignored, no
    // division by w. Both operand orders mean the same. (Hidden friends reading m_
    // directly let the compiler see that stores into vectors never touch the matrix.)
    friend Vector3 operator*(const Matrix4& m, const Vector3& v)
    {
        return {m.m_[0] * v.x + m.m_[1] * v.y + m.m_[2] * v.z + m.m_[3], m.m_[4] * v.x + m.m_[5] * v.y + m.m_[6] * v.z + m.m_[7],
                m.m_[8] * v.x + m.m_[9] * v.y + m.m_[10] * v.z + m.m_[11]};
    }
    friend Vector3 operator*(const Vector3& v, const Matrix4& m) { return m * v; }

    friend Vector4 operator*(const Matrix4& m, const Vector4& v)
    {
        return {m.m_[0] * v.x + m.m_[1] * v.y + m.m_[2] * v.z + m.m_[3] * v.w, m.m_[4] * v.x + m.m_[5] * v.y + m.m_[6] * v.z + m.m_[7] * v.w,
                m.m_[8] * v.x + m.m_[9] * v.y + m.m_[10] * v.z + m.m_[11] * v.w,
                m.m_[12] * v.x + m.m_[13] * v.y + m.m_[14] * v.z + m.m_[15] * v.w};
    }
    friend Vector4 operator*(const Vector4& v, const Matrix4& m) { return m * v; }

private:
    float m_[16];
};

// Namespace-scope declarations of the hidden friends, so Math::operator* names them too.
Vector3 operator*(const Matrix4& m, const Vector3& v);
Vector3 operator*(const Vector3& v, const Matrix4& m);
Vector4 operator*(const Matrix4& m, const Vector4& v);
Vector4 operator*(const Vector4& v, const Matrix4& m);

} // namespace Math

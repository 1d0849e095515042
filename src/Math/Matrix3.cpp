/*
 * Implements 3x3 arithmetic and the builders for rotations, frames and 2-D affine transforms. The
 * single-axis rotation, two-axis and look-at builders hold no formulas of their own: they build a
 * Matrix4 in a local and take its upper 3x3 through upper(), so angle signs and frame layouts
 * follow Matrix4. Results go into the out reference, which is also returned so that calls can be
 * nested.
 */
#include "Math/Matrix3.h"

namespace Math {

Matrix3& Matrix3::operator+=(const Matrix3& o)
{
    for (int i = 0; i < 9; ++i)
        m_[i] += o.m_[i];
    return *this;
}

Matrix3& Matrix3::operator-=(const Matrix3& o)
{
    for (int i = 0; i < 9; ++i)
        m_[i] -= o.m_[i];
    return *this;
}

Matrix3& Matrix3::operator*=(float s)
{
    for (float& e : m_)
        e *= s;
    return *this;
}

Matrix3 Matrix3::operator*(const Matrix3& o) const
{
    // The product is collected in r, so operator*= works even for m *= m, without reading entries
    // already overwritten.
    Matrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m_[i * 3 + j] = m_[i * 3] * o.m_[j] + m_[i * 3 + 1] * o.m_[3 + j] + m_[i * 3 + 2] * o.m_[6 + j];
    return r;
}

Matrix3 Matrix3::transpose() const
{
    return Matrix3(m_[0], m_[3], m_[6], m_[1], m_[4], m_[7], m_[2], m_[5], m_[8]);
}

Matrix3 Matrix3::upper(const Matrix4& m)
{
    return Matrix3(m.get(0, 0), m.get(0, 1), m.get(0, 2), m.get(1, 0), m.get(1, 1), m.get(1, 2), m.get(2, 0),
                   m.get(2, 1), m.get(2, 2));
}

Matrix3& Matrix3::identity(Matrix3& out) { return out = Matrix3(); }

// c fills the corner and is not a third offset; products with Vector2 do not read that row.
Matrix3& Matrix3::translation(Matrix3& out, float a, float b, float c) { return out.set(1, 0, a, 0, 1, b, 0, 0, c); }

Matrix3& Matrix3::scaling(Matrix3& out, float a, float b, float c) { return out.set(a, 0, 0, 0, b, 0, 0, 0, c); }

Matrix3& Matrix3::rotationX(Matrix3& out, float angle)
{
    Matrix4 m;
    return out = upper(Matrix4::rotationX(m, angle));
}

Matrix3& Matrix3::rotationY(Matrix3& out, float angle)
{
    Matrix4 m;
    return out = upper(Matrix4::rotationY(m, angle));
}

Matrix3& Matrix3::rotationZ(Matrix3& out, float angle)
{
    Matrix4 m;
    return out = upper(Matrix4::rotationZ(m, angle));
}

Matrix3& Matrix3::rotationYXZ(Matrix3& out, float a, float b, float c)
{
    // Each builder returns a reference to the matrix it is given, so the three factors need
    // separate locals.
    Matrix3 x, y, z;
    return out = rotationY(y, a) * rotationX(x, b) * rotationZ(z, c);
}

Matrix3& Matrix3::basis(Matrix3& out, const Vector3& p, const Vector3& q, const Vector3& r)
{
    return out.set(p.x, q.x, r.x, p.y, q.y, r.y, p.z, q.z, r.z);
}

Matrix3& Matrix3::basisFrom2(Matrix3& out, Vector3 p, Vector3 q, Matrix4::FrameLayout layout)
{
    Matrix4 m;
    return out = upper(Matrix4::basisFrom2(m, p, q, layout));
}

Matrix3& Matrix3::lookAt(Matrix3& out, const Vector3& eye, const Vector3& target, const Vector3& p)
{
    Matrix4 m;
    return out = upper(Matrix4::lookAt(m, eye, target, p));
}

} // namespace Math

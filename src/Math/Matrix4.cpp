/*
 * Builds, combines, inverts and decomposes 4x4 transforms. Builders either write all sixteen
 * entries through set() or start from a zero or identity matrix and fill in the rest. The
 * clockwise rotationX/Y/Z feed the composed rotations and, with the angle negated, the
 * counter-clockwise euler products, two of which toEulerZYX and toEulerYXZ take apart again. For a
 * camera, placeAt builds a rigid placement and viewFrom turns it round with rigidInverse, while
 * the perspective pair derives the near-plane window and leaves the matrix to the frustum pair. A
 * singular matrix or a flat projection volume gives the all-zero matrix.
 */
#include "Math/Matrix4.h"

#include "Math/Quaternion.h"
#include "Math/Scalar.h"

#include <cmath>
#include <utility>

namespace Math {

namespace {

constexpr float kHalfPi = 1.5707964f;

// asin that treats rounding just past ±1 as ±1 instead of returning NaN.
float safeAsin(float x) { return std::asin(clamp(x, -1.0f, 1.0f)); }

// The counter-clockwise rotations of the euler family.
Matrix4 ccwX(float angle) { Matrix4 m; return Matrix4::rotationX(m, -angle); }
Matrix4 ccwY(float angle) { Matrix4 m; return Matrix4::rotationY(m, -angle); }
Matrix4 ccwZ(float angle) { Matrix4 m; return Matrix4::rotationZ(m, -angle); }

} // namespace

Matrix4::Matrix4(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                 float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33)
{
    set(m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33);
}

Matrix4& Matrix4::set(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                      float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33)
{
    const float v[16] = {m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33};
    for (int i = 0; i < 16; ++i)
        m_[i] = v[i];
    return *this;
}

Matrix4& Matrix4::operator+=(const Matrix4& o)
{
    for (int i = 0; i < 16; ++i)
        m_[i] += o.m_[i];
    return *this;
}

Matrix4& Matrix4::operator-=(const Matrix4& o)
{
    for (int i = 0; i < 16; ++i)
        m_[i] -= o.m_[i];
    return *this;
}

Matrix4& Matrix4::operator*=(float s)
{
    for (float& e : m_)
        e *= s;
    return *this;
}

Matrix4 Matrix4::transpose() const
{
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m_[j * 4 + i] = m_[i * 4 + j];
    return r;
}

Matrix4 Matrix4::inverse() const
{
    // Row i of work is (row i of this | row i of I). Rows stay in place; pivoting
    // only exchanges entries of perm.
    float work[4][8];
    // perm[i] is the work row standing in position i. If column 0 holds 1 in row 1 and 0
    // elsewhere, perm becomes {1, 0, 2, 3} and no floats move.
    int perm[4] = {0, 1, 2, 3};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            work[i][j] = m_[i * 4 + j];
            work[i][j + 4] = i == j ? 1.0f : 0.0f;
        }

    for (int q = 0; q < 4; ++q) {
        // The threshold is absolute, not relative to the matrix: the identity scaled by 1e-7
        // already counts as singular. A NaN never passes the comparison, so it is never chosen as
        // pivot.
        float best = 1e-6f;
        int pivot = -1;
        for (int p = q; p < 4; ++p) {
            const float x = std::abs(work[perm[p]][q]);
            if (x > best) { // strictly: of equal magnitudes the first wins
                best = x;
                pivot = p;
            }
        }
        if (pivot < 0)
            return Matrix4();
        std::swap(perm[pivot], perm[q]);

        float* row = work[perm[q]];
        const float scale = 1.0f / row[q];
        for (int j = 0; j < 8; ++j)
            row[j] *= scale;
        // Set exactly, because row[q] * (1 / row[q]) may round to a neighbour of 1; the eliminated
        // entries below are zeroed for the same reason.
        row[q] = 1.0f;

        for (int r = 0; r < 4; ++r) {
            if (r == q)
                continue;
            float* other = work[perm[r]];
            const float factor = -other[q];
            for (int j = 0; j < 8; ++j)
                other[j] += factor * row[j];
            other[q] = 0.0f;
        }
    }

    Matrix4 r;
    // Reading through perm puts the rows back in order: with perm {1, 0, 2, 3}, row 0 of the
    // inverse is the right half of work[1].
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m_[i * 4 + j] = work[perm[i]][j + 4];
    return r;
}

Matrix4& Matrix4::zero(Matrix4& out) { return out = Matrix4(); }

Matrix4& Matrix4::identity(Matrix4& out) { return scaling(out, 1, 1, 1, 1); }

Matrix4& Matrix4::translation(Matrix4& out, const Vector3& t) { return translation(out, t.x, t.y, t.z, 1); }

Matrix4& Matrix4::translation(Matrix4& out, float x, float y, float z, float w)
{
    identity(out);
    out.at(0, 3) = x;
    out.at(1, 3) = y;
    out.at(2, 3) = z;
    out.at(3, 3) = w;
    return out;
}

Matrix4& Matrix4::translation4(Matrix4& out, const Vector4& t) { return translation(out, t.x, t.y, t.z, t.w); }

Matrix4& Matrix4::scaling(Matrix4& out, const Vector3& s) { return scaling(out, s.x, s.y, s.z, 1); }

Matrix4& Matrix4::scaling(Matrix4& out, float x, float y, float z, float w)
{
    out = Matrix4();
    out.at(0, 0) = x;
    out.at(1, 1) = y;
    out.at(2, 2) = z;
    out.at(3, 3) = w;
    return out;
}

Matrix4& Matrix4::scaling4(Matrix4& out, const Vector4& s) { return scaling(out, s.x, s.y, s.z, s.w); }

Matrix4& Matrix4::inverseScaling(Matrix4& out, float x, float y, float z, float w)
{
    // A zero scale has no inverse; it stays 0 (the pseudo-inverse) instead of inf.
    const auto inv = [](float s) { return s != 0 ? 1.0f / s : 0.0f; };
    return scaling(out, inv(x), inv(y), inv(z), inv(w));
}

// Holds only when the upper 3x3 is orthonormal, since its transpose stands in for its inverse; a
// scaled matrix needs inverse(). out and m must be different objects, as out is cleared before the
// 3x3 of m is read.
Matrix4& Matrix4::rigidInverse(Matrix4& out, const Matrix4& m)
{
    const Vector3 t(m.get(0, 3), m.get(1, 3), m.get(2, 3));
    out = Matrix4();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            out.at(i, j) = m.get(j, i);
        // Row i of the transposed 3x3 is complete at this point and is dotted with the old
        // translation. With no rotation and t = (1, 2, 3), column 3 becomes (-1, -2, -3).
        out.at(i, 3) = -(out.get(i, 0) * t.x + out.get(i, 1) * t.y + out.get(i, 2) * t.z);
    }
    out.at(3, 3) = 1.0f;
    return out;
}

Matrix4& Matrix4::rotationX(Matrix4& out, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return out.set(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
}

Matrix4& Matrix4::rotationY(Matrix4& out, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return out.set(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
}

Matrix4& Matrix4::rotationZ(Matrix4& out, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return out.set(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

Matrix4& Matrix4::rotationXYZ(Matrix4& out, float a, float b, float c)
{
    Matrix4 x, y, z;
    return out = rotationX(x, a) * rotationY(y, b) * rotationZ(z, c);
}

Matrix4& Matrix4::rotationYXZ(Matrix4& out, float a, float b, float c)
{
    Matrix4 x, y, z;
    return out = rotationY(y, a) * rotationX(x, b) * rotationZ(z, c);
}

Matrix4& Matrix4::rotationAxis(Matrix4& out, const Vector3& u, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    return out.set(c + t * u.x * u.x, t * u.x * u.y - s * u.z, t * u.x * u.z + s * u.y, 0,
                   t * u.x * u.y + s * u.z, c + t * u.y * u.y, t * u.y * u.z - s * u.x, 0,
                   t * u.x * u.z - s * u.y, t * u.y * u.z + s * u.x, c + t * u.z * u.z, 0,
                   0, 0, 0, 1);
}

Matrix4& Matrix4::rotationAxisAngle(Matrix4& out, float angle, const Vector3& axis)
{
    return rotationAxis(out, axis, angle);
}

Matrix4& Matrix4::rotationAxisAngle(Matrix4& out, const Vector3& axis, float angle)
{
    return rotationAxis(out, axis, angle);
}

Matrix4& Matrix4::eulerXYZ(Matrix4& out, float a, float b, float c) { return out = ccwX(c) * ccwY(b) * ccwZ(a); }
Matrix4& Matrix4::eulerYXZ(Matrix4& out, float a, float b, float c) { return out = ccwY(a) * ccwX(b) * ccwZ(c); }
Matrix4& Matrix4::eulerYZX(Matrix4& out, float a, float b, float c) { return out = ccwY(b) * ccwZ(a) * ccwX(c); }
Matrix4& Matrix4::eulerZYX(Matrix4& out, float a, float b, float c) { return out = ccwZ(a) * ccwY(b) * ccwX(c); }

void Matrix4::toEulerZYX(const Matrix4& m, float& a, float& b, float& c)
{
    // Entry (2, 0) of Rz(a)·Ry(b)·Rx(c) is -sin(b). Away from the poles cos(b) is positive and
    // scales both arguments of each atan2 alike, so it cancels and the quadrant is kept.
    b = safeAsin(-m.get(2, 0));
    if (b > -kHalfPi && b < kHalfPi) {
        a = std::atan2(m.get(1, 0), m.get(0, 0));
        c = std::atan2(m.get(2, 1), m.get(2, 2));
    } else if (b >= kHalfPi) { // row 0 = (0, -sin(a - c), cos(a - c))
        // Only a - c can be recovered here, so it all goes into a: the angles (0.5, π/2, 0.2) come
        // back as (0.3, π/2, 0), which describe the same rotation.
        a = std::atan2(-m.get(0, 1), m.get(0, 2));
        c = 0;
    } else { // row 0 = (0, -sin(a + c), -cos(a + c))
        a = std::atan2(-m.get(0, 1), -m.get(0, 2));
        c = 0;
    }
}

void Matrix4::toEulerYXZ(const Matrix4& m, float& a, float& b, float& c)
{
    b = safeAsin(-m.get(1, 2));
    if (b > -kHalfPi && b < kHalfPi) {
        a = std::atan2(m.get(0, 2), m.get(2, 2));
        c = std::atan2(m.get(1, 0), m.get(1, 1));
    } else if (b >= kHalfPi) { // row 0 = (cos(a - c), sin(a - c), 0)
        a = std::atan2(m.get(0, 1), m.get(0, 0));
        c = 0;
    } else { // row 0 = (cos(a + c), -sin(a + c), 0)
        a = std::atan2(-m.get(0, 1), m.get(0, 0));
        c = 0;
    }
}

Matrix4& Matrix4::basis(Matrix4& out, const Vector3& p, const Vector3& q, const Vector3& r)
{
    return out.set(p.x, q.x, r.x, 0, p.y, q.y, r.y, 0, p.z, q.z, r.z, 0, 0, 0, 0, 1);
}

Matrix4& Matrix4::basisRows(Matrix4& out, const Vector3& p, const Vector3& q, const Vector3& r)
{
    return out.set(p.x, p.y, p.z, 0, q.x, q.y, q.z, 0, r.x, r.y, r.z, 0, 0, 0, 0, 1);
}

// Unlike the overload without eye, this one has the axes as rows: it maps world points into the
// frame, and the point eye lands on the origin. It undoes the placement only when the axes are
// orthonormal.
Matrix4& Matrix4::basis(Matrix4& out, const Vector3& p, const Vector3& q, const Vector3& r, const Vector3& eye)
{
    return out.set(p.x, p.y, p.z, -p.dot(eye), q.x, q.y, q.z, -q.dot(eye), r.x, r.y, r.z, -r.dot(eye),
                   0, 0, 0, 1);
}

namespace {

// The three frame completions of basisFrom2, as (first, second, third) columns.
void completeFrame(Vector3& p, Vector3& q, Matrix4::FrameLayout layout, Vector3 columns[3])
{
    // PKQ keeps the direction of q and bends p until it is perpendicular; KPQ and PQK keep p and
    // bend q. For p = (1, 0, 0) and q = (0, 0, 1), PKQ gives k = (0, -1, 0). The vectors worked on
    // are the copies basisFrom2 took by value.
    Vector3 k;
    switch (layout) {
    case Matrix4::FrameLayout::PKQ:
        k.orthonormalize(p, q);
        columns[0] = p, columns[1] = k, columns[2] = q;
        break;
    case Matrix4::FrameLayout::KPQ:
        k.orthonormalize(q, p);
        columns[0] = k, columns[1] = p, columns[2] = q;
        break;
    case Matrix4::FrameLayout::PQK:
        k.orthonormalize(q, p);
        columns[0] = p, columns[1] = q, columns[2] = k;
        break;
    }
}

} // namespace

Matrix4& Matrix4::basisFrom2(Matrix4& out, Vector3 p, Vector3 q, FrameLayout layout)
{
    Vector3 columns[3];
    completeFrame(p, q, layout, columns);
    return basis(out, columns[0], columns[1], columns[2]);
}

Matrix4& Matrix4::basisFrom2(Matrix4& out, Vector3 p, Vector3 q, const Vector3& eye, FrameLayout layout)
{
    Vector3 columns[3];
    completeFrame(p, q, layout, columns);
    return basis(out, columns[0], columns[1], columns[2], eye);
}

Matrix4& Matrix4::lookAt(Matrix4& out, const Vector3& eye, const Vector3& target, const Vector3& p)
{
    // p is a point, not a direction: the first axis runs from p to eye. The default PKQ layout
    // keeps the viewing direction as the third column and adjusts only that first axis.
    return basisFrom2(out, (eye - p).normalize(), (target - eye).normalize());
}

Matrix4& Matrix4::placeAt(Matrix4& out, const Vector3& position, const Vector3& target, const Vector3& up)
{
    const Vector3 f = (target - position).normalize();
    // Removing the part of up that lies along f leaves a vector perpendicular to the view, so up
    // need not be perpendicular itself.
    const Vector3 u = (up - f * f.dot(up)).normalize();
    Matrix4 rotation, move;
    if (f.dot(f) != 0 && u.dot(u) != 0) {
        // The rotation taking (0, 0, -1) to f and (0, 1, 0) to u, built from the
        // frame directly: columns (f x u, u, -f).
        basis(rotation, f.cross(u), u, -f);
    } else {
        // No frame (target at the position, or up along the view): the quaternion
        // construction still yields a rotation, with whatever roll it picks.
        const Quaternion q(Vector3(0, 0, -1), Vector3(0, 1, 0), f, u);
        q.inverse().toMatrix4(rotation); // toMatrix4 holds the transposed rotation
    }
    return out = translation(move, position) * rotation;
}

Matrix4& Matrix4::viewFrom(Matrix4& out, const Vector3& position, const Vector3& target, const Vector3& up)
{
    Matrix4 placement;
    // The transpose-based inverse suffices because placeAt yields only rotation and translation,
    // and the local placement keeps the source apart from out.
    return rigidInverse(out, placeAt(placement, position, target, up));
}

namespace {

// A projection volume with no extent in some direction has no sound matrix; it
// gives the all-zero matrix (which collapses everything) instead of inf and NaN.
bool flat(double l, double r, double b, double t, double n, double f) { return l == r || b == t || n == f; }

} // namespace

Matrix4& Matrix4::frustum(Matrix4& out, float l, float r, float b, float t, float n, float f)
{
    if (flat(l, r, b, t, n, f))
        return zero(out);
    const double L = l, R = r, B = b, T = t, N = n, F = f;
    identity(out);
    out.at(0, 0) = float(2 * N / (R - L));
    out.at(0, 2) = float((R + L) / (R - L));
    out.at(1, 1) = float(2 * N / (T - B));
    out.at(1, 2) = float((T + B) / (T - B));
    // These two entries take z = -n to depth -1 and z = -f to +1 after the division by w. For n =
    // 1, f = 3 they are -2 and -3: z = -1 gives -1 / 1, and z = -3 gives 3 / 3.
    out.at(2, 2) = float(-(F + N) / (F - N));
    out.at(2, 3) = float(-2 * F * N / (F - N));
    // w becomes -z, so the 1 that identity() left in the corner has to go. Only the Vector4
    // product computes w; the Vector3 product skips this row.
    out.at(3, 2) = -1;
    out.at(3, 3) = 0;
    return out;
}

Matrix4& Matrix4::frustumInverse(Matrix4& out, float l, float r, float b, float t, float n, float f)
{
    // The entries below divide by n and by f·n, so a plane at 0 is refused here although frustum
    // itself accepts it.
    if (flat(l, r, b, t, n, f) || n == 0 || f == 0)
        return zero(out);
    const double L = l, R = r, B = b, T = t, N = n, F = f;
    identity(out);
    out.at(0, 0) = float((R - L) / (2 * N));
    out.at(0, 3) = float((R + L) / (2 * N));
    out.at(1, 1) = float((T - B) / (2 * N));
    out.at(1, 3) = float((T + B) / (2 * N));
    // Row 2 becomes (0, 0, 0, -1): frustum put -z into w, so z comes back as -w.
    out.at(2, 2) = 0;
    out.at(2, 3) = -1;
    out.at(3, 2) = float(-(F - N) / (2 * F * N));
    out.at(3, 3) = float((F + N) / (2 * F * N));
    return out;
}

Matrix4& Matrix4::perspective(Matrix4& out, float fovY, float aspect, float n, float f)
{
    // Half the height of the near plane: fovY 90 and n = 1 give ymax = 1, and aspect 2 gives xmax
    // = 2. A fovY, aspect or n of 0 makes the window flat, so frustum returns the zero matrix.
    const float ymax = float(std::tan(double(degToRad(fovY / 2))) * n);
    const float xmax = aspect * ymax;
    return frustum(out, -xmax, xmax, -ymax, ymax, n, f);
}

Matrix4& Matrix4::perspectiveInverse(Matrix4& out, float fovY, float aspect, float n, float f)
{
    const float ymax = float(std::tan(double(degToRad(fovY / 2))) * n);
    const float xmax = aspect * ymax;
    return frustumInverse(out, -xmax, xmax, -ymax, ymax, n, f);
}

Matrix4& Matrix4::ortho(Matrix4& out, float l, float r, float b, float t, float n, float f)
{
    if (flat(l, r, b, t, n, f))
        return zero(out);
    const double L = l, R = r, B = b, T = t, N = n, F = f;
    // Each axis is scaled to length 2 and shifted onto -1..1: l = 0, r = 800 gives scale 0.0025
    // and offset -1, so x = 800 maps to 1. z is negated because the view looks along -z. w stays 1
    // and nothing divides by n, so n may be 0 here.
    return out.set(float(2 / (R - L)), 0, 0, float(-(R + L) / (R - L)),
                   0, float(2 / (T - B)), 0, float(-(T + B) / (T - B)),
                   0, 0, float(-2 / (F - N)), float(-(F + N) / (F - N)),
                   0, 0, 0, 1);
}

} // namespace Math

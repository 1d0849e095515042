#include "Math/Quaternion.h"

#include "Math/Matrix3.h"
#include "Math/Matrix4.h"
#include "Math/Scalar.h"

#include <cmath>

namespace Math {

namespace {

constexpr float kPi = 3.1415927f;

// acos that treats rounding just past ±1 as ±1 instead of returning NaN.
float safeAcos(float x) { return std::acos(clamp(x, -1.0f, 1.0f)); }

// The nine rotation elements of q for column vectors, row by row (toMatrix3's rows).
void rotationRows(const Quaternion& q, float s, float r[9])
{
    r[0] = 1 - s * (q.y * q.y + q.z * q.z);
    r[1] = s * (q.x * q.y - q.w * q.z);
    r[2] = s * (q.x * q.z + q.w * q.y);
    r[3] = s * (q.x * q.y + q.w * q.z);
    r[4] = 1 - s * (q.x * q.x + q.z * q.z);
    r[5] = s * (q.y * q.z - q.w * q.x);
    r[6] = s * (q.x * q.z - q.w * q.y);
    r[7] = s * (q.y * q.z + q.w * q.x);
    r[8] = 1 - s * (q.x * q.x + q.y * q.y);
}

} // namespace

void Quaternion::setAxisAngle(float angle, const Vector3& axis)
{
    const float len = axis.length();
    if (len == 0) {
        *this = Quaternion();
        return;
    }
    const Vector3 n = axis * (1.0f / len);
    const float s = std::sin(angle / 2);
    set(n.x * s, n.y * s, n.z * s, std::cos(angle / 2));
}

void Quaternion::getAxisAngle(float& angle, Vector3& axis) const
{
    angle = 2 * safeAcos(w);
    axis = Vector3(x, y, z);
    if (angle == 0 || axis.dot(axis) == 0)
        axis = Vector3(0, 0, 1);
    else
        axis.normalize();
}

void Quaternion::setRotationArc(const Vector3& from, const Vector3& to)
{
    const Vector3 a = from.normalized();
    const Vector3 b = to.normalized();
    const float d = a.dot(b);
    const Vector3 axis = a.cross(b);
    // Opposite directions rarely give d = -1 exactly (-0.99999994 is common) but
    // always a zero cross product, which has no axis to turn about.
    const bool opposite = d <= -1 || (d < 0 && axis.dot(axis) == 0);
    if (d >= 1) { // rounding may push d just past 1
        *this = Quaternion();
    } else if (opposite) {
        // Half turn about any axis perpendicular to a: orthogonalise a seed that is
        // not parallel to a (the unit axis along a's smallest component).
        Vector3 seed(1, 0, 0);
        if (std::abs(a.y) < std::abs(a.x) && std::abs(a.y) <= std::abs(a.z))
            seed = Vector3(0, 1, 0);
        else if (std::abs(a.z) < std::abs(a.x) && std::abs(a.z) < std::abs(a.y))
            seed = Vector3(0, 0, 1);
        setAxisAngle(kPi, (seed - a * a.dot(seed)).normalize());
    } else {
        // atan2 of sine and cosine is acos(d) without acos's loss of precision
        // near ±1 (small and near-half turns). A zero axis (equal directions, or a
        // zero one) gives the identity.
        setAxisAngle(std::atan2(axis.length(), d), axis);
    }
}

void Quaternion::setFromFrames(const Vector3& fromDir, const Vector3& fromUp, const Vector3& toDir,
                               const Vector3& toUp)
{
    const Quaternion p(fromDir, toDir);
    // Then roll about toDir only, so fromDir stays on it: by the signed angle from
    // the turned fromUp to toUp, both seen across toDir. (A plain arc between the
    // two ups would tilt the direction when toUp leans along it, and for opposite
    // ups would pick a half-turn axis of its own.)
    const Vector3 dir = toDir.normalized();
    const Vector3 turnedUp = p * fromUp;
    const Vector3 u = turnedUp - dir * dir.dot(turnedUp);
    const Vector3 v = toUp - dir * dir.dot(toUp);
    const Quaternion q(std::atan2(dir.dot(u.cross(v)), u.dot(v)), dir);
    *this = q * p;
}

void Quaternion::fromMatrix(const Matrix3& m)
{
    const float trace = m.get(0, 0) + m.get(1, 1) + m.get(2, 2);
    if (trace > 0) {
        float s = std::sqrt(trace + 1);
        w = s * 0.5f;
        s = 0.5f / s;
        x = (m.get(1, 2) - m.get(2, 1)) * s;
        y = (m.get(2, 0) - m.get(0, 2)) * s;
        z = (m.get(0, 1) - m.get(1, 0)) * s;
        return;
    }
    static const int next[3] = {1, 2, 0};
    int i = 0;
    if (m.get(0, 0) < m.get(1, 1))
        i = 1;
    if (m.get(i, i) < m.get(2, 2))
        i = 2;
    const int j = next[i], k = next[j];
    // With a non-positive trace and i the largest diagonal entry the root's argument
    // is at least 1, so s is never 0.
    float s = std::sqrt(m.get(i, i) - (m.get(j, j) + m.get(k, k)) + 1);
    float v[3];
    v[i] = s * 0.5f;
    s = 0.5f / s;
    w = (m.get(j, k) - m.get(k, j)) * s;
    v[j] = (m.get(i, j) + m.get(j, i)) * s;
    v[k] = (m.get(i, k) + m.get(k, i)) * s;
    set(v[0], v[1], v[2], w);
}

void Quaternion::fromMatrix(const Matrix4& m)
{
    const float d = m.get(0, 0) + m.get(1, 1) + m.get(2, 2) + m.get(3, 3);
    if (d >= 1) {
        const float s = 2 * std::sqrt(d);
        set((m.get(2, 1) - m.get(1, 2)) / s, (m.get(0, 2) - m.get(2, 0)) / s, (m.get(1, 0) - m.get(0, 1)) / s,
            s / 4);
        return;
    }
    if (d == 0) {
        *this = Quaternion();
        return;
    }
    int i = m.get(1, 1) >= m.get(0, 0) ? 1 : 0;
    if (m.get(2, 2) > m.get(i, i))
        i = 2;
    const int j = (i + 1) % 3, k = (j + 1) % 3;
    const float root = m.get(i, i) - m.get(j, j) - m.get(k, k) + 1;
    if (!(root > 0)) { // not a rotation (e.g. (3,3) far from 1): no axis to recover
        *this = Quaternion();
        return;
    }
    const float s = 2 * std::sqrt(root);
    float v[3];
    v[i] = s / 4;
    v[j] = (m.get(j, i) + m.get(i, j)) / s;
    v[k] = (m.get(k, i) + m.get(i, k)) / s;
    set(v[0], v[1], v[2], (m.get(k, j) - m.get(j, k)) / s);
}

void Quaternion::toMatrix3(Matrix3& out) const
{
    const float n = dot(*this);
    float r[9];
    rotationRows(*this, n != 0 ? 2 / n : 0.0f, r);
    out.set(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8]);
}

void Quaternion::toMatrix4(Matrix4& out) const
{
    const float n = dot(*this);
    float r[9];
    rotationRows(*this, n > 0 ? 2 / n : 0.0f, r);
    out.set(r[0], r[3], r[6], 0, r[1], r[4], r[7], 0, r[2], r[5], r[8], 0, 0, 0, 0, 1);
}

float Quaternion::norm() const { return std::sqrt(dot(*this)); }

Quaternion& Quaternion::normalize()
{
    const float s = dot(*this);
    if (s != 0)
        *this *= 1.0f / std::sqrt(s);
    return *this;
}

Quaternion Quaternion::log() const
{
    const float a = safeAcos(w);
    const float s = std::sin(a);
    if (!(s > 0))
        return Quaternion(0, 0, 0, 0);
    const float k = a / s;
    return Quaternion(x * k, y * k, z * k, 0);
}

Quaternion Quaternion::exp() const
{
    const float a = Vector3(x, y, z).length();
    if (!(a > 0))
        return Quaternion(0, 0, 0, std::cos(a));
    const float k = std::sin(a) / a;
    return Quaternion(x * k, y * k, z * k, std::cos(a));
}

Quaternion lerp(const Quaternion& a, const Quaternion& b, float t) { return a + (b - a) * t; }

namespace {

// sin-weighted blend for 0 < θ < π (the callers keep |cos θ| < 0.95).
Quaternion sphericalBlend(const Quaternion& a, const Quaternion& b, float c, float t)
{
    const float theta = std::acos(c);
    const float k = 1.0f / std::sin(theta);
    return a * (std::sin((1 - t) * theta) * k) + b * (std::sin(t * theta) * k);
}

} // namespace

Quaternion slerp(const Quaternion& a, const Quaternion& b, float t)
{
    float c = a.dot(b);
    Quaternion to = b;
    if (c < 0) {
        c = -c;
        to = b * -1.0f;
    }
    if (c >= 0.95f)
        return lerp(a, to, t);
    return sphericalBlend(a, to, c, t);
}

Quaternion slerpNoInvert(const Quaternion& a, const Quaternion& b, float t)
{
    const float c = a.dot(b);
    if (c <= -0.95f || c >= 0.95f)
        return lerp(a, b, t);
    return sphericalBlend(a, b, c, t);
}

Quaternion squad(const Quaternion& q1, const Quaternion& q2, const Quaternion& s1, const Quaternion& s2, float t)
{
    // The outer blend weighs 2t(1 - t), zero at both ends, so the curve passes
    // through q1 and q2 (weighing it by t would end at s2).
    return slerpNoInvert(slerpNoInvert(q1, q2, t), slerpNoInvert(s1, s2, t), 2 * t * (1 - t));
}

Quaternion squad(const Quaternion& q1, const Quaternion& q2, const Quaternion& s, float t)
{
    return squad(q1, q2, s, s, t);
}

Quaternion squadControlPoint(const Quaternion& a, const Quaternion& q, const Quaternion& b)
{
    const Quaternion qc = q.inverse();
    return q * (((qc * a).log() + (qc * b).log()) * -0.25f).exp();
}

} // namespace Math

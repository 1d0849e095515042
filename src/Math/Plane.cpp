#include "Math/Plane.h"

#include <cmath>

namespace Math {

void Plane::setFromPoints(const Vector3& p0, const Vector3& p1, const Vector3& p2)
{
    const Vector3 n = (p1 - p0).cross(p2 - p0).normalize();
    a = n.x;
    b = n.y;
    c = n.z;
    d = -n.dot(p0);
}

Plane& Plane::normalize()
{
    const float s = a * a + b * b + c * c;
    const float k = s != 0 ? 1.0f / std::sqrt(s) : 0.0f;
    a *= k;
    b *= k;
    c *= k;
    d *= k;
    return *this;
}

bool Plane::intersectRay(const Vector3& origin, const Vector3& direction, Vector3& out) const
{
    const float den = getNormal().dot(direction);
    if (!(den < 0))
        return false;
    out = origin + direction * (-distance(origin) / den);
    return true;
}

bool Plane::intersectLine(const Vector3& pa, const Vector3& pb, Vector3& out) const
{
    const Vector3 u = (pb - pa).normalize();
    const float den = getNormal().dot(u);
    out = den == 0 ? pa : pa + u * (-distance(pa) / den);
    return true;
}

bool Plane::intersect(const Line& line, Vector3& out) const
{
    const float den = getNormal().dot(line.direction());
    if (den == 0)
        return false;
    out = line.origin() + line.direction() * (-distance(line.origin()) / den);
    return true;
}

bool Plane::intersect(const Plane& other, Line& out) const
{
    const Vector3 n1 = getNormal();
    const Vector3 n2 = other.getNormal();
    const Vector3 u = n1.cross(n2);

    // Put the point's coordinate along the direction's largest component to 0 and
    // solve both plane equations for the other two; that component is the
    // determinant of the 2x2 system.
    int i = 0;
    for (int k = 1; k < 3; ++k)
        if (u[k] * u[k] > u[i] * u[i])
            i = k;
    if (!(u[i] * u[i] > 1e-8f))
        return false;
    const int j = (i + 1) % 3;
    const int k = (i + 2) % 3;
    const float inv = 1.0f / u[i];
    Vector3 point;
    point[j] = (other.d * n1[k] - d * n2[k]) * inv;
    point[k] = (d * n2[j] - other.d * n1[j]) * inv;
    out.set(point, u);
    return true;
}

bool Plane::intersectSphere(const Vector3& centre, float radius, Vector3& out1, Vector3& out2) const
{
    const float e = distance(centre);
    if (std::abs(e) > radius)
        return false;
    // A sphere of radius 0 on the plane touches it at its centre (no 0/0).
    const float k = radius != 0 ? e / radius : 0.0f;
    out1 = centre + getNormal() * k;
    out2 = centre - getNormal() * k;
    return true;
}

bool Plane::reflect(const Line& in, Line& out) const
{
    Vector3 hit;
    if (!intersect(in, hit))
        return false;
    // Mirror at the plane: d - 2(n·d)n, the opposite of mirroring about the normal
    // axis (which would send the line on through the plane).
    Vector3 aboutNormal;
    getNormal().reflect(in.direction(), aboutNormal);
    out = Line(hit, -aboutNormal);
    return true;
}

} // namespace Math

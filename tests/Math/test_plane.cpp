/*
 * Pins down the plane and line geometry on small cases that can be worked by hand, many of them
 * with the plane z = 2. The tests fix which constructors normalise, which side a normal faces, and
 * what each intersection reports for parallel or degenerate input. The intersection calls differ
 * on purpose-relevant points: a ray is tested against one face only, while a line is accepted from
 * both sides. Results come back through an output argument, with the return value telling whether
 * there is one.
 */
#include "Math/Line.h"
#include "Math/Plane.h"

#include "Math/MathExpect.h"

#include <gtest/gtest.h>

using Math::Line;
using Math::Plane;
using Math::Vector3;
using MathTest::near;

namespace {

// The plane z = 2 with its normal along +z.
Plane floorAt2() { return Plane(0, 0, 3, -6); }

} // namespace

TEST(Plane, ConstructorNormalisesButSetDoesNot)
{
    const Plane p = floorAt2();
    EXPECT_FLOAT_EQ(p.c, 1);
    EXPECT_FLOAT_EQ(p.d, -2);
    Plane raw;
    raw.set(0, 0, 3, -6);
    EXPECT_EQ(raw.c, 3);
    // With a unit normal the result is the signed distance, 5 - 2 = 3. The raw plane gives 15 - 6
    // = 9, three times as much.
    EXPECT_FLOAT_EQ(Math::dot(p, Vector3(5, 5, 5)), 3);
    EXPECT_FLOAT_EQ(Math::dot(raw, Vector3(5, 5, 5)), 9);
}

TEST(Plane, ZeroNormalZeroesWholePlane)
{
    Plane p;
    p.set(0, 0, 0, 5);
    p.normalize();
    // There is no length to divide by, so d is cleared too and does not keep its 5.
    EXPECT_EQ(p.d, 0);
    EXPECT_EQ(Plane(0, 0, 0, 3).d, 0);
}

TEST(Plane, FromPointsFollowsWinding)
{
    // The normal is the cross product of the edges from the first point, x × y = +z here. Swapping
    // the last two points turns it over.
    const Plane ccw(Vector3(0, 0, 1), Vector3(1, 0, 1), Vector3(0, 1, 1));
    EXPECT_TRUE(near(ccw.getNormal(), Vector3(0, 0, 1)));
    EXPECT_FLOAT_EQ(ccw.d, -1);
    const Plane cw(Vector3(0, 0, 1), Vector3(0, 1, 1), Vector3(1, 0, 1));
    EXPECT_TRUE(near(cw.getNormal(), Vector3(0, 0, -1)));

    const Plane collinear(Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2));
    EXPECT_TRUE(near(collinear.getNormal(), Vector3(), 0));
    EXPECT_EQ(collinear.d, 0);
}

TEST(Plane, RayMeetsOnlyFrontFace)
{
    const Plane p = floorAt2();
    const Vector3 untouched(9, 9, 9);
    Vector3 out = untouched;
    // The point starts 3 above the plane and falls 2 per unit, so the parameter is 1.5 and the
    // direction need not have unit length.
    EXPECT_TRUE(p.intersectRay(Vector3(1, 1, 5), Vector3(0, 0, -2), out));
    EXPECT_TRUE(near(out, Vector3(1, 1, 2)));

    out = untouched;
    EXPECT_FALSE(p.intersectRay(Vector3(1, 1, 5), Vector3(1, 0, 0), out)); // parallel
    EXPECT_FALSE(p.intersectRay(Vector3(1, 1, 0), Vector3(0, 0, 1), out)); // along the normal
    // A rejected ray leaves the output as it was.
    EXPECT_TRUE(near(out, untouched, 0));

    // The hit behind the origin is still reported: no test of the ray's sense.
    EXPECT_TRUE(p.intersectRay(Vector3(0, 0, 0), Vector3(0, 0, -1), out));
    EXPECT_TRUE(near(out, Vector3(0, 0, 2)));
}

TEST(Plane, LineIntersections)
{
    const Plane p = floorAt2();
    Vector3 out;
    // The end points have signed distances -2 and -1, so the plane is reached at parameter 2,
    // beyond the second point.
    EXPECT_TRUE(p.intersectLine(Vector3(0, 0, 0), Vector3(1, 0, 1), out)); // not clipped to the segment
    EXPECT_TRUE(near(out, Vector3(2, 0, 2)));
    EXPECT_TRUE(p.intersectLine(Vector3(3, 0, 0), Vector3(4, 0, 0), out)); // parallel: first point
    EXPECT_TRUE(near(out, Vector3(3, 0, 0), 0));

    EXPECT_TRUE(p.intersect(Line(Vector3(0, 0, 0), Vector3(0, 0, 5)), out));
    EXPECT_TRUE(near(out, Vector3(0, 0, 2)));
    // Unlike the two-point call above, a parallel Line is reported as a miss.
    EXPECT_FALSE(p.intersect(Line(Vector3(0, 0, 0), Vector3(1, 0, 0)), out));
}

TEST(Plane, LineStoresUnitDirection)
{
    Line l;
    l.setFromPoints(Vector3(1, 1, 1), Vector3(1, 4, 5));
    EXPECT_TRUE(near(l.origin(), Vector3(1, 1, 1), 0));
    // The difference (0, 3, 4) has length 5.
    EXPECT_TRUE(near(l.direction(), Vector3(0, 0.6f, 0.8f)));
    EXPECT_TRUE(near(Line().direction(), Vector3(), 0));
}

TEST(Plane, TwoPlanesMeetInLineOnBoth)
{
    // No two of these are parallel. A plane added here must keep to that, or the assertion below
    // fails.
    const Plane planes[] = {floorAt2(), Plane(1, 0, 0, -3), Plane(0, 1, 1, 4), Plane(-2, 1, 0.5f, 1)};
    for (const Plane& a : planes)
        for (const Plane& b : planes) {
            Line line;
            if (&a == &b) {
                EXPECT_FALSE(a.intersect(b, line));
                continue;
            }
            ASSERT_TRUE(a.intersect(b, line));
            EXPECT_NEAR(line.direction().length(), 1, 1e-6f);
            EXPECT_NEAR(a.getNormal().dot(line.direction()), 0, 1e-6f);
            // Two separate points lying on both planes prove that the whole line does.
            for (float t : {0.0f, 3.0f}) {
                const Vector3 point = line.origin() + line.direction() * t;
                EXPECT_NEAR(Math::dot(a, point), 0, 1e-5f);
                EXPECT_NEAR(Math::dot(b, point), 0, 1e-5f);
            }
        }
}

TEST(Plane, SphereTouchPoints)
{
    const Plane p = floorAt2();
    Vector3 a, b;
    // The centre is 3 from the plane, just more than the radius.
    EXPECT_FALSE(p.intersectSphere(Vector3(0, 0, 5), 2.9f, a, b));
    EXPECT_TRUE(p.intersectSphere(Vector3(0, 0, 3), 2, a, b));
    EXPECT_TRUE(near(a, Vector3(0, 0, 3.5f)));
    EXPECT_TRUE(near(b, Vector3(0, 0, 2.5f)));
    // A point sphere lying on the plane touches it at its centre, not at 0/0.
    EXPECT_TRUE(p.intersectSphere(Vector3(1, 1, 2), 0, a, b));
    EXPECT_TRUE(near(a, Vector3(1, 1, 2), 0));
    EXPECT_TRUE(near(b, Vector3(1, 1, 2), 0));
}

TEST(Plane, ReflectBouncesOffPlane)
{
    const Plane p = floorAt2();
    Line out;
    EXPECT_TRUE(p.reflect(Line(Vector3(0, 0, 4), Vector3(1, 0, -1)), out));
    // The line drops 2 while moving 2 along x. Reflection then reverses only the part of the
    // direction along the normal.
    EXPECT_TRUE(near(out.origin(), Vector3(2, 0, 2)));
    EXPECT_TRUE(near(out.direction(), Vector3(1, 0, 1).normalized())); // back up, not through
    EXPECT_FALSE(p.reflect(Line(Vector3(0, 0, 4), Vector3(1, 0, 0)), out));

    Vector3 perpendicular;
    EXPECT_TRUE(Math::perpendicularTo(Vector3(1, 0, 1), p, perpendicular));
    // Equals the input's part along the normal minus the input: (0, 0, 1) - (1, 0, 1).
    EXPECT_TRUE(near(perpendicular, Vector3(-1, 0, 0), 0));
}

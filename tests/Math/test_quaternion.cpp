/*
 * Tests quaternions from construction to spline interpolation, using hand-worked values and
 * identities. Components are ordered x, y, z, w, and multiplying by a vector rotates it. Builders
 * from an axis, from two directions or from two frames are checked by applying the result to
 * vectors, conversions by a round trip through matrices. The interpolation tests build on one
 * another: slerp falls back to lerp for close inputs, and squad is checked through its ends and
 * control points.
 */
#include "Math/Matrix3.h"
#include "Math/Matrix4.h"
#include "Math/Quaternion.h"

#include "Math/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>

using Math::Matrix3;
using Math::Matrix4;
using Math::Quaternion;
using Math::Vector3;
using MathTest::embedded4;
using MathTest::near;
using MathTest::sameRotation;
using MathTest::upper3;

namespace {

constexpr float kPi = 3.1415927f;

} // namespace

TEST(Quaternion, DefaultIsIdentity)
{
    EXPECT_TRUE(near(Quaternion(), Quaternion(0, 0, 0, 1), 0));
    Quaternion q;
    q.set(1, 2, 3, 4);
    EXPECT_EQ(q.z, 3);
}

TEST(Quaternion, AxisAngle)
{
    const Quaternion q(kPi / 2, Vector3(0, 0, 2)); // axis need not be unit
    // The components hold half the angle, so a quarter turn about z stores the sine and cosine of
    // π/4.
    EXPECT_TRUE(near(q, Quaternion(0, 0, std::sin(kPi / 4), std::cos(kPi / 4))));
    EXPECT_TRUE(near(q * Vector3(1, 0, 0), Vector3(0, 1, 0)));
    // Writing the vector on the left does not reverse the turn; both orders give the same result.
    EXPECT_TRUE(near(Vector3(1, 0, 0) * q, Vector3(0, 1, 0)));
    // A zero axis gives the identity, and the angle of 1 is ignored.
    EXPECT_TRUE(near(Quaternion(1.0f, Vector3()), Quaternion(), 0));

    float angle;
    Vector3 axis;
    q.getAxisAngle(angle, axis);
    EXPECT_FLOAT_EQ(angle, kPi / 2);
    EXPECT_TRUE(near(axis, Vector3(0, 0, 1)));
    Quaternion().getAxisAngle(angle, axis);
    EXPECT_EQ(angle, 0);
    // An identity has no axis, so +z is returned and the caller still gets a unit vector.
    EXPECT_TRUE(near(axis, Vector3(0, 0, 1), 0));
}

TEST(Quaternion, AxisAngleOfSlightlyLongQuaternionIsNotNaN)
{
    // Starting from -1 shows that the call really writes the 0.
    float angle = -1;
    Vector3 axis;
    // The arc cosine of a value above 1 is NaN, so a w that has drifted past 1 by rounding must be
    // limited first.
    Quaternion(0, 0, 0, 1.0000002f).getAxisAngle(angle, axis);
    EXPECT_EQ(angle, 0);
    Quaternion(0, 0, 0, -1).getAxisAngle(angle, axis); // a full turn: no axis to read
    EXPECT_FLOAT_EQ(angle, 2 * kPi);
    EXPECT_TRUE(near(axis, Vector3(0, 0, 1), 0));
}

TEST(Quaternion, RotationArc)
{
    const Vector3 dirs[] = {Vector3(1, 0, 0), Vector3(0, 3, 0), Vector3(1, 2, -2), Vector3(-0.3f, 0.1f, 0.9f)};
    for (const Vector3& from : dirs)
        for (const Vector3& to : dirs) {
            const Quaternion q(from, to);
            EXPECT_NEAR(q.norm(), 1, 1e-6f);
            // Input lengths differ, so only directions can be compared.
            EXPECT_TRUE(near(q * from.normalized(), to.normalized(), 1e-5f));
            const Quaternion back(from, -to); // opposite of `to`
            EXPECT_TRUE(near(back * from.normalized(), -to.normalized(), 1e-5f));
        }
    EXPECT_TRUE(near(Quaternion(Vector3(0, 2, 0), Vector3(0, 5, 0)), Quaternion(), 0));

    // Opposite directions: a half turn about an axis perpendicular to `from`.
    const Quaternion half(Vector3(1, 0, 0), Vector3(-1, 0, 0));
    // w is the cosine of half the turn, and half of 180 degrees gives 0. x is 0 because the axis
    // must be perpendicular to the x axis.
    EXPECT_NEAR(half.w, 0, 1e-6f);
    EXPECT_NEAR(half.x, 0, 1e-6f);
    EXPECT_NEAR(Vector3(half.x, half.y, half.z).length(), 1, 1e-6f);

    // Nearly equal directions whose dot product rounds past 1 stay finite.
    const Quaternion tiny(Vector3(0.57735f, 0.57735f, 0.57735f), Vector3(0.57735f, 0.57735f, 0.5773501f));
    EXPECT_FALSE(std::isnan(tiny.w) || std::isnan(tiny.x));
    EXPECT_TRUE(near(Quaternion(Vector3(), Vector3(1, 0, 0)), Quaternion(), 0)); // zero direction
}

TEST(Quaternion, OppositeDirectionsGiveHalfTurn)
{
    // Normalising v and -v rarely makes their dot product exactly -1; the turn must
    // still take one onto the other instead of falling back to the identity.
    const Vector3 dirs[] = {Vector3(1, 2, 3), Vector3(0.3f, -0.7f, 0.11f), Vector3(1, 1, 1),
                            Vector3(-5, 2, 9), Vector3(0.1f, 0.2f, 0.3f), Vector3(0, 0, -4)};
    for (const Vector3& v : dirs) {
        const Quaternion q(v, -v);
        EXPECT_NEAR(q.w, 0, 1e-6f);
        EXPECT_NEAR(Vector3(q.x, q.y, q.z).dot(v.normalized()), 0, 1e-6f); // axis across v
        // q is a unit quaternion, so v keeps its length and can be compared without normalising.
        EXPECT_TRUE(near(q * v, -v, 1e-5f));
    }
}

TEST(Quaternion, FromFramesAlignsDirectionAndUp)
{
    const Vector3 fromDir(0, 0, -1), fromUp(0, 1, 0);
    // The wanted up need not be unit or perpendicular to the direction, but must not be parallel
    // to it, since nothing would then be left to align.
    struct Case {
        const char* name;
        Vector3 toDir, up;
    } cases[] = {
        {"general", Vector3(1, -2, 0.5f), Vector3(0.2f, 1, 0.4f)},
        {"up turned over", Vector3(1, 0, 0), Vector3(0, -1, 0)},
        {"direction reversed, up kept", Vector3(0, 0, 1), Vector3(0, 1, 0)},
        {"both reversed", Vector3(0, 0, 1), Vector3(0, -1, 0)},
        {"reversed up after a turn", Vector3(0.6f, 0, 0.8f), Vector3(0, -1, 0)},
        {"up leaning along the direction", Vector3(1, 0, 0), Vector3(3, 1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vector3 toDir = c.toDir.normalized();
        // The constructor gets the direction at its original length, while the checks use the unit
        // copy.
        const Quaternion q(fromDir, fromUp, c.toDir, c.up);
        EXPECT_NEAR(q.norm(), 1, 1e-6f);
        EXPECT_TRUE(near(q * fromDir, toDir, 1e-5f));
        // Up lands on the part of the wanted up that lies across the direction.
        EXPECT_TRUE(near(q * fromUp, (c.up - toDir * toDir.dot(c.up)).normalized(), 1e-5f));
    }
}

TEST(Quaternion, MatrixConventions)
{
    const Quaternion q(0.8f, Vector3(1, 2, 3));
    Matrix3 m3;
    Matrix4 m4;
    q.toMatrix3(m3);
    q.toMatrix4(m4);
    const Vector3 v(0.3f, -1, 2);
    EXPECT_TRUE(near(m3 * v, q * v));               // toMatrix3: column vectors
    EXPECT_TRUE(near(m4.transpose() * v, q * v));   // toMatrix4: transposed
    // The fourth row and column stay those of the identity, so the matrix adds no translation.
    EXPECT_EQ(m4.get(3, 3), 1);
    EXPECT_EQ(m4.get(0, 3), 0);

    // A non-unit quaternion gives the same rotation; zero gives the identity.
    Matrix3 scaled;
    (q * 3.0f).toMatrix3(scaled);
    EXPECT_TRUE(near(scaled, m3));
    Quaternion(0, 0, 0, 0).toMatrix3(scaled);
    EXPECT_TRUE(near(scaled, Matrix3(), 0));
}

TEST(Quaternion, FromMatrixInvertsItsCounterpart)
{
    // Turns of 3.1 rad leave w at about cos(1.55) = 0.02, too small to divide by accurately, so
    // the largest component has to come from the diagonal. One such turn about each axis makes x,
    // y and z the largest in turn.
    const Quaternion qs[] = {Quaternion(0.8f, Vector3(1, 2, 3)), Quaternion(3.0f, Vector3(-1, 0.5f, 0.2f)),
                             Quaternion(3.1f, Vector3(0, 1, 0)), Quaternion(3.1f, Vector3(0, 0, 1)),
                             Quaternion(3.1f, Vector3(1, 0, 0)), Quaternion()};
    for (const Quaternion& q : qs) {
        Matrix3 m3;
        Matrix4 m4;
        q.toMatrix3(m3);
        Quaternion back;
        back.fromMatrix(embedded4(m3));
        EXPECT_TRUE(sameRotation(back, q, 1e-5f));

        q.toMatrix4(m4);
        back.fromMatrix(upper3(m4));
        EXPECT_TRUE(sameRotation(back, q, 1e-5f));
    }
}

TEST(Quaternion, FromMatrixOfNonRotationStaysFinite)
{
    Quaternion q;
    Matrix4 m;
    q.fromMatrix(Matrix4()); // trace 0
    EXPECT_TRUE(near(q, Quaternion(), 0));
    // The four factors add up to 1 + 1 + 1 - 5 = -2. A root of a negative number would be NaN, so
    // the identity is returned instead.
    Matrix4::scaling(m, 1, 1, 1, -5); // trace below 1 and no positive root
    q.fromMatrix(m);
    EXPECT_TRUE(near(q, Quaternion(), 0));
}

TEST(Quaternion, Algebra)
{
    // Neither is a unit quaternion: the squared lengths are 0.95 and 0.94.
    const Quaternion a(0.1f, 0.2f, 0.3f, 0.9f), b(-0.5f, 0.4f, 0.2f, 0.7f);
    const Quaternion ab = a * b;
    // The product composes rotations: (a·b)·v = a·(b·v).
    const Vector3 v(1, -2, 0.5f);
    // normalize() changes its object, so it works on copies here. Without it the lengths of a and
    // b could distort the rotated vectors.
    EXPECT_TRUE(near(Quaternion(ab).normalize() * v, Quaternion(a).normalize() * (Quaternion(b).normalize() * v), 1e-5f));
    Quaternion c = a;
    c *= b;
    EXPECT_TRUE(near(c, a * b, 0));
    EXPECT_TRUE(near(a + b, Quaternion(-0.4f, 0.6f, 0.5f, 1.6f)));
    EXPECT_TRUE(near(a - b, Quaternion(0.6f, -0.2f, 0.1f, 0.2f)));
    EXPECT_TRUE(near(a * 2.0f, Quaternion(0.2f, 0.4f, 0.6f, 1.8f)));
    // Only the signs of x, y and z change, with no division by the squared length. This is the
    // true inverse for unit quaternions alone.
    EXPECT_TRUE(near(a.inverse(), Quaternion(-0.1f, -0.2f, -0.3f, 0.9f), 0));
    Quaternion d = a;
    d.invert();
    EXPECT_TRUE(near(d, a.inverse(), 0));
    // The root of 1 + 4 + 4 + 16 = 25.
    EXPECT_FLOAT_EQ(Quaternion(1, 2, 2, 4).norm(), 5);
    Quaternion zero(0, 0, 0, 0);
    // Zero has no direction, so it stays zero and no division takes place that would give NaN.
    EXPECT_TRUE(near(zero.normalize(), Quaternion(0, 0, 0, 0), 0));
}

TEST(Quaternion, LogAndExp)
{
    EXPECT_TRUE(near(Quaternion().log(), Quaternion(0, 0, 0, 0), 0));
    EXPECT_TRUE(near(Quaternion(0, 0, 0, 0).exp(), Quaternion(), 0));
    const Quaternion q(1.2f, Vector3(0.2f, -0.7f, 0.4f));
    EXPECT_TRUE(near(Math::exp(Math::log(q)), q, 1e-5f));
    const Quaternion l = Math::log(q);
    EXPECT_EQ(l.w, 0);
    EXPECT_NEAR(Vector3(l.x, l.y, l.z).length(), 0.6f, 1e-5f); // half the angle
}

TEST(Quaternion, SlerpEnds)
{
    const Quaternion a(0.4f, Vector3(1, 0, 0)), b(2.0f, Vector3(0, 1, 1));
    // The dot product of a and b is about 0.53. Being positive, it lets slerp keep the sign of b,
    // so the end can be compared component by component.
    EXPECT_TRUE(near(Math::slerp(a, b, 0), a));
    EXPECT_TRUE(near(Math::slerp(a, b, 1), b));
    EXPECT_TRUE(near(Math::slerp(a, b * -1.0f, 1), b)); // the end nearer to a
    // Without the sign flip the end comes back exactly as passed, by the longer way round. Squad
    // needs this form for its blends.
    EXPECT_TRUE(near(Math::slerpNoInvert(a, b * -1.0f, 1), b * -1.0f));
    EXPECT_NEAR(Math::slerp(a, b, 0.3f).norm(), 1, 1e-5f);

    // Close rotations take the unnormalised linear blend.
    const Quaternion c(0.45f, Vector3(1, 0, 0));
    EXPECT_TRUE(near(Math::slerp(a, c, 0.5f), Math::lerp(a, c, 0.5f), 0));
    EXPECT_TRUE(near(Math::lerp(a, c, 0.5f), (a + c) * 0.5f, 1e-7f));
}

TEST(Quaternion, Squad)
{
    const Quaternion q1(0.3f, Vector3(1, 0, 0)), q2(1.5f, Vector3(0, 1, 0)), s1(0.7f, Vector3(0, 0, 1)),
        s2(1.1f, Vector3(1, 1, 0));
    // The control points are weighted by 2t(1 - t), which is 0 at both ends, so the curve passes
    // through q1 and q2 whatever s1 and s2 are.
    EXPECT_TRUE(near(Math::squad(q1, q2, s1, s2, 0), q1, 1e-6f));
    EXPECT_TRUE(near(Math::squad(q1, q2, s1, s2, 1), q2, 1e-6f));
    // The shorter overload uses its one control point for both. At t = 0.4 the weight is 0.48, so
    // the control point does affect the result.
    EXPECT_TRUE(near(Math::squad(q1, q2, s1, 0.4f), Math::squad(q1, q2, s1, s1, 0.4f), 0));

    // The control point is symmetric in its outer neighbours and is q itself on a
    // uniform arc.
    const Quaternion a(0.2f, Vector3(0, 0, 1)), q(0.6f, Vector3(0, 0, 1)), b(1.0f, Vector3(0, 0, 1));
    EXPECT_TRUE(near(Math::squadControlPoint(a, q, b), q, 1e-5f));
    EXPECT_TRUE(near(Math::squadControlPoint(s1, q2, s2), Math::squadControlPoint(s2, q2, s1), 1e-6f));
}

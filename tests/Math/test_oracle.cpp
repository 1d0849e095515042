// Conversions, inverses, builders and interpolation checked against GLM over many
// random inputs (convention mapping in GlmOracle.h).
#include "Math/GlmOracle.h"
#include "Math/MathExpect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using Math::Matrix3;
using Math::Matrix4;
using Math::Quaternion;
using Math::Vector3;
using MathTest::fromGlm;
using MathTest::embedded4;
using MathTest::identity4;
using MathTest::near;
using MathTest::RandomInputs;
using MathTest::sameRotation;
using MathTest::toGlm;
using MathTest::upper3;

namespace {

// Random cases per test. The tests that skip unsuitable inputs measure their minimum of compared
// cases against this number.
constexpr int kSamples = 500;

// Largest absolute entry. Rounding error grows with the size of the entries, so the tests multiply
// their tolerance by it when an inverse may hold large values.
float largest(const Matrix4& m)
{
    float s = 0;
    for (int i = 0; i < 16; ++i)
        s = std::max(s, std::fabs(m.data()[i]));
    return s;
}

// A random rotation, scale and translation, the kind scene nodes build.
Matrix4 randomAffine(RandomInputs& in)
{
    Matrix4 r, s, t;
    Matrix4::rotationYXZ(r, in.angle(), in.angle(), in.angle());
    // Factors from 0.5 to 2 keep the determinant between 0.125 and 8, so the result can always be
    // inverted.
    Matrix4::scaling(s, in.uniform(0.5f, 2), in.uniform(0.5f, 2), in.uniform(0.5f, 2));
    Matrix4::translation(t, in.vector(10));
    // The rightmost factor acts on a point first: scale, then rotate, then translate. Another
    // order would let the scale or the rotation change the translation.
    return t * r * s;
}

// All sixteen entries are free, including the bottom row, so the result may be nearly singular. A
// caller that inverts it has to check the determinant first.
Matrix4 randomMatrix(RandomInputs& in)
{
    Matrix4 m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m.at(i, j) = in.uniform(-1, 1);
    return m;
}

} // namespace

TEST(Oracle, ProductAndPointTransformMatchGlm)
{
    RandomInputs in(1);
    for (int k = 0; k < kSamples; ++k) {
        const Matrix4 a = randomMatrix(in), b = randomAffine(in);
        ASSERT_TRUE(near(a * b, fromGlm(toGlm(a) * toGlm(b)), 1e-4f));
        const Vector3 p = in.vector(10);
        const glm::vec4 g = toGlm(b) * glm::vec4(toGlm(p), 1);
        // Only the affine matrix is applied to the point. Its bottom row leaves w at 1, so g.w can
        // be dropped without a division.
        ASSERT_TRUE(near(b * p, Vector3(g.x, g.y, g.z), 1e-4f));
    }
}

TEST(Oracle, InverseOfAffineMatchesGlm)
{
    RandomInputs in(2);
    for (int k = 0; k < kSamples; ++k) {
        const Matrix4 m = randomAffine(in);
        const Matrix4 inv = m.inverse();
        // Both orders are multiplied out, so the inverse has to work from the left and from the
        // right.
        ASSERT_TRUE(near(m * inv, identity4(), 1e-4f));
        ASSERT_TRUE(near(inv * m, identity4(), 1e-4f));
        ASSERT_TRUE(near(inv, fromGlm(glm::inverse(toGlm(m))), 1e-4f * largest(inv)));
    }
}

TEST(Oracle, InverseOfGeneralMatrixMatchesGlm)
{
    RandomInputs in(3);
    int checked = 0;
    for (int k = 0; k < kSamples; ++k) {
        const Matrix4 m = randomMatrix(in);
        if (std::fabs(glm::determinant(toGlm(m))) < 0.05f)
            continue; // too close to singular for a float comparison
        ++checked;
        const Matrix4 inv = m.inverse();
        // The floor of 1 keeps the tolerance from shrinking below 1e-4 when the inverse has small
        // entries.
        const float scale = std::max(1.0f, largest(inv));
        ASSERT_TRUE(near(m * inv, identity4(), 1e-4f * scale));
        // The error in the inverse itself grows faster than in the product, hence the square. With
        // a largest entry of 10 the product may be off by 1e-3 and the inverse by 1e-2.
        ASSERT_TRUE(near(inv, fromGlm(glm::inverse(toGlm(m))), 1e-4f * scale * scale));
    }
    // Guards against a filter that skips nearly everything: at least 251 of the 500 matrices must
    // have been compared.
    EXPECT_GT(checked, kSamples / 2);
}

TEST(Oracle, RigidInverseMatchesGlm)
{
    RandomInputs in(4);
    for (int k = 0; k < kSamples; ++k) {
        Matrix4 r, t, inv;
        Matrix4::rotationAxis(r, in.direction(), in.angle());
        Matrix4::translation(t, in.vector(20));
        // The input is a rotation followed by a translation, with no scale, which is the
        // precondition for a rigid inverse.
        Matrix4::rigidInverse(inv, t * r);
        ASSERT_TRUE(near(inv, fromGlm(glm::inverse(toGlm(t * r))), 1e-4f));
    }
}

TEST(Oracle, RotationBuildersMatchGlm)
{
    RandomInputs in(5);
    for (int k = 0; k < kSamples; ++k) {
        const float a = in.angle(), b = in.angle(), c = in.angle();
        const Vector3 axis = in.direction();
        Matrix4 m;
        const glm::mat4 I(1);
        ASSERT_TRUE(near(Matrix4::rotationAxis(m, axis, a), fromGlm(glm::rotate(I, a, toGlm(axis)))));
        // The single-axis builders turn the opposite way to rotationAxis: rotationX(a) equals
        // rotationAxis about +x with angle -a. Mixing the two families needs a sign change.
        ASSERT_TRUE(near(Matrix4::rotationX(m, a), fromGlm(glm::rotate(I, -a, glm::vec3(1, 0, 0)))));
        ASSERT_TRUE(near(Matrix4::rotationY(m, a), fromGlm(glm::rotate(I, -a, glm::vec3(0, 1, 0)))));
        ASSERT_TRUE(near(Matrix4::rotationZ(m, a), fromGlm(glm::rotate(I, -a, glm::vec3(0, 0, 1)))));
        ASSERT_TRUE(near(Matrix4::eulerYXZ(m, a, b, c), fromGlm(glm::eulerAngleYXZ(a, b, c))));
        // This builder and the next two take their angles in the order Z, Y, X, whatever order
        // their names give. GLM takes them in the order of the name, so a, b, c becomes c, b, a
        // for XYZ and b, a, c for YZX.
        ASSERT_TRUE(near(Matrix4::eulerZYX(m, a, b, c), fromGlm(glm::eulerAngleZYX(a, b, c))));
        ASSERT_TRUE(near(Matrix4::eulerXYZ(m, a, b, c), fromGlm(glm::eulerAngleXYZ(c, b, a))));
        ASSERT_TRUE(near(Matrix4::eulerYZX(m, a, b, c), fromGlm(glm::eulerAngleYZX(b, a, c))));
        // Scene nodes' order: rotationY(a)·rotationX(b)·rotationZ(c) = Ry(-a)·Rx(-b)·Rz(-c).
        ASSERT_TRUE(near(Matrix4::rotationYXZ(m, a, b, c), fromGlm(glm::eulerAngleYXZ(-a, -b, -c))));
    }
}

TEST(Oracle, EulerAnglesFromGlmMatricesRoundTrip)
{
    RandomInputs in(6);
    for (int k = 0; k < kSamples; ++k) {
        // The middle angle stays short of ±π/2 (about 1.571), where the outer two turn about the
        // same axis and cannot be told apart. At 1.5 its cosine is still about 0.07, which
        // magnifies rounding and explains the loose 1e-3 tolerance. The outer angles are compared
        // without wrapping.
        const float a = in.angle(), b = in.uniform(-1.5f, 1.5f), c = in.angle();
        float x, y, z;
        // The outputs follow the order of the name, not the axes: here x receives the angle about
        // Z, and in the YXZ call below it receives the angle about Y.
        Matrix4::toEulerZYX(fromGlm(glm::eulerAngleZYX(a, b, c)), x, y, z);
        ASSERT_NEAR(x, a, 1e-3f);
        ASSERT_NEAR(y, b, 1e-3f);
        ASSERT_NEAR(z, c, 1e-3f);
        Matrix4::toEulerYXZ(fromGlm(glm::eulerAngleYXZ(a, b, c)), x, y, z);
        ASSERT_NEAR(x, a, 1e-3f);
        ASSERT_NEAR(y, b, 1e-3f);
        ASSERT_NEAR(z, c, 1e-3f);
    }
}

TEST(Oracle, ProjectionsMatchGlm)
{
    RandomInputs in(7);
    for (int k = 0; k < kSamples; ++k) {
        // Left and right, and bottom and top, lie at least 1 apart, and the far plane at least 8
        // beyond the near one, so no projection divides by a difference near zero.
        const float l = in.uniform(-5, -0.5f), r = in.uniform(0.5f, 5), b = in.uniform(-5, -0.5f),
                    t = in.uniform(0.5f, 5), n = in.uniform(0.1f, 2), f = in.uniform(10, 500);
        Matrix4 m;
        ASSERT_TRUE(near(Matrix4::frustum(m, l, r, b, t, n, f), fromGlm(glm::frustum(l, r, b, t, n, f)), 1e-4f));
        ASSERT_TRUE(near(Matrix4::ortho(m, l, r, b, t, n, f), fromGlm(glm::ortho(l, r, b, t, n, f)), 1e-5f));
        const Matrix4 inverse = fromGlm(glm::inverse(glm::frustum(l, r, b, t, n, f)));
        // A near plane close to 0 makes the inverse large. With n = 0.1 and f = 500 the entry (f +
        // n) / (2fn) is about 5, so the tolerance follows the largest entry.
        ASSERT_TRUE(near(Matrix4::frustumInverse(m, l, r, b, t, n, f), inverse, 1e-4f * largest(inverse)));

        const float fov = in.uniform(20, 120), aspect = in.uniform(0.5f, 2.5f);
        // Our builders take the field of view in degrees, GLM in radians.
        const glm::mat4 perspective = glm::perspective(glm::radians(fov), aspect, n, f);
        ASSERT_TRUE(near(Matrix4::perspective(m, fov, aspect, n, f), fromGlm(perspective), 1e-4f));
        const Matrix4 perspectiveInverse = fromGlm(glm::inverse(perspective));
        ASSERT_TRUE(near(Matrix4::perspectiveInverse(m, fov, aspect, n, f), perspectiveInverse,
                         1e-4f * largest(perspectiveInverse)));
    }
}

TEST(Oracle, ViewAndPlacementMatchGlmLookAt)
{
    RandomInputs in(8);
    for (int k = 0; k < kSamples; ++k) {
        // The distance is at least 1, so the viewing direction can always be normalised.
        const Vector3 eye = in.vector(20), target = eye + in.direction() * in.uniform(1, 30);
        const Vector3 up = in.direction();
        const Vector3 forward = (target - eye).normalized();
        // Both vectors have unit length, so 0.99 leaves out angles below about 8 degrees.
        if (std::fabs(forward.dot(up)) > 0.99f)
            continue; // up along the view: no frame
        const glm::mat4 view = glm::lookAt(toGlm(eye), toGlm(target), toGlm(up));
        Matrix4 m;
        const float eps = 2e-5f * (1 + eye.length()); // the translation carries the eye's size
        ASSERT_TRUE(near(Matrix4::viewFrom(m, eye, target, up), fromGlm(view), eps));
        // placeAt is the inverse of viewFrom for the same arguments: it carries the local frame
        // out to the eye, while viewFrom brings the world into that frame.
        ASSERT_TRUE(near(Matrix4::placeAt(m, eye, target, up), fromGlm(glm::inverse(view)), eps));
    }
}

TEST(Oracle, QuaternionToMatrixMatchesGlm)
{
    RandomInputs in(9);
    for (int k = 0; k < kSamples; ++k) {
        const Quaternion q = in.rotation();
        // Scaling a quaternion must not scale the matrix, so both conversions have to cancel its
        // length.
        const Quaternion scaled = q * in.uniform(0.2f, 3); // same rotation
        Matrix3 m3;
        Matrix4 m4;
        scaled.toMatrix3(m3);
        scaled.toMatrix4(m4);
        ASSERT_TRUE(near(m3, fromGlm(glm::mat3_cast(toGlm(q)))));
        // toMatrix4 writes the transpose of the matrix that toMatrix3 writes, hence the extra
        // transpose on the GLM side.
        ASSERT_TRUE(near(m4, fromGlm(glm::transpose(glm::mat4_cast(toGlm(q))))));
        const Vector3 v = in.vector(5);
        ASSERT_TRUE(near(q * v, fromGlm(toGlm(q) * toGlm(v)), 1e-4f));
    }
}

TEST(Oracle, MatrixToQuaternionRoundTrips)
{
    RandomInputs in(10);
    for (int k = 0; k < kSamples; ++k) {
        const Quaternion q = in.rotation();
        Matrix3 m3;
        Matrix4 m4;
        q.toMatrix3(m3);
        Quaternion back;
        // The two fromMatrix overloads read opposite layouts: the Matrix4 one undoes toMatrix3 and
        // the Matrix3 one undoes toMatrix4. The helpers change the size so that each result
        // reaches its counterpart.
        back.fromMatrix(embedded4(m3));
        // q and -q are the same rotation and a matrix cannot tell them apart, so the test compares
        // rotations and not components.
        ASSERT_TRUE(sameRotation(back, q, 1e-5f));
        ASSERT_TRUE(sameRotation(back, fromGlm(glm::quat_cast(glm::mat3_cast(toGlm(q)))), 1e-5f));

        q.toMatrix4(m4);
        back.fromMatrix(upper3(m4));
        ASSERT_TRUE(sameRotation(back, q, 1e-5f));
    }
}

TEST(Oracle, AxisAngleMatchesGlm)
{
    RandomInputs in(11);
    for (int k = 0; k < kSamples; ++k) {
        const Vector3 axis = in.direction();
        // Stays inside 0 to 2π (about 6.283), since at both ends the axis is lost. Angles above π
        // must come back as they are, not as the shorter turn about the reversed axis.
        const float angle = in.uniform(0.01f, 6.2f);
        const Quaternion q(angle, axis * in.uniform(0.1f, 5)); // any axis length
        ASSERT_TRUE(near(q, fromGlm(glm::angleAxis(angle, toGlm(axis)))));
        float backAngle;
        Vector3 backAxis;
        q.getAxisAngle(backAngle, backAxis);
        // Near 0 and 2π the cosine held in w hardly changes with the angle, so a float fixes the
        // angle less precisely there.
        ASSERT_NEAR(backAngle, angle, 1e-3f);
        ASSERT_TRUE(near(backAxis, axis, 1e-3f));
    }
}

TEST(Oracle, RotationArcMatchesGlm)
{
    RandomInputs in(12);
    for (int k = 0; k < kSamples; ++k) {
        const Vector3 from = in.direction(), to = in.direction();
        if (from.dot(to) < -0.999f)
            continue; // GLM picks its own axis for opposite directions
        // The lengths 2 and 3 show that the constructor depends on the directions alone.
        const Quaternion q(from * 2, to * 3);
        ASSERT_TRUE(sameRotation(q, fromGlm(glm::rotation(toGlm(from), toGlm(to))), 1e-4f));
    }
}

TEST(Oracle, SlerpMatchesGlm)
{
    RandomInputs in(13);
    int spherical = 0;
    for (int k = 0; k < kSamples; ++k) {
        const Quaternion a = in.rotation(), b = in.rotation();
        const float t = in.uniform(0, 1);
        const Quaternion ours = Math::slerp(a, b, t);
        const Quaternion glmResult = fromGlm(glm::slerp(toGlm(a), toGlm(b), t));
        // The absolute value is needed because slerp flips one input when the dot product is
        // negative, so -0.97 is as close as 0.97.
        if (std::fabs(a.dot(b)) < 0.95f) {
            ++spherical;
            ASSERT_TRUE(near(ours, glmResult, 1e-5f));
        } else {
            // Close rotations take the plain linear blend: the same direction to
            // within a small fraction of a degree, but not normalised.
            ASSERT_TRUE(near(Quaternion(ours).normalize(), glmResult, 1e-3f));
        }
    }
    EXPECT_GT(spherical, kSamples / 2);
}

TEST(Oracle, NearbySlerpUsesLinearBlend)
{
    RandomInputs in(14);
    for (int k = 0; k < kSamples; ++k) {
        const Quaternion a = in.rotation();
        // At most 0.5 rad apart, the two have a dot product of at least cos(0.25), about 0.969.
        // That is above 0.95, so each sample takes the linear branch.
        const Quaternion b = a * Quaternion(in.uniform(-0.5f, 0.5f), in.direction()); // within 0.5 rad
        const float t = in.uniform(0, 1);
        const Quaternion ours = Math::slerp(a, b, t);
        // A tolerance of 0 requires the very same numbers as lerp, not merely a similar blend.
        ASSERT_TRUE(near(ours, Math::lerp(a, b, t), 0));
        ASSERT_TRUE(near(Quaternion(ours).normalize(), fromGlm(glm::slerp(toGlm(a), toGlm(b), t)), 1e-3f));
    }
}

TEST(Oracle, SquadMatchesGlm)
{
    RandomInputs in(15);
    int checked = 0;
    for (int k = 0; k < kSamples; ++k) {
        const Quaternion q1 = in.rotation(), q2 = in.rotation(), s1 = in.rotation(), s2 = in.rotation();
        const float t = in.uniform(0, 1);
        // Keep every blend on the spherical branch, where both sides agree exactly.
        const Quaternion inner1 = Math::slerpNoInvert(q1, q2, t), inner2 = Math::slerpNoInvert(s1, s2, t);
        // All three blends inside squad need their own check. The absolute value also drops nearly
        // opposite quaternions, where the sine in the slerp formula approaches zero.
        if (std::fabs(q1.dot(q2)) >= 0.95f || std::fabs(s1.dot(s2)) >= 0.95f || std::fabs(inner1.dot(inner2)) >= 0.95f)
            continue;
        ++checked;
        const glm::quat expected = glm::squad(toGlm(q1), toGlm(q2), toGlm(s1), toGlm(s2), t);
        ASSERT_TRUE(near(Math::squad(q1, q2, s1, s2, t), fromGlm(expected), 1e-4f));
    }
    // Three conditions must hold at once, so fewer samples survive than in the slerp test and the
    // minimum is a quarter.
    EXPECT_GT(checked, kSamples / 4);
}

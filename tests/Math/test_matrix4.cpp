/*
 * Checks Matrix4 as a column-vector transform: storage, products, rotations, Euler angles,
 * inverses, frames and projections. Most builders are verified by what they do to axis vectors, or
 * by multiplying with a separately built inverse and expecting the identity. Builders write into
 * their first argument and return the matrix, so calls can be nested. Input without a usable
 * answer, such as a singular matrix or an empty view volume, is expected to give the zero matrix.
 */
#include "Math/Matrix4.h"

#include "Math/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>

using Math::Matrix4;
using Math::Vector3;
using Math::Vector4;
using MathTest::identity4;
using MathTest::near;

namespace {

// The float nearest to π/2, so its cosine is tiny but not exactly 0; rotations by it are compared
// with a tolerance.
constexpr float kHalfPi = 1.5707964f;

// Each entry is row * 4 + column + 1, so a swapped index shows in the value. The rows are evenly
// spaced, which makes the matrix singular.
Matrix4 sample()
{
    return Matrix4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
}

} // namespace

// Unlike Matrix3, a default Matrix4 is not the identity. Later tests rely on this by using
// Matrix4() as the expected zero result.
TEST(Matrix4, DefaultIsAllZeros)
{
    const Matrix4 m;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.data()[i], 0);
    EXPECT_EQ(identity4().get(2, 2), 1);
}

TEST(Matrix4, StoredRowByRow)
{
    Matrix4 m = sample();
    EXPECT_EQ(m.get(0, 3), 4);
    EXPECT_EQ(m.get(3, 0), 13);
    // Row 1, column 2 is entry 6, which holds 7.
    EXPECT_EQ(m.data()[1 * 4 + 2], 7);
    m.at(1, 2) = 70;
    EXPECT_EQ(m.get(1, 2), 70);
    EXPECT_EQ(m.transpose().get(2, 1), 70);
}

TEST(Matrix4, TranslationInColumn3AndProductAppliesRightFirst)
{
    Matrix4 t, s;
    Matrix4::translation(t, Vector3(1, 2, 3));
    Matrix4::scaling(s, 2, 2, 2);
    EXPECT_EQ(t.get(0, 3), 1);
    EXPECT_EQ(t.get(2, 3), 3);
    // (t·s)·p scales first, then moves.
    EXPECT_TRUE(near((t * s) * Vector3(1, 1, 1), Vector3(3, 4, 5), 0));
    // Here the move comes first: (1, 1, 1) goes to (2, 3, 4) and is then doubled.
    EXPECT_TRUE(near((s * t) * Vector3(1, 1, 1), Vector3(4, 6, 8), 0));
    // The compound product multiplies on the right, so the newly added scale acts before the
    // existing move.
    Matrix4 ts = t;
    ts *= s;
    EXPECT_TRUE(near(ts, t * s, 0));
}

TEST(Matrix4, ElementWiseArithmetic)
{
    const Matrix4 a = sample();
    const Matrix4 b = identity4();
    EXPECT_EQ((a + b).get(0, 0), 2);
    EXPECT_EQ((a - b).get(1, 1), 5);
    EXPECT_EQ((-a).get(3, 3), -16);
    EXPECT_EQ((a * 0.5f).get(0, 1), 1);
    Matrix4 c = a;
    c += a;
    c -= b;
    c *= 2;
    // Element (2, 3) starts at 12: doubled to 24, minus the identity's 0, times 2 gives 48.
    EXPECT_EQ(c.get(2, 3), 48);
}

TEST(Matrix4, PointTransformIgnoresRow3)
{
    Matrix4 projection;
    Matrix4::perspective(projection, 90, 1, 1, 100);
    const Vector3 p(1, 2, -10);
    const Vector3 r = projection * p;
    // The Vector4 product keeps row 3, which is (0, 0, -1, 0) here, so w is the negated z. The
    // Vector3 product drops it, and a caller who needs perspective has to divide by w separately.
    const Vector4 clip = projection * Vector4(p, 1);
    EXPECT_TRUE(near(r, Vector3(clip.x, clip.y, clip.z), 0)); // no division by w = 10
    EXPECT_FLOAT_EQ(clip.w, 10);
    EXPECT_TRUE(near(p * projection, r, 0));
    EXPECT_TRUE(near(Vector4(p, 1) * projection, clip, 0));
}

TEST(Matrix4, PerspectiveElements)
{
    Matrix4 m;
    // A 90 degree angle gives 1 / tan(45°) = 1 for both scales at aspect 1. With near 1 and far
    // 100 the depth terms are -(100 + 1) / 99 and -2 * 100 * 1 / 99.
    Matrix4::perspective(m, 90, 1, 1, 100);
    EXPECT_NEAR(m.get(0, 0), 1, 1e-6f);
    EXPECT_NEAR(m.get(1, 1), 1, 1e-6f);
    EXPECT_EQ(m.get(3, 2), -1);
    EXPECT_EQ(m.get(3, 3), 0);
    EXPECT_FLOAT_EQ(m.get(2, 2), -101.0f / 99);
    EXPECT_FLOAT_EQ(m.get(2, 3), -200.0f / 99);
}

TEST(Matrix4, RotationsTurnOppositeWays)
{
    Matrix4 z, axis;
    Matrix4::rotationZ(z, kHalfPi);
    Matrix4::rotationAxis(axis, Vector3(0, 0, 1), kHalfPi);
    // rotationZ takes x to -y, while rotationAxis around the same axis takes x to +y. Replacing
    // one by the other needs a negated angle.
    EXPECT_TRUE(near(z * Vector3(1, 0, 0), Vector3(0, -1, 0)));
    EXPECT_TRUE(near(axis * Vector3(1, 0, 0), Vector3(0, 1, 0)));
    Matrix4 a1, a2;
    // Both argument orders are accepted and must agree exactly with rotationAxis.
    EXPECT_TRUE(near(Matrix4::rotationAxisAngle(a1, kHalfPi, Vector3(0, 0, 1)), axis, 0));
    EXPECT_TRUE(near(Matrix4::rotationAxisAngle(a2, Vector3(0, 0, 1), kHalfPi), axis, 0));

    Matrix4 x, y;
    Matrix4::rotationX(x, kHalfPi);
    Matrix4::rotationY(y, kHalfPi);
    EXPECT_TRUE(near(x * Vector3(0, 1, 0), Vector3(0, 0, -1)));
    EXPECT_TRUE(near(y * Vector3(0, 0, 1), Vector3(-1, 0, 0)));
}

TEST(Matrix4, ComposedRotationOrders)
{
    Matrix4 x, y, z, xyz, yxz;
    Matrix4::rotationX(x, 0.3f);
    Matrix4::rotationY(y, -0.7f);
    Matrix4::rotationZ(z, 1.1f);
    EXPECT_TRUE(near(Matrix4::rotationXYZ(xyz, 0.3f, -0.7f, 1.1f), x * y * z));
    // Angles follow the order in the name, so the Y angle comes first here. The product reads the
    // same way, which means the Z turn reaches a vector first.
    EXPECT_TRUE(near(Matrix4::rotationYXZ(yxz, -0.7f, 0.3f, 1.1f), y * x * z));
}

TEST(Matrix4, InverseOfIdentityAndSingular)
{
    EXPECT_TRUE(near(identity4().inverse(), identity4(), 0));

    // An all-zero column offers no pivot, so the inverse is reported as the zero matrix. Callers
    // can recognise failure only by that result.
    Matrix4 zeroColumn = sample();
    for (int i = 0; i < 4; ++i)
        zeroColumn.at(i, 1) = 0;
    EXPECT_TRUE(near(zeroColumn.inverse(), Matrix4(), 0));
    EXPECT_TRUE(near((identity4() * 1e-7f).inverse(), Matrix4(), 0)); // pivots not above 1e-6
    EXPECT_TRUE(near(sample().inverse(), Matrix4(), 0));              // rank 2
    EXPECT_TRUE(near(Matrix4().inverse(), Matrix4(), 0));

    // Pivoting copes with a zero on the diagonal.
    const Matrix4 swapped(0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 2, 0, 0, 4, 0);
    // Both upper diagonal entries are 0 although the matrix is invertible, so elimination without
    // row exchanges would fail at the first step.
    EXPECT_TRUE(near(swapped * swapped.inverse(), identity4()));
}

TEST(Matrix4, RigidInverseUndoesPlacement)
{
    Matrix4 r, t;
    Matrix4::rotationYXZ(r, 0.4f, -1.2f, 2.0f);
    Matrix4::translation(t, 3, -4, 5);
    const Matrix4 placement = t * r;
    Matrix4 inv;
    // The shortcut is valid because the placement is only a rotation and a move; the general
    // inverse serves as the reference.
    Matrix4::rigidInverse(inv, placement);
    EXPECT_TRUE(near(inv * placement, identity4()));
    EXPECT_TRUE(near(inv, placement.inverse()));
    EXPECT_EQ(inv.get(3, 3), 1);
}

TEST(Matrix4, ScalingBuilders)
{
    Matrix4 s, inv;
    // Powers of two have exact reciprocals in float, which allows a tolerance of 0.
    Matrix4::scaling4(s, Vector4(2, 4, 8, 0.5f));
    Matrix4::inverseScaling(inv, 2, 4, 8, 0.5f);
    EXPECT_TRUE(near(s * inv, identity4(), 0));
    // A zero scale has no inverse: it stays 0 instead of becoming inf.
    Matrix4::inverseScaling(inv, 0, 4, 1, 1);
    EXPECT_EQ(inv.get(0, 0), 0);
    EXPECT_EQ(inv.get(1, 1), 0.25f);

    Matrix4 t;
    Matrix4::translation4(t, Vector4(1, 2, 3, 5));
    // The fourth component goes to the corner element instead of the usual 1.
    EXPECT_EQ(t.get(3, 3), 5);
    EXPECT_EQ(Matrix4::zero(t).get(0, 0), 0);
}

TEST(Matrix4, EulerAnglesRoundTrip)
{
    // The middle angle stays inside ±π/2 and the outer ones inside ±π. Beyond that, another triple
    // describes the same matrix and the angles would not come back as given.
    const float angles[][3] = {{0.3f, -0.5f, 1.2f}, {-2.5f, 1.4f, -0.1f}, {3.0f, 0.0f, -3.0f}, {0, 0, 0}};
    for (const auto& a : angles) {
        Matrix4 m;
        // These receive the angles in argument order, not by axis: after eulerZYX the first one is
        // the turn about Z.
        float x, y, z;
        Matrix4::toEulerZYX(Matrix4::eulerZYX(m, a[0], a[1], a[2]), x, y, z);
        EXPECT_NEAR(x, a[0], 1e-4f);
        EXPECT_NEAR(y, a[1], 1e-4f);
        EXPECT_NEAR(z, a[2], 1e-4f);
        Matrix4::toEulerYXZ(Matrix4::eulerYXZ(m, a[0], a[1], a[2]), x, y, z);
        EXPECT_NEAR(x, a[0], 1e-4f);
        EXPECT_NEAR(y, a[1], 1e-4f);
        EXPECT_NEAR(z, a[2], 1e-4f);
    }
}

TEST(Matrix4, EulerAtPoleKeepsMatrix)
{
    // At |b| = π/2 only a ± c is defined; c is 0 and a carries it. The angles must
    // rebuild the same matrix, and rounding just past ±1 must not give NaN.
    for (float b : {kHalfPi, -kHalfPi}) {
        Matrix4 m, back;
        float x, y, z;
        Matrix4::eulerZYX(m, 0.4f, b, 0.9f);
        // This element is -sin(b), so it is ∓1 at the pole. The value used is the next float
        // beyond 1, for which a plain arcsine returns NaN.
        m.at(2, 0) = b > 0 ? -1.0000001f : 1.0000001f;
        Matrix4::toEulerZYX(m, x, y, z);
        ASSERT_FALSE(std::isnan(x) || std::isnan(y) || std::isnan(z));
        EXPECT_EQ(z, 0);
        // The angles differ from the input, so the matrices are compared. With c forced to 0, the
        // first angle becomes 0.4 - 0.9 = -0.5 at +π/2 and 0.4 + 0.9 = 1.3 at -π/2.
        EXPECT_TRUE(near(Matrix4::eulerZYX(back, x, y, z), m, 1e-5f));

        Matrix4::eulerYXZ(m, 0.4f, b, 0.9f);
        Matrix4::toEulerYXZ(m, x, y, z);
        EXPECT_EQ(z, 0);
        EXPECT_TRUE(near(Matrix4::eulerYXZ(back, x, y, z), m, 1e-5f));
    }
}

TEST(Matrix4, EulerOrders)
{
    Matrix4 rx, ry, rz, m;
    Matrix4::rotationX(rx, -0.2f); // rotationX(θ) = Rx(-θ)
    Matrix4::rotationY(ry, -0.5f);
    Matrix4::rotationZ(rz, -0.9f);
    // The name gives the order of the product, not of the arguments: eulerXYZ, eulerYZX and
    // eulerZYX take the angles as z, y, x, while eulerYXZ takes y, x, z.
    EXPECT_TRUE(near(Matrix4::eulerXYZ(m, 0.9f, 0.5f, 0.2f), rx * ry * rz));
    EXPECT_TRUE(near(Matrix4::eulerYXZ(m, 0.5f, 0.2f, 0.9f), ry * rx * rz));
    EXPECT_TRUE(near(Matrix4::eulerYZX(m, 0.9f, 0.5f, 0.2f), ry * rz * rx));
    EXPECT_TRUE(near(Matrix4::eulerZYX(m, 0.9f, 0.5f, 0.2f), rz * ry * rx));
}

TEST(Matrix4, BasisBuilders)
{
    // The axes are permuted rather than left in place, so the frame is not symmetric and mixing up
    // rows and columns is noticed.
    const Vector3 p(0, 1, 0), q(0, 0, 1), r(1, 0, 0), eye(1, 2, 3);
    Matrix4 columns, rows, view;
    Matrix4::basis(columns, p, q, r);
    Matrix4::basisRows(rows, p, q, r);
    EXPECT_TRUE(near(columns * Vector3(1, 0, 0), p, 0));
    EXPECT_TRUE(near(rows, columns.transpose(), 0));

    // The eye form is the view of the frame placed at eye.
    Matrix4 t, expected;
    Matrix4::translation(t, eye);
    // t * columns places the frame at the eye; its inverse takes world points into the frame, so
    // the eye itself maps to the origin.
    Matrix4::rigidInverse(expected, t * columns);
    EXPECT_TRUE(near(Matrix4::basis(view, p, q, r, eye), expected));
    EXPECT_TRUE(near(view * eye, Vector3(), 0));
}

TEST(Matrix4, BasisFrom2Layouts)
{
    // Only the recomputed axis is normalised; the axis kept as given is not.
    const Vector3 p(1, 0.3f, 0), q(0, 0, 2);
    const Vector3 pn = p.normalized(), qn(0, 0, 1);
    const Vector3 k1 = p.cross(q).normalized(); // PKQ: k = p x q
    const Vector3 k2 = -k1;                      // KPQ, PQK: k = q x p
    Matrix4 m;
    // A layout with the three columns it should produce; x, y and z are the images of the unit
    // axes.
    struct Layout {
        Matrix4::FrameLayout layout;
        Vector3 x, y, z;
    } layouts[] = {{Matrix4::FrameLayout::PKQ, pn, k1, q},
                   {Matrix4::FrameLayout::KPQ, k2, p, qn},
                   {Matrix4::FrameLayout::PQK, p, qn, k2}};
    for (const Layout& l : layouts) {
        Matrix4::basisFrom2(m, p, q, l.layout);
        EXPECT_TRUE(near(m * Vector3(1, 0, 0), l.x));
        EXPECT_TRUE(near(m * Vector3(0, 1, 0), l.y));
        EXPECT_TRUE(near(m * Vector3(0, 0, 1), l.z));
    }
    Matrix4 withEye, frame;
    Matrix4::basisFrom2(withEye, p, q, Vector3(4, 5, 6));
    Matrix4::basisFrom2(frame, p, q);
    EXPECT_TRUE(near(withEye * Vector3(4, 5, 6), Vector3(), 1e-5f));
    // A point one step from the eye along the frame's first axis must land on the view's x axis.
    EXPECT_TRUE(near(withEye * (Vector3(4, 5, 6) + frame * Vector3(1, 0, 0)), Vector3(1, 0, 0), 1e-5f));
}

TEST(Matrix4, LookAtThirdColumnFacesTarget)
{
    const Vector3 eye(1, 2, 3), target(4, 2, 7), p(1, 1, 3);
    Matrix4 m;
    Matrix4::lookAt(m, eye, target, p);
    // The direction to the target is (3, 0, 4) with length 5, so the third column is (0.6, 0,
    // 0.8).
    EXPECT_TRUE(near(m * Vector3(0, 0, 1), (target - eye).normalized()));
    // The first column points from p to the eye, here (0, 1, 0), so p acts as a point and not as
    // an up direction.
    EXPECT_TRUE(near(m * Vector3(1, 0, 0), (eye - p).normalized()));
    EXPECT_TRUE(near(m.transpose() * m, identity4(), 1e-6f));
}

TEST(Matrix4, DegenerateProjectionsAreZero)
{
    Matrix4 m;
    // Left equals right here, bottom equals top in the next check and near equals far in the
    // third. Each would divide by a zero extent, so the zero matrix is returned instead.
    EXPECT_TRUE(near(Matrix4::frustum(m, 1, 1, -1, 1, 1, 10), Matrix4(), 0));
    EXPECT_TRUE(near(Matrix4::ortho(m, -1, 1, 2, 2, 1, 10), Matrix4(), 0));
    EXPECT_TRUE(near(Matrix4::perspective(m, 60, 1.5f, 5, 5), Matrix4(), 0));
    EXPECT_TRUE(near(Matrix4::perspective(m, 60, 1.5f, 0, 10), Matrix4(), 0)); // near 0: no extent
    EXPECT_TRUE(near(Matrix4::frustumInverse(m, -1, 1, -1, 1, 0, 10), Matrix4(), 0));
}

TEST(Matrix4, ProjectionInversesUndoProjections)
{
    Matrix4 f, fi, p, pi;
    Matrix4::frustum(f, -1, 2, -0.5f, 1.5f, 0.5f, 50);
    // The inverse is built from the same parameters, not from the matrix, so both calls must be
    // kept in step. The off-centre bounds make the terms that vanish in a symmetric frustum take
    // part too.
    Matrix4::frustumInverse(fi, -1, 2, -0.5f, 1.5f, 0.5f, 50);
    EXPECT_TRUE(near(f * fi, identity4(), 1e-5f));
    Matrix4::perspective(p, 70, 16.0f / 9, 0.1f, 1000);
    Matrix4::perspectiveInverse(pi, 70, 16.0f / 9, 0.1f, 1000);
    // The tolerance is wider than above, where the depth range is only 0.5 to 50 instead of 0.1 to
    // 1000.
    EXPECT_TRUE(near(p * pi, identity4(), 1e-4f));
}

TEST(Matrix4, PlacementWithoutFrameIsStillRigid)
{
    // Up along the view direction, or the target at the position, leaves no frame
    // to build; the result must still be a rotation plus the position.
    struct Case {
        Vector3 target, up;
    } cases[] = {{Vector3(0, 5, 0), Vector3(0, 1, 0)}, {Vector3(1, 2, 3), Vector3(0, 1, 0)}};
    for (const Case& c : cases) {
        Matrix4 place, view;
        Matrix4::placeAt(place, Vector3(1, 2, 3), c.target, c.up);
        Matrix4::viewFrom(view, Vector3(1, 2, 3), c.target, c.up);
        Matrix4 rotation = place;
        // Column 3 holds the position; clearing it leaves the rotation alone, whose transpose must
        // then be its inverse.
        rotation.at(0, 3) = rotation.at(1, 3) = rotation.at(2, 3) = 0;
        EXPECT_TRUE(near(rotation.transpose() * rotation, identity4(), 1e-5f));
        EXPECT_TRUE(near(place * Vector3(), Vector3(1, 2, 3), 1e-6f));
        // The view has to undo the placement even for these inputs, so both must settle on the
        // same substitute frame.
        EXPECT_TRUE(near(view * place, identity4(), 1e-5f));
    }
    Matrix4 place;
    Matrix4::placeAt(place, Vector3(), Vector3(0, 5, 0), Vector3(0, 1, 0));
    // An object looks along its local -z. Up is parallel to the direction here, so the roll is
    // open, but the view direction is still fixed by the target.
    EXPECT_TRUE(near(place * Vector3(0, 0, -1), Vector3(0, 1, 0), 1e-5f)); // still looks at the target
}

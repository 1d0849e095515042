/*
 * Checks Matrix3 against hand-computed products, against the matching Matrix4 builders and as a
 * transform of 2D points. Builders write into their first argument and return the result, so calls
 * can be nested in a comparison. The last argument of near is the tolerance, and 0 asks for exact
 * values.
 */
#include "Math/Matrix3.h"

#include "Math/MathExpect.h"

#include <gtest/gtest.h>

using Math::Matrix3;
using Math::Matrix4;
using Math::Vector2;
using Math::Vector3;
using MathTest::near;
using MathTest::upper3;

TEST(Matrix3, DefaultIsIdentityStoredRowByRow)
{
    const Matrix3 m;
    EXPECT_TRUE(near(m, Matrix3(1, 0, 0, 0, 1, 0, 0, 0, 1), 0));
    Matrix3 a(1, 2, 3, 4, 5, 6, 7, 8, 9);
    // Indices are row, then column: element (1, 2) is entry 1 * 3 + 2 = 5, and data()[7] is row 2,
    // column 1.
    EXPECT_EQ(a.get(1, 2), 6);
    EXPECT_EQ(a.data()[7], 8);
    a.at(2, 0) = 70;
    EXPECT_EQ(a.transpose().get(0, 2), 70);
    EXPECT_EQ(a.set(9, 8, 7, 6, 5, 4, 3, 2, 1).get(0, 0), 9);
}

TEST(Matrix3, Arithmetic)
{
    const Matrix3 a(1, 2, 3, 4, 5, 6, 7, 8, 9), b(0, 1, 0, 1, 0, 0, 0, 0, 2);
    // Multiplying by b on the right swaps the first two columns and doubles the third, so row (1,
    // 2, 3) becomes (2, 1, 6).
    EXPECT_TRUE(near(a * b, Matrix3(2, 1, 6, 5, 4, 12, 8, 7, 18), 0));
    Matrix3 c = a;
    c *= b;
    EXPECT_TRUE(near(c, a * b, 0));
    EXPECT_EQ((a + b).get(0, 1), 3);
    EXPECT_EQ((a - b).get(2, 2), 7);
    EXPECT_EQ((-a).get(1, 1), -5);
    EXPECT_EQ((a * 2).get(2, 1), 16);
}

TEST(Matrix3, RotationsAreUpperOfMatrix4)
{
    Matrix3 m3;
    Matrix4 m4;
    EXPECT_TRUE(near(Matrix3::rotationX(m3, 0.7f), upper3(Matrix4::rotationX(m4, 0.7f)), 0));
    EXPECT_TRUE(near(Matrix3::rotationY(m3, 0.7f), upper3(Matrix4::rotationY(m4, 0.7f)), 0));
    EXPECT_TRUE(near(Matrix3::rotationZ(m3, 0.7f), upper3(Matrix4::rotationZ(m4, 0.7f)), 0));
    // Compared with the default tolerance, unlike the single-axis rotations, which must match
    // exactly.
    EXPECT_TRUE(near(Matrix3::rotationYXZ(m3, 0.3f, -1.1f, 2.2f), upper3(Matrix4::rotationYXZ(m4, 0.3f, -1.1f, 2.2f))));
    EXPECT_TRUE(near(Matrix3::lookAt(m3, Vector3(1, 2, 3), Vector3(4, 2, 7), Vector3(1, 1, 3)),
                     upper3(Matrix4::lookAt(m4, Vector3(1, 2, 3), Vector3(4, 2, 7), Vector3(1, 1, 3))), 0));
    EXPECT_TRUE(near(Matrix3::basisFrom2(m3, Vector3(1, 1, 0), Vector3(0, 1, 0)),
                     upper3(Matrix4::basisFrom2(m4, Vector3(1, 1, 0), Vector3(0, 1, 0))), 0));
}

TEST(Matrix3, TransformsVectorsAndPoints2D)
{
    Matrix3 rotate, move, scale;
    Matrix3::rotationZ(rotate, 1.5707964f);
    Matrix3::translation(move, 3, 4, 1);
    Matrix3::scaling(scale, 2, 3, 1);
    // rotationZ turns (1, 0) to (cos θ, -sin θ).
    EXPECT_TRUE(near(rotate * Vector2(1, 0), Vector2(0, -1)));
    EXPECT_TRUE(near(move * Vector2(1, 1), Vector2(4, 5), 0));
    // The scale acts first: (1, 1) becomes (2, 3), then moves by (3, 4) to (5, 7). A vector on the
    // left is still treated as a column, so the matrix is not transposed.
    EXPECT_TRUE(near(Vector2(1, 1) * (move * scale), Vector2(5, 7), 0));
    EXPECT_TRUE(near(scale * Vector3(1, 1, 1), Vector3(2, 3, 1), 0));
    EXPECT_TRUE(near(Vector3(1, 2, 3) * move, move * Vector3(1, 2, 3), 0));

    Matrix3 odd;
    // The third argument lands in the corner element (2, 2), which is why ordinary moves pass 1.
    Matrix3::translation(odd, 1, 2, 5);
    EXPECT_EQ(odd.get(2, 2), 5);
    Matrix3 frame;
    Matrix3::basis(frame, Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3(1, 0, 0));
    // The basis vectors are columns, so the x axis maps to the first of them.
    EXPECT_TRUE(near(frame * Vector3(1, 0, 0), Vector3(0, 1, 0), 0));
    EXPECT_TRUE(near(Matrix3::identity(frame), Matrix3(), 0));
}

TEST(Matrix3, TransformsNamedByQualifiedOperator)
{
    Matrix3 move;
    Matrix3::translation(move, 3, 4, 1);
    Matrix4 t;
    Matrix4::translation(t, 1, 2, 3);
    // A qualified call finds only operators declared at namespace scope, so this stops compiling
    // if they become members.
    EXPECT_TRUE(near(Math::operator*(move, Vector2(1, 1)), Vector2(4, 5), 0));
    EXPECT_TRUE(near(Math::operator*(Vector3(1, 1, 1), t), Vector3(2, 3, 4), 0));
}

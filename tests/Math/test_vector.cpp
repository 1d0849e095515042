/*
 * Checks the vector types and the scalar helpers on small inputs with results worked out by hand.
 * Comparisons use a tolerance of 0 where the arithmetic is exact in float, and a looser one where
 * a square root or division rounds. The wrap cases are a table run through one parameterised test,
 * which takes its test names from the table.
 */
#include "Math/Scalar.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"
#include "Math/Vector4.h"

#include "Math/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>


// Works for any case type with a name member. GoogleTest makes the result part of the test name,
// so names must be unique within a suite and hold only letters, digits and underscores.
template <class Case>
std::string caseName(const testing::TestParamInfo<Case>& param)
{
    return param.param.name;
}

using Math::Vector2;
using Math::Vector3;
using Math::Vector4;
using MathTest::near;

TEST(Vector, DefaultsDifferBetweenTypes)
{
    EXPECT_TRUE(near(Vector2(), Vector2(0, 0), 0));
    EXPECT_TRUE(near(Vector3(), Vector3(0, 0, 0), 0));
    EXPECT_TRUE(near(Vector4(), Vector4(0, 0, 0, 1), 0)); // w defaults to 1
    EXPECT_TRUE(near(Vector4(Vector3(1, 2, 3), 4), Vector4(1, 2, 3, 4), 0));
}

TEST(Vector, IndexingReadsAndWritesComponents)
{
    Vector3 v(1, 2, 3);
    // The write has to show in z, so indexing must give a reference to the component and not a
    // copy.
    v[2] = 7;
    EXPECT_EQ(v.z, 7);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], 2);
    Vector4 c(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(c[3], 0.4f); // alpha
    Vector2 t(5, 6);
    t[0] = 8;
    EXPECT_EQ(t.x, 8);
}

TEST(Vector, CrossFollowsRightHandRule)
{
    EXPECT_TRUE(near(Vector3(1, 0, 0).cross(Vector3(0, 1, 0)), Vector3(0, 0, 1), 0));
    EXPECT_TRUE(near(Vector3(0, 1, 0).cross(Vector3(1, 0, 0)), Vector3(0, 0, -1), 0));
    // By components: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6, 1*5 - 2*4 = -3.
    EXPECT_TRUE(near(Vector3(1, 2, 3).cross(Vector3(4, 5, 6)), Vector3(-3, 6, -3), 0));
}

TEST(Vector, ArithmeticAndProducts)
{
    Vector3 a(1, 2, 3), b(4, -5, 6);
    EXPECT_TRUE(near(a + b, Vector3(5, -3, 9), 0));
    EXPECT_TRUE(near(a - b, Vector3(-3, 7, -3), 0));
    EXPECT_TRUE(near(-a, Vector3(-1, -2, -3), 0));
    EXPECT_TRUE(near(a * 2, Vector3(2, 4, 6), 0));
    EXPECT_TRUE(near(a.multiply(b), Vector3(4, -10, 18), 0));
    EXPECT_EQ(a.dot(b), 12);
    // The chained line works only if += returns c itself; with a copy, the doubling would be lost.
    // The sum (5, -3, 9) doubles to (10, -6, 18).
    Vector3 c = a;
    (c += b) *= 2;
    EXPECT_TRUE(near(c, Vector3(10, -6, 18), 0));
    c -= b;
    EXPECT_TRUE(near(c, Vector3(6, -1, 12), 0));
    EXPECT_FLOAT_EQ(Vector3(0, 3, 4).distance(Vector3(0, 0, 0)), 5);
    EXPECT_TRUE(near(Math::lerp(a, b, 0.5f), Vector3(2.5f, -1.5f, 4.5f), 0));
    EXPECT_TRUE(near(Math::lerp(Vector2(0, 0), Vector2(2, 4), 1.5f), Vector2(3, 6), 0)); // t not clamped

    EXPECT_TRUE(near(Vector4(1, 2, 3, 4) + Vector4(1, 1, 1, 1), Vector4(2, 3, 4, 5), 0));
    EXPECT_TRUE(near(Vector4(1, 2, 3, 4).multiply(Vector4(2, 2, 2, 0.5f)), Vector4(2, 4, 6, 2), 0));
    EXPECT_FLOAT_EQ(Vector2(3, 4).length(), 5);
    EXPECT_FLOAT_EQ(Vector2(1, 1).distance(Vector2(4, 5)), 5);
}

// Dividing by a length of 0 would give NaN, so a zero vector must come back unchanged.
TEST(Vector, ZeroVectorSurvivesNormalisation)
{
    Vector3 v;
    v.normalize();
    EXPECT_TRUE(near(v, Vector3(), 0));
    EXPECT_EQ(v.length(), 0);
    Vector2 w;
    w.normalize();
    EXPECT_TRUE(near(w, Vector2(), 0));

    Vector3 u(3, 0, 4);
    // normalize changes u in place and also returns it: the length is 5, so (3, 0, 4) becomes
    // (0.6, 0, 0.8).
    EXPECT_FLOAT_EQ(u.normalize().length(), 1);
    EXPECT_TRUE(near(u, Vector3(0.6f, 0, 0.8f)));
}

TEST(Vector, OrthonormalizeCompletesFrame)
{
    Vector3 a(1, 0.2f, 0), b(0, 0, 1);
    Vector3 k;
    // Fills k with the direction of a cross b, here (0.2, -1, 0) scaled to unit length, and
    // changes a as well: its length goes from about 1.02 to 1.
    k.orthonormalize(a, b);
    EXPECT_TRUE(near(k, Vector3(0.2f, -1, 0).normalized()));
    EXPECT_NEAR(a.dot(b), 0, 1e-6f);
    EXPECT_NEAR(a.dot(k), 0, 1e-6f);
    EXPECT_NEAR(a.length(), 1, 1e-6f);
}

TEST(Vector, ReflectMirrorsAboutAxis)
{
    Vector3 out;
    EXPECT_TRUE(Vector3(0, 2, 0).reflect(Vector3(1, 1, 0), out));
    // The expected vector is the unit form of what is left of (0, 2, 0) once its part along the
    // axis, (1, 1, 0), is taken away: (-1, 1, 0).
    EXPECT_TRUE(near(out, Vector3(-1, 1, 0).normalized()));

    Vector3 perpendicular;
    EXPECT_TRUE(Math::perpendicularTo(Vector3(1, 1, 0), Vector3(0, 0, 1), perpendicular));
    // This result is not normalised: it keeps the length of the first argument and points the
    // opposite way.
    EXPECT_TRUE(near(perpendicular, Vector3(-1, -1, 0), 0));
}

TEST(Scalar, TiesGiveSecondArgument)
{
    // 0.0 and -0.0 compare equal, so EXPECT_EQ could not tell which argument came back; the sign
    // bit can.
    EXPECT_TRUE(std::signbit(Math::min(0.0f, -0.0f)));
    EXPECT_FALSE(std::signbit(Math::min(-0.0f, 0.0f)));
    EXPECT_TRUE(std::signbit(Math::max(0.0f, -0.0f)));
    EXPECT_EQ(Math::min(2.0f, 1.0f), 1.0f);
    EXPECT_EQ(Math::max(2.0f, 1.0f), 2.0f);
    EXPECT_EQ(Math::max(3, 4), 4);
}

TEST(Scalar, ClampTestsLowerBoundFirst)
{
    // The bounds are reversed here, 10 below and 0 above. 5 is under the lower bound, so 10 is
    // returned without a look at the upper one; testing the upper bound first would give 0.
    EXPECT_EQ(Math::clamp(5.0f, 10.0f, 0.0f), 10.0f);
    EXPECT_EQ(Math::clamp(5, 10, 0), 10);
    EXPECT_EQ(Math::clamp(-1.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(Math::clamp(2.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(Math::clamp(0.5f, 0.0f, 1.0f), 0.5f);
    EXPECT_EQ(Math::abs(-2.5f), 2.5f);
    EXPECT_EQ(Math::sqr(-3.0f), 9.0f);
    EXPECT_FLOAT_EQ(Math::degToRad(180), 3.1415927f);
    EXPECT_EQ(Math::lerp(1.0f, 3.0f, 0.25f), 1.5f);
}

struct WrapCase {
    const char* name;
    float lo, hi, v, expected;
};

// Readable test names in CTest instead of a byte dump.
void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

class WrapTest : public testing::TestWithParam<WrapCase> {};

TEST_P(WrapTest, FoldsIntoPeriod)
{
    // The result may be either end of the period. For 9.5 in 2 to 5, the offset 7.5 is 2.5 periods
    // of 3, and the remaining half period gives 2 + 1.5 = 3.5.
    const WrapCase& c = GetParam();
    EXPECT_FLOAT_EQ(Math::wrap(c.lo, c.hi, c.v), c.expected);
}

const WrapCase kWrapCases[] = {
    {"Above", 0, 1, 1.25f, 0.25f},
    {"FarAbove", 0, 1, 7.5f, 0.5f},
    {"Below", 0, 1, -0.25f, 0.75f},
    {"WholePeriodBelowGivesHi", 0, 1, -1, 1},
    {"HiUnchanged", 0, 1, 1, 1},
    {"LoUnchanged", 0, 1, 0, 0},
    {"ShiftedPeriod", 2, 5, 9.5f, 3.5f},
    {"EmptyPeriodGivesLo", 2, 2, 9, 2},      // would be 0·inf = NaN
    {"ReversedPeriodGivesLo", 3, 1, 0.5f, 3}, // no period to fold into
};

INSTANTIATE_TEST_SUITE_P(Scalar, WrapTest, testing::ValuesIn(kWrapCases),
                         caseName<WrapCase>);

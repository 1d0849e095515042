/*
 * Checks the frustum's visibility answers in two settings. A cube with hand-written planes gives
 * exact boundary cases, and a perspective camera gives slanted planes whose answers are compared
 * with clip space, computed separately from the matrix. The camera fixture builds its matrices
 * first, takes the planes from them and then picks a point well inside, from which the tests step
 * to each face. Spheres and boxes are asked both directly and through their bounding volumes, and
 * the two routes have to agree.
 */
#include "Vis/BoundingBox.h"
#include "Vis/BoundingSphere.h"
#include "Vis/Frustum.h"

#include "Math/Matrix4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <ostream>
#include <string>


// Works for any case struct with a name member; the name must be unique and made of letters,
// digits and underscores to be accepted as a test name.
template <class Case>
std::string caseName(const testing::TestParamInfo<Case>& param)
{
    return param.param.name;
}

using Math::Matrix4;
using Math::Plane;
using Math::Vector3;
using Math::Vector4;
using Vis::Frustum;

namespace {

// The cube from -1 to 1 with inward normals, in the frustum's plane order.
Frustum unitCube()
{
    Frustum f;
    f.setPlane(Frustum::Left, Plane(1, 0, 0, 1));
    // A plane's signed distance is normal · point + d and is positive inside. Here it is 1 - x:
    // zero at x = 1 and negative beyond.
    f.setPlane(Frustum::Right, Plane(-1, 0, 0, 1));
    f.setPlane(Frustum::Top, Plane(0, -1, 0, 1));
    f.setPlane(Frustum::Bottom, Plane(0, 1, 0, 1));
    f.setPlane(Frustum::Near, Plane(0, 0, 1, 1));
    f.setPlane(Frustum::Far, Plane(0, 0, -1, 1));
    return f;
}

// The six clip planes of projection·view, read off the rows of the matrix
// (inside: -w <= x, y, z <= w), inward and normalised.
Frustum fromClipMatrix(const Matrix4& m)
{
    const auto row = [&](int r) { return Vector4(m.get(r, 0), m.get(r, 1), m.get(r, 2), m.get(r, 3)); };
    const auto plane = [&](int r, float sign) {
        const Vector4 w = row(3), v = row(r);
        Plane p;
        // The condition -w <= x is the same as w + x >= 0, so adding row 0 to row 3 gives the left
        // plane, and subtracting it gives the right one from x <= w.
        p.set(w.x + sign * v.x, w.y + sign * v.y, w.z + sign * v.z, w.w + sign * v.w);
        return p;
    };
    Frustum f;
    f.setPlane(Frustum::Left, plane(0, 1));
    f.setPlane(Frustum::Right, plane(0, -1));
    f.setPlane(Frustum::Top, plane(1, -1));
    f.setPlane(Frustum::Bottom, plane(1, 1));
    f.setPlane(Frustum::Near, plane(2, 1));
    f.setPlane(Frustum::Far, plane(2, -1));
    // The raw rows are not of unit length. Without this step the distances would not be in world
    // units, and sphere radii or the box tolerance could not be compared with them.
    f.normalize();
    return f;
}

// A camera at (3, 2, 10) looking at (1, 0, -5), 60° vertical, 4:3, depth 1 to 100.
class CameraFrustum : public testing::Test {
protected:
    void SetUp() override
    {
        Matrix4::perspective(projection, 60, 4.0f / 3, 1, 100);
        Matrix4::viewFrom(view, eye, Vector3(1, 0, -5), Vector3(0, 1, 0));
        // The view matrix acts on a point first and the projection second, so the planes read from
        // the product lie in world space.
        clip = projection * view;
        frustum = fromClipMatrix(clip);
        // 20 units along the view axis lies between the depths 1 and 100, so the point is inside
        // all six planes.
        centre = eye + (Vector3(1, 0, -5) - eye).normalize() * 20;
    }

    // Where the line from the view axis meets plane i: a point on that face.
    Vector3 onPlane(int i) const
    {
        const Plane& p = frustum.getPlane(i);
        // Steps back along the unit normal by the signed distance. The centre is 19 units from the
        // near plane, so for that plane it moves 19 units towards the eye.
        return centre - p.getNormal() * p.distance(centre);
    }

    bool insideClip(const Vector3& p) const
    {
        const Vector4 c = clip * Vector4(p, 1);
        // Behind the eye w is negative, which no absolute value can be below, so those points come
        // out as outside without a separate check.
        return std::fabs(c.x) <= c.w && std::fabs(c.y) <= c.w && std::fabs(c.z) <= c.w;
    }

    const Vector3 eye{3, 2, 10};
    Matrix4 projection, view, clip;
    Frustum frustum;
    Vector3 centre;
};

// Indexed by plane number, so the order has to follow the frustum's own.
const char* const kPlaneNames[] = {"left", "right", "top", "bottom", "near", "far"};

} // namespace

// With all-zero planes every distance is 0, and 0 counts as inside.
TEST(Frustum, ZeroFrustumContainsEverything)
{
    const Frustum f;
    EXPECT_TRUE(f.containsPoint(Vector3(1e6f, -3, 2)));
    EXPECT_TRUE(f.containsSphere(Vector3(5, 5, 5), 0));
    EXPECT_TRUE(f.containsBox(Vector3(9, 9, 9), Vector3(1, 1, 1)));
    EXPECT_EQ(f.getPlane(3).d, 0);
}

TEST(Frustum, CubePointsAndSpheres)
{
    const Frustum f = unitCube();
    EXPECT_TRUE(f.containsPoint(Vector3(0, 0, 0)));
    EXPECT_TRUE(f.containsPoint(Vector3(1, 0, 0))); // on the plane counts as inside
    EXPECT_FALSE(f.containsPoint(Vector3(1.01f, 0, 0)));
    EXPECT_TRUE(f.containsSegment(Vector3(-1, -1, -1), Vector3(1, 1, 1)));
    EXPECT_FALSE(f.containsSegment(Vector3(0, 0, 0), Vector3(0, 0, 1.5f)));

    // The centre is 1 unit outside the right plane. A sphere is hidden only when that exceeds its
    // radius, so 1 still touches and 0.99 does not.
    EXPECT_TRUE(f.containsSphere(Vector3(2, 0, 0), 1)); // touching from outside
    EXPECT_FALSE(f.containsSphere(Vector3(2, 0, 0), 0.99f));
    EXPECT_TRUE(Vis::BoundingSphere(Vector3(0, 0, -2), 1).isVisible(f));
    EXPECT_FALSE(Vis::BoundingSphere(Vector3(0, 0, -2.5f), 1).isVisible(f));
}

// Comparisons with NaN are false, so the test for hiding must be the one that fails: a broken
// coordinate leaves the object drawn.
TEST(Frustum, NaNDistanceNeverHides)
{
    const Frustum f = unitCube();
    const float nan = std::nanf("");
    EXPECT_TRUE(f.containsPoint(Vector3(nan, 0, 0)));
    EXPECT_TRUE(f.containsSphere(Vector3(0, nan, 0), 1));
}

struct BoxCase {
    const char* name;
    Vector3 centre;
    bool visible;
};

// Readable test names in CTest instead of a byte dump.
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class FrustumBoxTest : public testing::TestWithParam<BoxCase> {};

TEST_P(FrustumBoxTest, OutcodesWithTolerance)
{
    const BoxCase& c = GetParam();
    const Vis::BoundingBox box(c.centre, 0.5f);
    // The same box goes in once as centre and half extents and once as a bounding box, and both
    // must give the same answer.
    EXPECT_EQ(unitCube().containsBox(c.centre, Vector3(0.5f, 0.5f, 0.5f)), c.visible);
    EXPECT_EQ(box.isVisible(unitCube()), c.visible);
}

// The box has half extent 0.5 and the tolerance is 0.1. At 1.55 its nearest side is at 1.05, which
// is 0.05 outside and still visible; at 1.65 it is at 1.15, which is 0.15 outside and hidden.
const BoxCase kBoxCases[] = {
    {"Inside", Vector3(0, 0, 0), true},
    {"FarRight", Vector3(3, 0, 0), false},
    {"WithinToleranceRight", Vector3(1.55f, 0, 0), true},
    {"BeyondToleranceRight", Vector3(1.65f, 0, 0), false},
    {"BeyondToleranceLeft", Vector3(-1.65f, 0, 0), false},
    {"BeyondToleranceTop", Vector3(0, 1.65f, 0), false},
    {"BeyondToleranceBottom", Vector3(0, -1.65f, 0), false},
    {"BeyondToleranceNear", Vector3(0, 0, -1.65f), false},
    {"BeyondToleranceFar", Vector3(0, 0, 1.65f), false},
    {"StraddlingCorner", Vector3(1.2f, 1.2f, 0), true},
};

INSTANTIATE_TEST_SUITE_P(Frustum, FrustumBoxTest, testing::ValuesIn(kBoxCases),
                         caseName<BoxCase>);

TEST_F(CameraFrustum, PlanesFaceInwardsInOrder)
{
    EXPECT_TRUE(frustum.containsPoint(centre));
    // The near plane faces along the view direction, the far plane against it.
    const Vector3 forward = (Vector3(1, 0, -5) - eye).normalize();
    EXPECT_NEAR(frustum.getPlane(Frustum::Near).getNormal().dot(forward), 1, 1e-5f);
    EXPECT_NEAR(frustum.getPlane(Frustum::Far).getNormal().dot(forward), -1, 1e-5f);
    // The eye lies 1 unit behind the near plane, hence the negative distance. The far check allows
    // a larger error because its value is a hundred times larger.
    EXPECT_NEAR(frustum.getPlane(Frustum::Near).distance(eye), -1, 1e-4f);
    EXPECT_NEAR(frustum.getPlane(Frustum::Far).distance(eye), 100, 1e-3f);
    // Top's normal points down the camera's up axis; left's along its right axis.
    Matrix4 place;
    Matrix4::placeAt(place, eye, Vector3(1, 0, -5), Vector3(0, 1, 0));
    // The placement matrix holds the camera's right axis in column 0 and its up axis in column 1.
    const Vector3 up(place.get(0, 1), place.get(1, 1), place.get(2, 1));
    const Vector3 right(place.get(0, 0), place.get(1, 0), place.get(2, 0));
    EXPECT_LT(frustum.getPlane(Frustum::Top).getNormal().dot(up), 0);
    EXPECT_GT(frustum.getPlane(Frustum::Bottom).getNormal().dot(up), 0);
    EXPECT_GT(frustum.getPlane(Frustum::Left).getNormal().dot(right), 0);
    EXPECT_LT(frustum.getPlane(Frustum::Right).getNormal().dot(right), 0);
}

TEST_F(CameraFrustum, EachPlaneSeparatesPointsSpheresAndBoxes)
{
    for (int i = 0; i < Frustum::PlaneCount; ++i) {
        SCOPED_TRACE(kPlaneNames[i]);
        const Vector3 n = frustum.getPlane(i).getNormal();
        const Vector3 face = onPlane(i);
        EXPECT_TRUE(frustum.containsPoint(face + n * 0.05f));
        EXPECT_FALSE(frustum.containsPoint(face - n * 0.05f));
        EXPECT_TRUE(insideClip(face + n * 0.05f));
        EXPECT_FALSE(insideClip(face - n * 0.05f));

        // Half a unit beyond the face, so a radius of 0.6 reaches back inside and 0.4 does not.
        const Vector3 outside = face - n * 0.5f;
        EXPECT_TRUE(frustum.containsSphere(outside, 0.6f));  // straddling
        EXPECT_FALSE(frustum.containsSphere(outside, 0.4f)); // wholly outside
        EXPECT_TRUE(frustum.containsSphere(face + n * 0.5f, 0.4f));
        EXPECT_TRUE(Vis::BoundingSphere(outside, 0.6f).isVisible(frustum));
        EXPECT_FALSE(Vis::BoundingSphere(outside, 0.4f).isVisible(frustum));

        // Boxes: one reaching back across the plane is visible; one whose every
        // corner lies beyond the 0.1 tolerance outside it is not.
        EXPECT_TRUE(Vis::BoundingBox(outside, 0.6f).isVisible(frustum));
        EXPECT_TRUE(Vis::BoundingBox(face + n * 0.5f, 0.3f).isVisible(frustum));
        // The centre is 1 unit outside. However the plane is tilted, a corner reaches at most 0.3
        // · √3, about 0.52, towards it, so at least 0.48 remains, well over the tolerance.
        EXPECT_FALSE(Vis::BoundingBox(face - n, 0.3f).isVisible(frustum));
    }
}

TEST_F(CameraFrustum, PointsAgreeWithClipSpace)
{
    // The fixed seed makes a failure repeatable.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> spread(-60, 60);
    int inside = 0;
    for (int k = 0; k < 5000; ++k) {
        const Vector3 p = centre + Vector3(spread(rng), spread(rng), spread(rng));
        // Skip points within rounding distance of a face.
        float nearest = 1e9f;
        for (int i = 0; i < Frustum::PlaneCount; ++i)
            nearest = std::fmin(nearest, std::fabs(frustum.getPlane(i).distance(p)));
        // Close to a face the plane test and the clip test round differently and may disagree
        // without either being wrong.
        if (nearest < 1e-3f)
            continue;
        const bool expected = insideClip(p);
        inside += expected;
        // ASSERT stops at the first mismatch and so avoids thousands of messages.
        ASSERT_EQ(frustum.containsPoint(p), expected) << p.x << ", " << p.y << ", " << p.z;
    }
    // Without this, a sample lying wholly outside would let a frustum that rejects everything
    // pass.
    EXPECT_GT(inside, 100); // the sample reaches both sides
}

/*
 * Checks the bounding sphere and the bounding box on small shapes whose answers can be worked out
 * by hand. Most of the cases sit on a boundary, because the two volumes treat it differently: a
 * point on the sphere's surface is inside, while a point on a box's face is outside. The tests
 * share no state; each builds its own volumes, and the vector comparison is the one common helper.
 */
#include "Vis/BoundingBox.h"
#include "Vis/BoundingSphere.h"
#include "Vis/Frustum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using Math::Vector3;
using Vis::BoundingBox;
using Vis::BoundingSphere;

namespace {

void expectVector(const Vector3& a, const Vector3& b)
{
    EXPECT_FLOAT_EQ(a.x, b.x);
    EXPECT_FLOAT_EQ(a.y, b.y);
    EXPECT_FLOAT_EQ(a.z, b.z);
}

} // namespace

TEST(BoundingSphere, DefaultsAndAccessors)
{
    BoundingSphere s;
    EXPECT_EQ(s.getRadius(), 1.0f);
    expectVector(s.getCenter(), Vector3());
    s.set(Vector3(1, 2, 3), 4);
    s.setRadius(5);
    EXPECT_EQ(s.getRadius(), 5);
    s.setCenter(Vector3(0, 1, 0));
    expectVector(s.getCenter(), Vector3(0, 1, 0));

    // Used through the abstract volume.
    const std::unique_ptr<Vis::Bounds> bounds = std::make_unique<BoundingSphere>(Vector3(100, 0, 0), 1);
    // A default frustum has all-zero planes and hides nothing, so this checks the call through the
    // base class and not the culling.
    EXPECT_TRUE(bounds->isVisible(Vis::Frustum()));
}

TEST(BoundingSphere, SurfaceCountsAndTouchingDoesNotIntersect)
{
    const BoundingSphere s(Vector3(1, 1, 1), 2);
    EXPECT_TRUE(s.containsPoint(Vector3(3, 1, 1)));
    EXPECT_FALSE(s.containsPoint(Vector3(3.01f, 1, 1)));
    // A NaN coordinate counts as outside here, whereas the frustum keeps such a point.
    EXPECT_FALSE(s.containsPoint(Vector3(std::nanf(""), 1, 1)));
    EXPECT_TRUE(s.containsSegment(Vector3(0, 0, 0), Vector3(2, 2, 2)));
    EXPECT_FALSE(s.containsSegment(Vector3(0, 0, 0), Vector3(4, 1, 1)));

    // The centres are 3 apart and the radii add up to 3, so overlap needs a distance strictly
    // below the sum; 2.9 in the next case is enough.
    EXPECT_FALSE(s.intersectsSphere(BoundingSphere(Vector3(4, 1, 1), 1))); // just touching
    EXPECT_TRUE(s.intersectsSphere(BoundingSphere(Vector3(3.9f, 1, 1), 1)));

    // The box counts as the sphere around its largest half extent.
    BoundingBox box;
    box.setCenter(Vector3(1, 5, 1));
    box.setExtents(Vector3(0.1f, 2, 0.1f));
    // The largest half extent is 2 and so is the sphere's radius: a distance of 4 only touches,
    // 3.9 overlaps.
    EXPECT_FALSE(s.intersectsBox(box));
    box.setCenter(Vector3(1, 4.9f, 1));
    EXPECT_TRUE(s.intersectsBox(box));
}

TEST(BoundingBox, FromCornersAndCorners)
{
    const BoundingBox box(Vector3(0, 0, 0), Vector3(2, 4, 6));
    expectVector(box.getCenter(), Vector3(1, 2, 3));
    expectVector(box.getExtents(), Vector3(1, 2, 3));
    expectVector(box.getMin(), Vector3(0, 0, 0));
    expectVector(box.getMax(), Vector3(2, 4, 6));

    Vector3 corners[8];
    box.getCorners(corners);
    expectVector(corners[0], Vector3(0, 0, 0));
    expectVector(corners[1], Vector3(2, 0, 0)); // x varies fastest
    expectVector(corners[2], Vector3(0, 4, 0));
    expectVector(corners[4], Vector3(0, 0, 6));
    expectVector(corners[7], Vector3(2, 4, 6));

    // The number is the half extent, not the edge length.
    const BoundingBox cube(Vector3(1, 1, 1), 0.5f);
    expectVector(cube.getExtents(), Vector3(0.5f, 0.5f, 0.5f));
    BoundingBox grown = box;
    // Every half extent grows to the largest one, so (1, 2, 3) becomes (3, 3, 3).
    grown.makeCube();
    expectVector(grown.getExtents(), Vector3(3, 3, 3));
    grown.set(Vector3(), 2);
    expectVector(grown.getExtents(), Vector3(2, 2, 2));
}

TEST(BoundingBox, ContainmentIsStrict)
{
    const BoundingBox box(Vector3(-1, -1, -1), Vector3(1, 1, 1));
    EXPECT_TRUE(box.containsPoint(Vector3(0.99f, 0, 0)));
    EXPECT_FALSE(box.containsPoint(Vector3(1, 0, 0))); // on a face
    EXPECT_TRUE(box.containsSegment(Vector3(0, 0, 0), Vector3(0.5f, 0.5f, 0.5f)));
    EXPECT_FALSE(box.containsSegment(Vector3(0, 0, 0), Vector3(0.5f, 1.5f, 0.5f)));

    // The inner box ends at 0.2 + 0.5 = 0.7 in x, short of the face at 1; the next one ends
    // exactly on it.
    EXPECT_TRUE(box.containsBox(BoundingBox(Vector3(0.2f, 0, 0), 0.5f)));
    EXPECT_FALSE(box.containsBox(BoundingBox(Vector3(0.5f, 0, 0), 0.5f))); // max corner on a face
    EXPECT_TRUE(box.containsSphere(BoundingSphere(Vector3(0, 0, 0), 0.9f)));
    EXPECT_FALSE(box.containsSphere(BoundingSphere(Vector3(0, 0, 0), 1)));
}

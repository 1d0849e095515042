// Scene-node transforms: a table of nodes and parent chains whose world matrices, world
// positions, rotations and bounding radii are compared with the same formulas worked in
// double precision.
#include "SG/core/Node.h"
#include "SG/support/SGFixture.h"
#include "SG/support/SceneMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Holds the expected side in double, so that rounding in the float code under test is not repeated
// in the values it is compared with.
struct Vec {
    double x = 0, y = 0, z = 0;
};

using SceneMath::Mat;

// One node's inputs. The rotation holds angles in radians, and its components do not follow the
// axis numbers: x turns about axis 1, y about axis 0 and z about axis 2, as the local matrix in
// the test spells out.
struct NodeSpec {
    // Parents must come first in the list, because both loops of the test look up the parent's
    // entry while they handle the child.
    int parent; // index of an earlier node, -1 for the root
    Vec pivot, position, scale{1, 1, 1}, rotation;
    Vec centre;
    double radius = 1;
};

NodeSpec spec(int parent, Vec pivot = {}, Vec position = {}, Vec scale = {1, 1, 1}, Vec rotation = {},
              Vec centre = {}, double radius = 1)
{
    return {parent, pivot, position, scale, rotation, centre, radius};
}

struct TransformCase {
    const char* name;
    std::vector<NodeSpec> nodes;
    // Hand-worked checks of the last node, beside the formulas.
    Vec lastOrigin;
    // Zero means the case has no hand-worked values, and the test then skips both this and
    // lastOrigin.
    double lastRadius;
    friend void PrintTo(const TransformCase& c, std::ostream* os) { *os << c.name; }
};

// The hand-worked values can be followed on paper. A half turn about the pivot (1, 0, 0) carries
// the origin to (2, 0, 0). A quarter turn of the parent about axis 1 carries the child's (0, 0, 1)
// to (-1, 0, 0), which fixes the sign of the turn. A half turn about axis 2 takes (0, 1, 0) to (0,
// -1, 0), and the parent's x of 5 makes that (5, -1, 0).
const std::vector<TransformCase> kCases = {
    {"PivotTurnsAboutIt", {spec(-1, {1, 0, 0}, {}, {1, 1, 1}, {kPi, 0, 0})}, {2, 0, 0}, 1},
    {"RadiusFromLargestScale", {spec(-1, {}, {}, {2, 3, 1})}, {}, 3},
    {"RadiusTiesTakeTheLowerIndex", {spec(-1, {}, {}, {2, 2, 1})}, {}, 2},
    {"RadiusKeepsTheSignedMaximum", {spec(-1, {}, {}, {-4, 1, 1})}, {}, 1},
    {"ChildOfTurnedParent",
     {spec(-1, {}, {}, {1, 1, 1}, {kPi / 2, 0, 0}), spec(0, {}, {0, 0, 1}, {1, 1, 1}, {0.3, 0.2, 0.1})},
     {-1, 0, 0},
     1},
    {"ChainWithPivotsScalesAndCentres",
     {spec(-1, {0.5, 0, 0}, {1, 2, 3}, {2, 1, 1}, {0.4, 0, 0}),
      spec(0, {0, 1, 0}, {0, 0, -2}, {1, 3, 1}, {0, 0.7, 0}, {1, 0, 0}, 2),
      spec(1, {0, 0, 1}, {-1, 0, 0}, {0.5, 0.5, 2}, {0.1, -0.2, 1.1}, {0, 1, 2}, 0.5)},
     {},
     0},
    {"SiblingsUnderATurnedParent",
     {spec(-1, {}, {5, 0, 0}, {1, 1, 1}, {0, 0, kPi}), spec(0, {}, {1, 0, 0}), spec(0, {}, {0, 1, 0}, {3, 1, 1})},
     {5, -1, 0},
     3},
};

class NodeTransform : public SGTest, public ::testing::WithParamInterface<TransformCase> {};

void expectNear(double expected, float actual, const char* what, int index)
{
    // The tolerance is absolute up to a magnitude of 1 and relative beyond it: an expected 0.2
    // allows 1e-5, an expected 200 allows 2e-3. Without the floor of 1, an expected 0 would allow
    // no error at all.
    EXPECT_NEAR(expected, actual, 1e-5 * std::max(1.0, std::fabs(expected))) << what << " of node " << index;
}

TEST_P(NodeTransform, WorldValuesFollowTheFormulas)
{
    const TransformCase& c = GetParam();
    std::vector<Core::Ref<SG::Node>> nodes;
    for (const NodeSpec& spec : c.nodes) {
        Core::Ref<SG::Node> node(new SG::Node);
        // The node gets the values rounded to float while the formulas below use the doubles. That
        // difference is part of what the tolerance in expectNear has to absorb.
        node->setPivotPoint({float(spec.pivot.x), float(spec.pivot.y), float(spec.pivot.z)});
        node->setPosition({float(spec.position.x), float(spec.position.y), float(spec.position.z)});
        node->setScale({float(spec.scale.x), float(spec.scale.y), float(spec.scale.z)});
        node->setRotation({float(spec.rotation.x), float(spec.rotation.y), float(spec.rotation.z)});
        node->setBoundingSphere({{float(spec.centre.x), float(spec.centre.y), float(spec.centre.z)},
                                 float(spec.radius)});
        if (spec.parent >= 0)
            nodes[spec.parent]->addChild(node);
        nodes.push_back(node);
    }
    // Only roots are updated by hand. Children get their world values through the root's walk, so
    // a walk that missed a child would leave its matrix wrong.
    for (size_t i = 0; i < nodes.size(); ++i)
        if (c.nodes[i].parent < 0)
            nodes[i]->updateTree(0);

    std::vector<Mat> world(nodes.size());
    std::vector<Vec> worldScale(nodes.size()), worldRotation(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        const NodeSpec& s = c.nodes[i];
        // Read from the right, a point is shifted so the pivot lies at the origin, scaled, turned
        // about axes 2, 0 and 1 in that order, shifted back, and moved to the position. Swapping
        // any two turns changes the result as soon as two angles are non-zero.
        const Mat local = Mat::translation(s.position.x, s.position.y, s.position.z) *
                          Mat::translation(s.pivot.x, s.pivot.y, s.pivot.z) * Mat::rotation(1, s.rotation.x) *
                          Mat::rotation(0, s.rotation.y) * Mat::rotation(2, s.rotation.z) *
                          Mat::scaling(s.scale.x, s.scale.y, s.scale.z) *
                          Mat::translation(-s.pivot.x, -s.pivot.y, -s.pivot.z);
        const int p = s.parent;
        // The parent's matrix stands on the left, so the child's local transform is applied to a
        // point first. world[p] is already filled because parents come earlier in the list.
        world[i] = p < 0 ? local : world[p] * local;
        const Vec ps = p < 0 ? Vec{1, 1, 1} : worldScale[p];
        const Vec pr = p < 0 ? Vec{} : worldRotation[p];
        // World scale and rotation are combined component by component and are not taken from the
        // world matrix. In the three-node chain the scales give (2·1·0.5, 1·3·0.5, 1·1·2) = (1,
        // 1.5, 2), and the rotations add up to (0.5, 0.5, 1.1).
        worldScale[i] = {ps.x * s.scale.x, ps.y * s.scale.y, ps.z * s.scale.z};
        worldRotation[i] = {pr.x + s.rotation.x, pr.y + s.rotation.y, pr.z + s.rotation.z};

        const SG::Node& node = *nodes[i];
        const int index = int(i);
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 4; ++col)
                expectNear(world[i].m[r][col], node.getWorldMatrix().get(r, col), "world matrix", index);
        // The translation sits in the last column, so these three lines also fail if the matrix is
        // stored transposed.
        expectNear(world[i].m[0][3], node.getWorldPosition().x, "world position x", index);
        expectNear(world[i].m[1][3], node.getWorldPosition().y, "world position y", index);
        expectNear(world[i].m[2][3], node.getWorldPosition().z, "world position z", index);
        expectNear(worldRotation[i].x, node.getWorldRotation().x, "world rotation x", index);
        expectNear(worldRotation[i].y, node.getWorldRotation().y, "world rotation y", index);
        expectNear(worldRotation[i].z, node.getWorldRotation().z, "world rotation z", index);

        const double ws[3] = {worldScale[i].x, worldScale[i].y, worldScale[i].z};
        // Picks the largest signed component, with no absolute value. For (-4, 1, 1) index 1
        // replaces 0, index 2 is not greater, and the radius is 1·1 = 1 rather than 4. The strict
        // comparison leaves a tie with the lower index.
        int largest = 0;
        if (ws[1] > ws[0])
            largest = 1;
        if (ws[2] > ws[largest])
            largest = 2;
        expectNear(s.radius * ws[largest], node.getWorldBounds().getRadius(), "world radius", index);
        const Vec& lc = s.centre;
        for (int r = 0; r < 3; ++r) {
            // The centre goes through the full world matrix, translation included, so the pivot
            // and the parents move it. The radius above depends on scale alone.
            const double centre =
                world[i].m[r][0] * lc.x + world[i].m[r][1] * lc.y + world[i].m[r][2] * lc.z + world[i].m[r][3];
            expectNear(centre, node.getWorldBounds().getCenter()[r], "world centre", index);
        }
        // The axes are the world matrix's rows.
        expectNear(world[i].m[2][0], node.getWorldAxisZ().x, "world axis Z", index);
        // Off-diagonal entries are used because they tell a row from a column: for a turn about
        // one axis, the entries mirrored across the diagonal have opposite signs.
        expectNear(world[i].m[1][2], node.getWorldAxisY().z, "world axis Y", index);
    }

    // The hand-worked numbers guard against a mistake made both in the formulas above and in the
    // node, which the comparison of the two could not reveal.
    if (c.lastRadius != 0) {
        const SG::Node& last = *nodes.back();
        EXPECT_NEAR(c.lastOrigin.x, last.getWorldPosition().x, 1e-5);
        EXPECT_NEAR(c.lastOrigin.y, last.getWorldPosition().y, 1e-5);
        EXPECT_NEAR(c.lastOrigin.z, last.getWorldPosition().z, 1e-5);
        EXPECT_NEAR(c.lastRadius, last.getWorldBounds().getRadius(), 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(Nodes, NodeTransform, ::testing::ValuesIn(kCases), caseName<TransformCase>);

// A fresh node has unit local scale but an all-zero world matrix, not the identity. Code that
// reads world values therefore has to update the node first.
TEST(NodeDefaults, FreshNodeHoldsTheConstructorValues)
{
    Core::Ref<SG::Node> node(new SG::Node);
    EXPECT_TRUE(node->isLit());
    EXPECT_FALSE(node->isDrawable());
    EXPECT_FALSE(node->isTransparent());
    EXPECT_FALSE(node->castsShadows());
    EXPECT_EQ(1e8f, node->getDepth());
    EXPECT_EQ(1.0f, node->getScale().y);
    EXPECT_EQ(1.0f, node->getBoundingSphere().getRadius());
    EXPECT_EQ(0.0f, node->getWorldMatrix().get(0, 0)); // all 0 until the first update
    EXPECT_EQ(0u, node->getControllerCount());
}

} // namespace

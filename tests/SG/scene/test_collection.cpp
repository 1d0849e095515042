// What the collectors gather from a tree (switches included) against a frustum set by
// hand, and the order a scene draws the gathered nodes in.
#include "SG/support/Probes.h"
#include "SG/support/SGFixture.h"

#include "Rend/NoWindowRenderer.h"
#include "SG/core/Group.h"
#include "SG/core/Switch.h"
#include "SG/scene/CameraCollector.h"
#include "SG/scene/DrawOrder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Checks two stages of drawing apart from each other: gathering nodes from a tree, and sorting
// nodes for drawing. The sorting tests set depths and flags by hand, so they need no collector,
// while the collection tests update a small tree, walk it and compare the names gathered, in
// order. World positions link the update to the walk, since culling and depth both rest on them.
// The switch tests also cover direct drawing and streaming, and a collector defined here checks
// the base walk without a frustum.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Nodes are not drawable unless asked, so a plain group can carry a branch without appearing in a
// camera collector's list. The position is relative to the parent.
Core::Ref<SG::Group> group(const std::string& name, bool drawable = false, Math::Vector3 position = {})
{
    Core::Ref<SG::Group> node(new SG::Group);
    node->setName(name);
    node->setDrawable(drawable);
    node->setPosition(position);
    return node;
}

// Draw order: categories, then far to near, NaN last within a category.
struct OrderedNode {
    const char* name;
    bool transparent, castsShadows;
    float depth;
};

// Depths are assigned directly. The input mixes the categories and holds two ties, plain-5 with
// plain-5b and the two NaN casters, whose order must survive the sort.
TEST(DrawOrderTest, SortsByCategoryThenFarToNearKeepingCollectionOrderAmongEquals)
{
    const OrderedNode collected[] = {
        {"glass-near", true, false, 2},     {"plain-5", false, false, 5},   {"caster-3", false, true, 3},
        {"plain-8", false, false, 8},       {"glass-far", true, false, 100}, {"plain-5b", false, false, 5},
        {"caster-nan", false, true, kNaN},  {"caster-9", false, true, 9},   {"plain-nan", false, false, kNaN},
        {"plain-1", false, false, 1},       {"caster-nan-b", false, true, kNaN},
    };
    std::vector<Core::Ref<SG::Node>> nodes;
    for (const OrderedNode& n : collected) {
        Core::Ref<SG::Node> node = group(n.name);
        if (n.transparent)
            node->setTransparent();
        node->setCastsShadows(n.castsShadows);
        node->setDepth(n.depth);
        nodes.push_back(node);
    }
    // The comparator must rank NaN after every number and equal to another NaN: a bare depth
    // comparison would break the ordering the sort requires. Stability then keeps plain-5 ahead of
    // plain-5b.
    std::stable_sort(nodes.begin(), nodes.end(), SG::DrawOrder());
    std::vector<std::string> order;
    for (const auto& node : nodes)
        order.push_back(node->getName());
    EXPECT_EQ(order, (std::vector<std::string>{"plain-8", "plain-5", "plain-5b", "plain-1", "plain-nan", "caster-9",
                                               "caster-3", "caster-nan", "caster-nan-b", "glass-far", "glass-near"}));
}

// Flags pile up on one node and are not cleared, so the last check has a node that is both caster
// and transparent: transparency wins, giving 3 rather than 2.
TEST(DrawOrderTest, CategoriesAreTransparentThenShadowCasterThenPlain)
{
    Core::Ref<SG::Node> node = group("n");
    EXPECT_EQ(SG::DrawOrder::category(*node), 1);
    node->setCastsShadows(true);
    EXPECT_EQ(SG::DrawOrder::category(*node), 2);
    node->setTransparent();
    EXPECT_EQ(SG::DrawOrder::category(*node), 3);
}

// Collection against a box frustum: x, y and z each within [-10, 10].
class CollectionTest : public SGTest {
protected:
    void SetUp() override
    {
        SGTest::SetUp();
        // Each plane is a normal and an offset, with the inside where the sum is not negative: {1,
        // 0, 0, 10} keeps x + 10 >= 0, so x >= -10, and {-1, 0, 0, 10} keeps x <= 10.
        const Math::Plane planes[] = {{1, 0, 0, 10}, {-1, 0, 0, 10}, {0, -1, 0, 10},
                                      {0, 1, 0, 10}, {0, 0, 1, 10},  {0, 0, -1, 10}};
        for (int i = 0; i < 6; ++i)
            renderer.getFrustum().setPlane(i, planes[i]);
    }

    std::vector<std::string> collect(const Core::Ref<SG::Node>& root, Math::Vector3 eye = {})
    {
        // World positions must be current before the walk, or a child of a moved parent would be
        // culled and measured at a stale place.
        root->updateTree(0);
        SG::CameraCollector collector(eye);
        collector.setRoot(root);
        SG::Collector::NodeList list;
        collector.collect(list);
        std::vector<std::string> names;
        for (const auto& node : list)
            names.push_back(node->getName());
        return names;
    }

    RendTest::NoWindowRenderer renderer;
};

// A node left out does not end its branch: the culled parent and the undrawable one are both
// descended through. The child at -48 under a parent at 50 lands at x = 2, and the leaf at (1, 3,
// 4), hence the depths 2 and sqrt(26).
TEST_F(CollectionTest, CollectsVisibleDrawableNodesInPreOrderWithTheirDistanceAsDepth)
{
    auto root = group("root");
    auto outside = group("outside", true, {50, 0, 0}); // its child is back inside
    auto inside = group("inside", true, {-48, 0, 0});
    auto hidden = group("plain", false, {1, 0, 0});
    auto leaf = group("leaf", true, {0, 3, 4});
    outside->addChild(inside);
    root->addChild(outside);
    root->addChild(hidden);
    hidden->addChild(leaf);

    EXPECT_EQ(collect(root), (std::vector<std::string>{"inside", "leaf"}));
    EXPECT_FLOAT_EQ(inside->getDepth(), 2);
    EXPECT_FLOAT_EQ(leaf->getDepth(), std::sqrt(1.0f + 9 + 16));
    EXPECT_FLOAT_EQ(outside->getDepth(), 1e8f); // not collected, not touched
}

TEST_F(CollectionTest, ASwitchShowsOnlyItsActiveChildYetUpdatesAll)
{
    auto root = group("root");
    Core::Ref<SG::Switch> toggle(new SG::Switch);
    toggle->setName("switch");
    toggle->setDrawable(true); // a drawable switch is collected itself; its children are not
    auto first = group("first", true);
    auto second = group("second", true, {2, 0, 0});
    auto grandchild = group("grandchild", true, {1, 0, 0});
    second->addChild(grandchild);
    toggle->addChild(first);
    toggle->addChild(second);
    root->addChild(toggle);

    // Adding children activates none of them, so the switch stands alone in the list.
    EXPECT_EQ(collect(root), (std::vector<std::string>{"switch"}));
    // The parent's 2 plus its own 1.
    EXPECT_FLOAT_EQ(grandchild->getWorldPosition().x, 3); // updated though hidden

    toggle->setActiveChild(second);
    EXPECT_EQ(collect(root), (std::vector<std::string>{"switch", "second", "grandchild"}));
}

// Here the switch is drawn directly, without a collector. The log is not cleared between the
// draws, so its single entry also proves that the first child never drew.
TEST_F(CollectionTest, ASwitchDrawsItsActiveChildOnlyAndDoesNotStreamIt)
{
    SGProbes::registerProbes();
    Core::Ref<SG::Switch> toggle(new SG::Switch);
    toggle->setName("switch");
    auto first = SGProbes::probeNode("first");
    auto second = SGProbes::probeNode("second");
    toggle->addChild(first);
    toggle->addChild(second);
    toggle->draw(&renderer);
    EXPECT_TRUE(SGProbes::log().empty());
    toggle->setActiveChild(second);
    toggle->draw(&renderer);
    EXPECT_EQ(SGProbes::log(), (std::vector<std::string>{"draw second"}));

    // The stream holds the node part only: the same bytes as a group's, and no active child.
    const std::string bytes = SGFixtures::frameOf(toggle);
    // The group repeats the switch's name and children, so once the leading class name is cut from
    // each frame the remaining bytes can be compared whole.
    Core::Ref<SG::Group> asGroup(new SG::Group);
    asGroup->setName("switch");
    asGroup->addChild(SGProbes::probeNode("first"));
    asGroup->addChild(SGProbes::probeNode("second"));
    EXPECT_EQ(bytes.substr(std::string("Switch").size()), SGFixtures::frameOf(asGroup).substr(std::string("Group").size()));
    const Core::Ref<SG::Switch> back = SGFixtures::readFrame<SG::Switch>(bytes);
    // The second child was active when the frame was written, so an empty result shows the choice
    // is dropped while both children are kept.
    EXPECT_FALSE(back->getActiveChild());
    EXPECT_EQ(back->getChildren().size(), 2u);
}

// Collects every node it meets and descends below all but those named "stop".
class StopCollector : public SG::Collector {
public:
    // The result is a set of bits. This visit looks at neither drawability nor position, so even
    // undrawable groups are collected.
    int visit(const Core::Ref<SG::Node>& node) override { return node->getName() == "stop" ? kCollect : kCollect | kDescend; }
};

TEST_F(CollectionTest, TheVisitFlagsChooseCollectingAndDescendingApart)
{
    auto root = group("root");
    auto stop = group("stop");
    stop->addChild(group("below"));
    root->addChild(stop);
    root->addChild(group("after"));
    StopCollector collector;
    SG::Collector::NodeList list;
    collector.collect(list); // no root: nothing
    EXPECT_TRUE(list.empty());
    collector.setRoot(root);
    collector.collect(list);
    std::vector<std::string> names;
    for (const auto& node : list)
        names.push_back(node->getName());
    // Stopping at one node skips only what lies below it; its sibling is still visited.
    EXPECT_EQ(names, (std::vector<std::string>{"root", "stop", "after"}));
}

} // namespace

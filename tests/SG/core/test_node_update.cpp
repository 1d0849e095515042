// The per-frame update of a scene tree: the order of a node's own work, its controllers
// and its children; transform controllers; controller ownership.
#include "Core/variables/FloatVariable.h"
#include "Core/variables/VectorVariable.h"
#include "SG/core/Node.h"
#include "SG/core/TransformController.h"
#include "SG/support/Probes.h"
#include "SG/support/SGFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using SGProbes::log;
using SGProbes::probeController;
using SGProbes::probeNode;

class NodeUpdate : public SGTest {
protected:
    void SetUp() override
    {
        // The override replaces the base class's SetUp, so it has to be called by hand, and it
        // goes first so that the probes are registered in a prepared fixture.
        SGTest::SetUp();
        SGProbes::registerProbes();
    }
};

void expectVector(const Math::Vector3& expected, const Math::Vector3& actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-5) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-5) << what;
}

// Callers use the result without a check, so the key must name a Vector3Variable the controller
// holds. The four keys of a new TransformController qualify.
Core::Ref<Core::Vector3Variable> vectorVariable(SG::Controller& controller, const char* key)
{
    return Core::refCast<Core::Vector3Variable>(controller.findVariable(key));
}

TEST_F(NodeUpdate, NodeThenControllersThenPostUpdateThenChildren)
{
    auto root = probeNode("root");
    auto first = probeNode("first");
    auto grandchild = probeNode("grandchild");
    auto second = probeNode("second");
    root->addChild(first);
    first->addChild(grandchild);
    root->addChild(second);
    root->addController(probeController("a"));
    root->addController(probeController("b"));
    root->setPosition({4, 0, 0});

    // The three walks are run one after another into the same log, so one comparison covers the
    // order inside each walk and between them.
    root->updateTree(0);
    root->drawTree(nullptr);
    root->resolveTree(root);

    // The update is depth first: a node finishes its own work, its controllers in the order they
    // were added and its postUpdate before its first child starts. The whole subtree of "first"
    // comes before "second".
    const std::vector<std::string> expected = {
        "update root", "apply a on root", "apply b on root", "postUpdate root", "update first",
        "postUpdate first", "update grandchild", "postUpdate grandchild", "update second", "postUpdate second",
        "draw root", "draw first", "draw grandchild", "draw second",
        "resolve root", "resolve first", "resolve grandchild", "resolve second"};
    EXPECT_EQ(expected, log());
    // The parent's world matrix is final before a child's update.
    EXPECT_EQ(4.0f, first->parentWorldXSeen);
}

TEST_F(NodeUpdate, EnvelopesOfATransformControllerOverrideTheStoredTransform)
{
    auto node = probeNode("moved");
    // The stored values differ from anything the controller yields, so a part that was not
    // overridden would show up as a 7 or a 5.
    node->setPosition({7, 7, 7});
    node->setScale({5, 5, 5});
    Core::Ref<SG::TransformController> transform(new SG::TransformController);
    // The ramp runs from its first value at time 0 to its second at time 1. Time 0.5 therefore
    // gives half of (2, 4, 6), which is (1, 2, 3).
    vectorVariable(*transform, "Position")->setEnvelope(SGFixtures::ramp({0, 0, 0}, {2, 4, 6}));
    node->addController(transform);

    node->updateTree(0.5f);
    expectVector({1, 2, 3}, node->getPosition(), "position");
    expectVector({1, 2, 3}, node->getWorldPosition(), "world position");
    // The other three keep their defaults: no pivot, no rotation, unit scale.
    expectVector({1, 1, 1}, node->getWorldScale(), "world scale");
    expectVector({0, 0, 0}, node->getWorldRotation(), "world rotation");
    // get…At evaluates at any time without touching the node.
    expectVector({2, 4, 6}, node->getPositionAt(1), "position at 1");
    // The node still holds the position from the update at 0.5, although time 1 was evaluated in
    // between.
    expectVector({1, 2, 3}, node->getPosition(), "position after get…At");
}

TEST_F(NodeUpdate, TwoTransformControllersBothRunAndTheSecondDrivesGetAt)
{
    auto node = probeNode("twice");
    Core::Ref<SG::TransformController> first(new SG::TransformController);
    vectorVariable(*first, "Position")->setValue({1, 0, 0});
    vectorVariable(*first, "Scale")->setValue({2, 2, 2});
    Core::Ref<SG::TransformController> second(new SG::TransformController);
    vectorVariable(*second, "Position")->setEnvelope(SGFixtures::ramp({0, 0, 0}, {0, 8, 0}));
    // Controllers run in the order they were added and each one writes the parts it has variables
    // for. If this key stayed, the second's default scale of 1 would replace the first's 2.
    second->removeVariable(second->findVariable("Scale")); // leaves the first one's scale
    node->addController(first);
    node->addController(second);
    EXPECT_EQ(2u, node->getControllerCount());
    // The node answers for its transform with the controller added last, not the first one found.
    EXPECT_EQ(second.get(), node->getTransformController().get());

    node->updateTree(0.25f);
    // At 0.25 the ramp to 8 gives y = 2, and at 0.75 it gives 6. The x of 0 shows that the second
    // replaces the first's (1, 0, 0) and does not add to it.
    expectVector({0, 2, 0}, node->getWorldPosition(), "second's position wins");
    expectVector({2, 2, 2}, node->getWorldScale(), "first's scale stays");
    expectVector({0, 6, 0}, node->getPositionAt(0.75f), "get…At reads the second");

    // Removing the second hands get…At back to the first.
    node->removeController(second);
    // The first controller has a constant value and no envelope, so its (1, 0, 0) is the answer at
    // any time. No further update is needed for the change to take effect.
    expectVector({1, 0, 0}, node->getPositionAt(0.75f), "after removal");
}

struct BrokenKeyCase {
    const char* name;
    bool replaceByFloat; // else the key is removed
    friend void PrintTo(const BrokenKeyCase& c, std::ostream* os) { *os << c.name; }
};

class TransformKeys : public NodeUpdate, public ::testing::WithParamInterface<BrokenKeyCase> {};

TEST_P(TransformKeys, MissingOrWrongKindKeyLeavesThatPartOfTheNode)
{
    auto node = probeNode("kept");
    // A rotation other than the default zero, so that a controller writing its default would be
    // noticed.
    node->setRotation({0.5f, 0.25f, 0});
    Core::Ref<SG::TransformController> transform(new SG::TransformController);
    vectorVariable(*transform, "Position")->setValue({3, 4, 5});
    // The key is removed in both cases. The second case then puts a FloatVariable under the same
    // name, so the lookup succeeds but the kind is wrong.
    transform->removeVariable(transform->findVariable("Rotation"));
    if (GetParam().replaceByFloat)
        transform->addVariable("Rotation", Core::Ref<Core::Variable>(new Core::FloatVariable), "rotation");
    node->addController(transform);

    node->updateTree(0);
    expectVector({0.5f, 0.25f, 0}, node->getRotation(), "rotation");
    expectVector({3, 4, 5}, node->getPosition(), "position");
    // The fallback also holds for evaluation at a time, and it works per key: the same controller
    // still drives the position.
    expectVector({0.5f, 0.25f, 0}, node->getRotationAt(2), "rotation at 2");
}

INSTANTIATE_TEST_SUITE_P(Broken, TransformKeys,
                         ::testing::Values(BrokenKeyCase{"Missing", false}, BrokenKeyCase{"FloatVariable", true}),
                         caseName<BrokenKeyCase>);

// Four different stored vectors show that each getter returns its own field, and the time of 9 has
// no influence when nothing drives the node.
TEST_F(NodeUpdate, WithoutTransformControllerGetAtReturnsTheStoredValues)
{
    auto node = probeNode("plain");
    node->setPivotPoint({1, 2, 3});
    node->setPosition({4, 5, 6});
    node->setScale({7, 8, 9});
    node->setRotation({0.1f, 0.2f, 0.3f});
    expectVector({1, 2, 3}, node->getPivotPointAt(9), "pivot");
    expectVector({4, 5, 6}, node->getPositionAt(9), "position");
    expectVector({7, 8, 9}, node->getScaleAt(9), "scale");
    expectVector({0.1f, 0.2f, 0.3f}, node->getRotationAt(9), "rotation");
}

TEST_F(NodeUpdate, ControllerOwnershipFollowsTheNode)
{
    // Two separate objects share the name "c", which separates rules based on the name from rules
    // based on the object.
    auto controller = probeController("c");
    auto same = probeController("c");
    {
        auto node = probeNode("owner");
        node->addController(controller);
        // Adding the same object again does not grow the list, while another object with the same
        // name does. Three calls therefore leave a count of 2.
        node->addController(controller);
        node->addController(same);
        EXPECT_EQ(2u, node->getControllerCount());
        EXPECT_EQ(controller.get(), node->findController("c").get()); // the first of that name
        EXPECT_EQ(nullptr, node->findController("C"));
        EXPECT_EQ(node.get(), controller->getOwner().get());

        // Removal goes by object and not by name: the second "c" loses its owner. The name lookup
        // above is case-sensitive, as "C" finds nothing.
        node->removeController(same);
        EXPECT_EQ(nullptr, same->getOwner());
        EXPECT_EQ(1u, node->getControllerCount());
    }
    // The node is gone: its controller has no owner and its apply does nothing with it.
    EXPECT_EQ(nullptr, controller->getOwner());
    // The local reference keeps the controller alive after its node is destroyed. It must have had
    // its owner cleared by then, or apply would reach for a node that no longer exists.
    controller->apply(0);
    EXPECT_EQ("apply c without owner", log().back());

    Core::Ref<SG::TransformController> loose(new SG::TransformController);
    loose->apply(0); // no owner: nothing to move
    expectVector({1, 1, 1}, loose->getScaleAt(0), "default scale without a node");
}

} // namespace

/*
 * Checks how nodes are linked into trees, searched, initialised, freed and streamed, with TestNode
 * as the concrete class. A parent keeps its children alive, while the link back to the parent does
 * not, so a tree goes when its root does. A node's stream form is its name, a child count and then
 * the children as objects with their class names. Reading a tree therefore creates the children
 * through the ClassRegistry, which is why the fixture registers TestNode before each test.
 */
#include "Core/container/Resource.h"
#include "Core/stream/Stream.h"
#include "RegistryFixture.h"
#include "TestNode.h"

#include <sstream>

namespace {

class NodeTest : public RegistryTest {
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        Core::ClassRegistry::instance().registerClass<TestNode>("TestNode");
    }
};

TEST_F(NodeTest, ChildrenAreDistinctAndKnowTheirParent)
{
    auto root = TestNode::make("root"), child = TestNode::make("child");
    root->addChild(child);
    // Adding a child twice is harmless: the second call leaves the list at one entry.
    root->addChild(child);
    ASSERT_EQ(root->getChildren().size(), 1u);
    EXPECT_EQ(child->getParent().get(), root.get());

    auto other = TestNode::make("other");
    other->addChild(child); // stays in the first list too; the link names the second parent
    EXPECT_EQ(root->getChildren().size(), 1u);
    EXPECT_EQ(child->getParent().get(), other.get());

    root->removeChild(TestNode::make("stranger"));
    EXPECT_EQ(root->getChildren().size(), 1u);
    // Works through the parent link, so it is the list of other, the parent named last, that loses
    // the child.
    child->detach();
    EXPECT_TRUE(other->getChildren().empty());
    EXPECT_FALSE(child->getParent());
}

TEST_F(NodeTest, TreesAreFreedWhenTheRootGoes)
{
    int alive = 0;
    // A local class cannot have static data members, so each instance carries a pointer to the
    // test's counter.
    struct Counted : TestNode {
        int* alive;
        explicit Counted(int* a) : alive(a) { ++*alive; }
        ~Counted() override { --*alive; }
    };
    Core::Ref<Counted> leaf(new Counted(&alive));
    {
        // With leaf this makes three live nodes. The local reference to mid goes before root does,
        // so mid is then held by root alone and is freed with it.
        Core::Ref<Counted> root(new Counted(&alive)), mid(new Counted(&alive));
        root->addChild(mid);
        mid->addChild(leaf);
    }
    EXPECT_EQ(alive, 1);              // only the leaf, held here
    EXPECT_FALSE(leaf->getParent()); // its parent is gone, not dangling
}

TEST_F(NodeTest, FindNodeIsPreOrder)
{
    auto root = TestNode::make("a");
    // Two names occur twice on purpose. A search by levels would return the root's own child c
    // instead of deep, and self must lose to the root, which is tested before its descendants.
    auto b = TestNode::make("b"), c = TestNode::make("c"), deep = TestNode::make("c"), self = TestNode::make("a");
    root->addChild(b);
    root->addChild(c);
    b->addChild(deep);
    b->addChild(self);
    EXPECT_EQ(root->findNode("a").get(), root.get());
    EXPECT_EQ(root->findNode("c").get(), deep.get()); // the first child's subtree comes first
    EXPECT_FALSE(root->findNode("zz"));
}

TEST_F(NodeTest, InitTreeVisitsParentsBeforeChildrenInOrder)
{
    std::vector<std::string> log;
    auto root = TestNode::make("root"), a = TestNode::make("a"), a1 = TestNode::make("a1"), b = TestNode::make("b");
    for (auto& n : {root, a, a1, b})
        n->log = &log;
    root->addChild(a);
    a->addChild(a1);
    root->addChild(b);
    root->initTree();
    EXPECT_EQ(log, (std::vector<std::string>{"root", "a", "a1", "b"}));
    root->releaseTree();
    // a1 sits two levels down, so this shows that the release reaches grandchildren, and does so
    // once.
    EXPECT_EQ(a1->releases, 1);
}

TEST_F(NodeTest, StreamFormAndRoundTrip)
{
    std::stringstream leafBytes;
    TestNode::make("leaf")->write(leafBytes);
    // Nine bytes: four letters, the zero that ends the name, and a four-byte child count of 0. The
    // length is passed because a plain literal would stop at the first zero.
    EXPECT_EQ(leafBytes.str(), std::string("leaf\0\0\0\0\0", 9));

    auto root = TestNode::make("root");
    root->addChild(TestNode::make("x"));
    root->getChildren()[0]->addChild(TestNode::make("y"));
    root->addChild(TestNode::make("z"));
    std::stringstream s;
    Core::writeObject(s, root);

    auto back = Core::readObject<Core::Node>(s);
    ASSERT_EQ(back->getChildren().size(), 2u);
    EXPECT_EQ(back->getChildren()[0]->getName(), "x");
    EXPECT_EQ(back->getChildren()[0]->getChildren()[0]->getName(), "y");
    // The stream holds no parent links; reading has to set them as it adds the children.
    EXPECT_EQ(back->getChildren()[1]->getParent().get(), back.get());
}

TEST_F(NodeTest, ReadingAppendsAfterExistingChildren)
{
    auto source = TestNode::make("s");
    source->addChild(TestNode::make("read"));
    std::stringstream s;
    source->write(s);

    auto target = TestNode::make("t");
    target->addChild(TestNode::make("kept"));
    // write() and read() carry no class name, so this fills the existing node: the name is
    // replaced, the children are added to.
    target->read(s);
    ASSERT_EQ(target->getChildren().size(), 2u);
    EXPECT_EQ(target->getChildren()[0]->getName(), "kept");
    EXPECT_EQ(target->getChildren()[1]->getName(), "read");
    EXPECT_EQ(target->getName(), "s");
}

TEST_F(NodeTest, BadChildFramesFail)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::stringstream nonNode;
    Core::writeString(nonNode, "n");
    Core::writeU32(nonNode, 1);
    // A complete, readable object of the wrong kind, so the failure comes from its type and not
    // from damaged data.
    Core::writeObject(nonNode, Core::Ref<Core::Resource>(new Core::Resource));
    std::stringstream missing;
    Core::writeString(missing, "n");
    Core::writeU32(missing, 0xffffffffu); // a hostile count: fails at the first absent child
    const Case cases[] = {{"non-node child", nonNode.str()}, {"count beyond data", missing.str()}};
    for (const Case& c : cases) {
        std::istringstream in(c.bytes);
        auto node = TestNode::make("");
        EXPECT_THROW(node->read(in), std::runtime_error) << c.name;
    }
}

} // namespace

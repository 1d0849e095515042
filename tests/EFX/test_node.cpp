// Track node walks, time edits, child order, the node stream and very deep trees.
#include "EFX/EFXFixture.h"
#include "EFX/ProbeNode.h"
#include "EFX/TrackFixture.h"

#include "Core/stream/ClassRegistry.h"
#include "Math/Envelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;
using Core::Ref;

// Builds small trees of probe nodes whose callbacks append lines to one shared log, then compares
// that log with the visits a walk should make. Each expected list therefore fixes which nodes were
// reached and in what order. The same probes carry the time edits, the child sort, a trip through
// the node stream and the release and init pair that a changed parameter causes. Because the log
// is shared by all probes, a test that needs just the lines of its last step clears it first. The
// last fixture repeats the walks on a chain of 100001 nodes, where one stack frame per level would
// be too many.
class NodeWalk : public EFXTest {
protected:
    // root [100, 200] (never active itself)
    //   a [0, 10]: a1 [0, 5], a2 [20, 30] (outside its parent)
    //   b [5, 15]: b1 [5, 15]
    //   c [12, 11] (start after end)
    void SetUp() override
    {
        EFXTest::SetUp();
        root = ProbeNode::make("root", 100, 200);
        auto a = ProbeNode::make("a", 0, 10), b = ProbeNode::make("b", 5, 15);
        a->addChild(ProbeNode::make("a1", 0, 5));
        a->addChild(ProbeNode::make("a2", 20, 30));
        b->addChild(ProbeNode::make("b1", 5, 15));
        root->addChild(a);
        root->addChild(b);
        root->addChild(ProbeNode::make("c", 12, 11));
    }

    // Clears the log before walking and returns a copy, so one test can compare several times in a
    // row without earlier lines mixing in.
    Log updateAt(float t)
    {
        ProbeNode::log().clear();
        root->updateTree(t);
        return ProbeNode::log();
    }

    Ref<ProbeNode> root;
};

TEST_F(NodeWalk, VisitsActiveNodesInListOrder)
{
    // Both ends of an interval count as inside: at 5, a1 [0, 5] is still visited and b [5, 15]
    // already is. Root is logged although [100, 200] does not hold 5, because the walk does not
    // test the node it starts from.
    EXPECT_EQ(updateAt(5), (Log{"update root", "update a", "update a1", "update b", "update b1"}));
    EXPECT_EQ(updateAt(10), (Log{"update root", "update a", "update b", "update b1"}));
    // The next float above 15 is enough to drop b, so the end is compared exactly, without a
    // tolerance.
    EXPECT_EQ(updateAt(std::nextafter(15.0f, 20.0f)), (Log{"update root"}));
}

TEST_F(NodeWalk, InactiveParentHidesItsSubtree)
{
    // a2's own interval holds 25, but its parent a does not.
    EXPECT_EQ(updateAt(25), (Log{"update root"}));
}

TEST_F(NodeWalk, NaNAndReversedIntervalsActivateNothing)
{
    // Comparisons with NaN are false, so an interval test has to be written so that false means
    // inactive.
    EXPECT_EQ(updateAt(std::numeric_limits<float>::quiet_NaN()), (Log{"update root"}));
    // 11.5 lies between c's end and its start, so c would appear here if the walk swapped reversed
    // ends.
    EXPECT_EQ(updateAt(11.5f), (Log{"update root", "update b", "update b1"})); // not c [12, 11]
}

TEST_F(NodeWalk, RenderWalksLikeUpdate)
{
    // The renderer is null, so the walk may pass it on to the nodes but must not use it.
    root->renderTree(nullptr, 5);
    EXPECT_EQ(ProbeNode::log(), (Log{"render root", "render a", "render a1", "render b", "render b1"}));
}

TEST_F(NodeWalk, SkipsChildrenThatAreNotTrackNodes)
{
    struct Plain : Core::Node {
        void init() override {}
        void release() override {}
    };
    Ref<Plain> plain(new Plain);
    plain->addChild(ProbeNode::make("under plain", 0, 1000));
    // Put at the front, the plain node is met before the track nodes and must not stop the walk.
    // Its child spans [0, 1000] and would be active at 12, yet it stays out of the log because the
    // walk does not descend through a plain node.
    root->getChildren().insert(root->getChildren().begin(), plain);
    EXPECT_EQ(updateAt(12), (Log{"update root", "update b", "update b1"}));
}

TEST_F(NodeWalk, AnUpdateMayWalkASubtreeOfItsOwn)
{
    struct Nesting : ProbeNode {
        // Held as a field and not as a child, so the outer walk cannot reach it and its log lines
        // come from the nested call alone.
        Ref<ProbeNode> inner = ProbeNode::make("inner", 0, 100);
        void update(float t) override
        {
            ProbeNode::update(t);
            inner->updateTree(t); // a nested walk on the shared work stack
        }
    };
    Ref<Nesting> nesting(new Nesting);
    nesting->setName("nesting");
    nesting->setTimeInterval({0, 100});
    nesting->inner->addChild(ProbeNode::make("inner child", 0, 100));
    root->getChildren().front()->addChild(nesting); // under a, after a1 and a2
    // The inner lines stand between nesting and b: the nested walk must finish its own entries and
    // leave the pending ones of the outer walk, here b, untouched.
    EXPECT_EQ(updateAt(5), (Log{"update root", "update a", "update a1", "update nesting", "update inner",
                                "update inner child", "update b", "update b1"}));
}

TEST_F(EFXTest, SortsChildrenStablyByStart)
{
    auto parent = ProbeNode::make("parent", 0, 100);
    for (auto [name, start] : {std::pair<const char*, float>{"late", 9}, {"first", 1}, {"nan", NAN},
                               {"second", 1}, {"early", 0}})
        parent->addChild(ProbeNode::make(name, start, 50));
    auto names = [&] {
        Log out;
        for (auto& c : parent->getChildren())
            out.push_back(c->getName());
        return out;
    };

    parent->updateChildOrder(ProbeNode::make("stranger", 0, 0)); // not a child: nothing moves
    EXPECT_EQ(names(), (Log{"late", "first", "nan", "second", "early"}));
    // Naming one child sorts the whole list, not just that child. "first" and "second" both start
    // at 1 and keep their order, and the NaN start goes behind every number, since plain less-than
    // gives NaN no consistent place.
    parent->updateChildOrder(parent->getChildren()[1]);
    EXPECT_EQ(names(), (Log{"early", "first", "second", "late", "nan"}));
}

TEST_F(EFXTest, ScaleAndShiftMoveTheWholeSubtree)
{
    auto parent = ProbeNode::make("parent", 10, 20);
    auto child = ProbeNode::make("child", 12, 14);
    auto grandchild = ProbeNode::make("grandchild", 13, 14);
    Ref<Core::FloatVariable> angle(new Core::FloatVariable);
    angle->setEnvelope(TrackFixture::linearEnvelope(13, 0, 14, 1));
    grandchild->addVariable("Angle", angle, "rotation");
    child->addChild(grandchild);
    parent->addChild(child);

    // A factor of 1 and a shift of 0 must leave the times exactly equal, without rounding drift.
    parent->scaleTime(1);
    parent->shiftTime(0);
    EXPECT_EQ(parent->getTimeInterval(), EFX::TimeInterval(10, 20));
    EXPECT_EQ(child->getTimeInterval(), EFX::TimeInterval(12, 14));

    // The pivot for the whole subtree is the start of the node called, here 10. The child goes
    // from [12, 14] to [14, 18]; scaled about its own start it would be [12, 16]. Envelope keys
    // move by the same rule, 13 to 16 and 14 to 18.
    parent->scaleTime(2); // t -> 10 + 2 (t - 10)
    EXPECT_EQ(parent->getTimeInterval(), EFX::TimeInterval(10, 30));
    EXPECT_EQ(child->getTimeInterval(), EFX::TimeInterval(14, 18));
    EXPECT_EQ(grandchild->getTimeInterval(), EFX::TimeInterval(16, 18));
    EXPECT_EQ(angle->getEnvelope()->firstTime(), 16.0f);
    EXPECT_EQ(angle->getEnvelope()->lastTime(), 18.0f);

    parent->shiftTime(-5);
    EXPECT_EQ(parent->getTimeInterval(), EFX::TimeInterval(5, 25));
    EXPECT_EQ(grandchild->getTimeInterval(), EFX::TimeInterval(11, 13));
    EXPECT_EQ(angle->getEnvelope()->firstTime(), 11.0f);
}

TEST_F(EFXTest, NodeStreamRoundTrip)
{
    auto parent = ProbeNode::make("parent", -1.5f, 7.25f);
    parent->addChild(ProbeNode::make("child", 2, 3));
    Ref<Core::FloatVariable> angle(new Core::FloatVariable);
    angle->setValue(42);
    parent->addVariable("Angle", angle, "rotation");

    std::stringstream bytes;
    Core::writeObject(bytes, parent);
    // Layout: class name, name, child count, child frame, parameter count, frames, interval.
    const std::string stored = bytes.str();
    // Nine letters and a zero, then six letters and a zero, make 17 bytes. The explicit length
    // keeps the embedded zeros in the expected string.
    EXPECT_EQ(stored.substr(0, 17), std::string("ProbeNode\0parent\0", 17));
    // The interval comes last as two little-endian floats: -1.5 is 0xBFC00000 and 7.25 is
    // 0x40E80000. Both are exact in binary, so the bytes can be compared directly.
    EXPECT_EQ(stored.substr(stored.size() - 8), std::string("\x00\x00\xc0\xbf\x00\x00\xe8\x40", 8));

    Ref<ProbeNode> read = Core::readObject<ProbeNode>(bytes);
    EXPECT_EQ(EFXTestText::describeTree(*read, 0), EFXTestText::describeTree(*parent, 0));
    // The tree text is compared above; the link from child to parent is checked on its own and
    // must point at the newly read node.
    EXPECT_EQ(read->getChildren().front()->getParent().get(), static_cast<Core::Node*>(read.get()));
}

TEST_F(EFXTest, NotifyingParameterReinitialisesItsNode)
{
    auto probe = ProbeNode::make("probe", 0, 1);
    Ref<Core::StringVariable> texture(new Core::StringVariable);
    probe->addVariable("Texture", texture, "texture");
    texture->setNotify(1);
    texture->setValue("stone");
    EXPECT_EQ(ProbeNode::log(), (Log{"release probe", "init probe"}));

    // Variables read from a stream notify the node they were read into.
    std::stringstream bytes;
    Core::writeObject(bytes, probe);
    Ref<ProbeNode> read = Core::readObject<ProbeNode>(bytes);
    ProbeNode::log().clear();
    Core::refCast<Core::StringVariable>(read->findVariable("Texture"))->setValue("wood");
    EXPECT_EQ(ProbeNode::log(), (Log{"release probe", "init probe"}));
    // Both nodes are called "probe", so the log cannot tell them apart. The counters can: one
    // release each means the second change reached the node that was read and not the one that was
    // written.
    EXPECT_EQ(read->releases, 1);
    EXPECT_EQ(probe->releases, 1);
}

// A chain built in code far deeper than any stream may nest.
class DeepTree : public EFXTest {
protected:
    static constexpr int kDepth = 100000;

    void SetUp() override
    {
        EFXTest::SetUp();
        root = ProbeNode::make("root", 0, 10);
        Core::Node* last = root.get();
        for (int i = 0; i < kDepth; ++i) {
            auto n = ProbeNode::make("n", 0, 10);
            last->addChild(n);
            // A raw pointer is enough, because each parent holds its child and root holds the
            // chain.
            last = n.get();
        }
        deepest = dynamic_cast<ProbeNode*>(last);
    }

    Ref<ProbeNode> root;
    ProbeNode* deepest = nullptr;
};

TEST_F(DeepTree, WalksEditsAndDestructionDoNotRecurse)
{
    root->updateTree(5);
    root->renderTree(nullptr, 5);
    // Two walks over kDepth + 1 nodes give 200002 lines; the log is not cleared between them.
    EXPECT_EQ(ProbeNode::log().size(), 2u * (kDepth + 1));

    root->shiftTime(1);
    root->scaleTime(1);
    EXPECT_EQ(deepest->getTimeInterval(), EFX::TimeInterval(1, 11));

    // From here on deepest points at a destroyed node and must not be used.
    root.reset(); // tears the chain down level by level
}

TEST_F(DeepTree, WritingIsRefusedBeyondTheNestingAnyReaderAccepts)
{
    std::ostringstream out;
    try {
        Core::writeObject(out, root);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // The text is checked as well as the type, since other stream failures could also be
        // runtime errors.
        EXPECT_NE(std::string(e.what()).find("nested deeper than"), std::string::npos) << e.what();
    }
}

} // namespace

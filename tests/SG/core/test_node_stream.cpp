// The scene node's stream part: a fixture laid out field by field reads into the values it
// holds and writes back byte for byte; malformed streams give clear errors.
#include "Core/stream/Stream.h"
#include "Core/variables/VectorVariable.h"
#include "EFX/track/Sequence.h"
#include "SG/core/Node.h"
#include "SG/core/TransformController.h"
#include "SG/support/Probes.h"
#include "SG/support/SGFixture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

namespace {

using SGProbes::ProbeNode;

using NodeStream = SGProbeTest;
using SGFixtures::writeVector;

// A leaf node named `name`, lit, with the identity transform and no controllers.
std::string leafNode(const std::string& name)
{
    std::ostringstream out;
    Core::writeString(out, "ProbeNode");
    Core::writeString(out, name);
    Core::writeU32(out, 0); // children
    SGFixtures::writeNodeFields(out);
    return out.str();
}

// Builds the object and lets the library write it, so a variable's own byte layout is not restated
// here. The frame begins with the class name, as each object in these streams does.
std::string vectorVariable(const char* key, const char* description, Math::Vector3 value)
{
    Core::Ref<Core::Vector3Variable> variable(new Core::Vector3Variable);
    variable->setName(key);
    variable->setDescription(description);
    variable->setValue(value);
    return SGFixtures::frameOf(variable);
}

// A transform controller named "Transform" with its four variables in key order.
std::string transformController()
{
    std::ostringstream out;
    Core::writeString(out, "TransformController");
    Core::writeU32(out, 4);
    out << vectorVariable("PivotPoint", "pivot point", {0, 0, 0});
    out << vectorVariable("Position", "position", {9, 8, 7});
    out << vectorVariable("Rotation", "rotation", {0, 0, 0});
    out << vectorVariable("Scale", "scale", {1, 1, 1});
    Core::writeString(out, "Transform");
    return out.str();
}

// "root" with the child `child`: the child comes before the root's own transform.
std::string rootWith(const std::string& child, const std::string& controller = transformController())
{
    // The six non-zero numbers from pivot to position, then scale and rotation, all differ, so a
    // reader that mixed up two fields or two components would be caught by the getters as well as
    // by the bytes.
    std::ostringstream out;
    Core::writeString(out, "ProbeNode");
    Core::writeString(out, "root");
    Core::writeU32(out, 1);
    out << child;
    Core::writeBool(out, false);  // lit
    Core::writeBool(out, true);   // casts shadows
    writeVector(out, 1, 2, 3);    // pivot
    writeVector(out, 4, 5, 6);    // position
    writeVector(out, 7, 8, 9);    // scale
    // Rotation comes last, after scale, although the getters in the test below read it in no such
    // order. The leaf's shared field writer has to follow the same sequence.
    writeVector(out, 0.1f, 0.2f, 0.3f);
    // One controller follows, as a complete frame of its own. Passing another string as the
    // controller lets the malformed cases put a wrong object in exactly this place.
    Core::writeU32(out, 1);
    out << controller;
    return out.str();
}

TEST_F(NodeStream, FixtureReadsIntoItsFieldsAndWritesBackByteForByte)
{
    const std::string bytes = rootWith(leafNode("kid"));
    Core::Ref<SG::Node> root = SGFixtures::readFrame<SG::Node>(bytes);

    EXPECT_EQ("root", root->getName());
    EXPECT_FALSE(root->isLit());
    EXPECT_TRUE(root->castsShadows());
    EXPECT_EQ(3.0f, root->getPivotPoint().z);
    EXPECT_EQ(4.0f, root->getPosition().x);
    EXPECT_EQ(8.0f, root->getScale().y);
    EXPECT_EQ(0.3f, root->getRotation().z);
    // The ASSERT forms stop the test here, because the next lines go through the controller
    // pointer.
    ASSERT_EQ(1u, root->getControllerCount());
    ASSERT_TRUE(root->getTransformController());
    EXPECT_EQ("Transform", root->getTransformController()->getName());
    // The fixture stores no owner in the controller's bytes, so this link has to be made while the
    // node is read.
    EXPECT_EQ(root.get(), root->getTransformController()->getOwner().get());
    // The controller's Position of (9, 8, 7) answers here, not the node's stored (4, 5, 6): z is
    // 7, where the stored value would give 6.
    EXPECT_EQ(7.0f, root->getPositionAt(0).z);
    ASSERT_EQ(1u, root->getChildren().size());
    const SG::Node* kid = root->getSceneChild(0);
    ASSERT_NE(nullptr, kid);
    EXPECT_EQ("kid", kid->getName());
    EXPECT_TRUE(kid->isLit());
    EXPECT_EQ(1.0f, kid->getScale().x);

    // Writing the node that was just read also covers the fields without a getter check above,
    // such as the variables' descriptions.
    EXPECT_EQ(bytes, SGFixtures::frameOf(root));
}

// A count of zero ends the leaf's frame directly, so the node must come out with no controller at
// all rather than with a default one.
TEST_F(NodeStream, ControllerCountZeroLeavesNoTransformController)
{
    Core::Ref<SG::Node> leaf = SGFixtures::readFrame<SG::Node>(leafNode("leaf"));
    EXPECT_EQ(0u, leaf->getControllerCount());
    EXPECT_FALSE(leaf->getTransformController());
}

// Swaps the leading class name and keeps the rest. The name ends at the first zero byte, which
// stays in place: with "Teapot", the bytes ProbeNode, zero, kid, zero become Teapot, zero, kid,
// zero. The frame must hold a zero byte, since substr throws when find reports none.
std::string renamedClass(const std::string& frame, const std::string& className)
{
    return className + frame.substr(frame.find('\0'));
}

// The bytes are made inside the test, once the registry knows the classes they name.
struct BadStream {
    const char* name;
    std::string (*bytes)();
    const char* error; // a part of the message
    // GoogleTest finds this by argument lookup and prints the case's name in its output instead of
    // the raw bytes of the struct.
    friend void PrintTo(const BadStream& c, std::ostream* os) { *os << c.name; }
};

// Wraps a leaf in `depth` parents, from the inside out, so the result holds depth + 1 nodes. Each
// turn writes a parent's head, then everything built so far as its one child, then the parent's
// own fields.
std::string nestedNodes(int depth)
{
    std::string bytes = leafNode("deepest");
    for (int i = 0; i < depth; ++i) {
        std::ostringstream out;
        Core::writeString(out, "ProbeNode");
        Core::writeString(out, "level");
        Core::writeU32(out, 1);
        out << bytes;
        // Borrows the tail of a leaf's frame by cutting off its head: 9 letters and a zero byte,
        // "x" and a zero byte, and a 4-byte child count, 16 bytes in all. The 2 holds for a
        // one-letter name, so a longer name here would need a larger offset.
        out << leafNode("x").substr(std::string("ProbeNode").size() + 1 + 2 + 4); // lit .. controllers
        bytes = out.str();
    }
    return bytes;
}

// A well-formed frame of a class that is not accepted as a scene child. The expected message has
// to mention Sequence, so the failure must name the class that was found.
std::string sequenceChild()
{
    Core::Ref<EFX::Sequence> sequence(new EFX::Sequence);
    return SGFixtures::frameOf(sequence);
}

std::string kid() { return leafNode("kid"); }

// Captureless lambdas turn into the plain function pointers the struct holds. The two controller
// cases mirror each other: a node's frame in the controller's place, and a controller's frame
// where a node is read. The last row wraps maxNesting + 4 times, which is well past the limit
// rather than right on it.
const BadStream kBadStreams[] = {
    {"ChildOfAnotherNodeKind", [] { return rootWith(sequenceChild()); }, "Sequence"},
    {"UnknownChildClass", [] { return rootWith(renamedClass(kid(), "Teapot")); }, "unable to read"},
    {"ChildNamedNode", [] { return rootWith(renamedClass(kid(), "Node")); }, "unable to read"},
    {"ChildNamedCamera", [] { return rootWith(renamedClass(kid(), "Camera")); }, "unable to read"},
    {"ChildNamedLight", [] { return rootWith(renamedClass(kid(), "Light")); }, "unable to read"},
    {"ControllerNamedController",
     [] { return rootWith(kid(), renamedClass(transformController(), "Controller")); }, "unable to read"},
    {"ControllerOfTheWrongKind", [] { return rootWith(kid(), kid()); }, "unable to read"},
    {"NodeThatIsAController", [] { return transformController(); }, "unable to read"},
    {"NestedPastTheRegistryLimit", [] { return nestedNodes(Core::ClassRegistry::maxNesting + 4); },
     "nested deeper"},
};

class MalformedNodeStream : public NodeStream, public ::testing::WithParamInterface<BadStream> {};

TEST_P(MalformedNodeStream, GivesAClearError)
{
    try {
        // The frame is built here, after the fixture's SetUp has run, which is why the table holds
        // functions and not finished strings.
        SGFixtures::readFrame<SG::Node>(GetParam().bytes());
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string::npos, std::string(e.what()).find(GetParam().error)) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Nodes, MalformedNodeStream, ::testing::ValuesIn(kBadStreams), caseName<BadStream>);

// Tries each proper prefix, from the empty string to one byte short of the whole. The loop stops
// before the full length because that stream is valid, and a reader that returned a half-filled
// node for any cut would fail at that length.
TEST_F(NodeStream, EveryCutIsAnError)
{
    const std::string bytes = rootWith(leafNode("kid"));
    for (size_t keep = 0; keep < bytes.size(); ++keep)
        EXPECT_THROW(SGFixtures::readFrame<SG::Node>(bytes.substr(0, keep)), std::runtime_error) << keep;
}

} // namespace

// The joint-chain classes in streams: the joint's 78-byte record laid out field by field,
// byte-exact round trips of a whole chain, name resolution, and malformed or hostile
// streams.
#include "Core/stream/Stream.h"
#include "EFX/track/Sequence.h"
#include "SG/ik/IKController.h"
#include "SG/ik/IKGoal.h"
#include "SG/ik/IKJoint.h"
#include "SG/support/Probes.h"
#include "SG/support/SGFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using IKStream = SGProbeTest;
using SGFixtures::writeNodeFields;

// Class name and a childless node part.
std::string nodeFrame(const char* className, const std::string& name)
{
    // Callers append the class's own data straight after these bytes: the joint record, the two
    // name lists or the goal fields. The child count stands before the node fields, so a node with
    // children cannot be built by appending to this; its children's frames belong between the two.
    std::ostringstream out;
    Core::writeString(out, className);
    Core::writeString(out, name);
    Core::writeU32(out, 0); // children
    writeNodeFields(out);
    return out.str();
}

// Copies through memcpy because offsets such as 3 and 15 are not multiples of four, where a float
// pointer would be misaligned. The record must already reach offset + 4 bytes; nothing here grows
// it.
void putFloat(std::string& record, size_t offset, float value)
{
    std::memcpy(&record[offset], &value, 4); // little-endian host, as the stream
}

// The joint record at its documented offsets: every field holds a value of its own.
std::string jointRecord()
{
    // The two halves have the same shape: 3 enable bytes and 3 x 3 floats, 3 + 36 = 39 bytes each,
    // 78 in all. Every byte of the zero fill is therefore overwritten below.
    std::string record(SG::IKJoint::kRecordBytes, '\0');
    record[0] = 1, record[1] = 2, record[2] = 0; // translation enable bytes
    for (int i = 0; i < 3; ++i) {
        // Component i lies 4 * i bytes past the start of its vector, so the y of translateMax is
        // at 15 + 4 = 19.
        putFloat(record, 3 + 4 * i, -1.0f - i);   // translateMin
        putFloat(record, 15 + 4 * i, 1.0f + i);   // translateMax
        putFloat(record, 27 + 4 * i, 0.1f * (i + 1)); // translateDamping
    }
    // The rotation half starts where the last translation damping ends, at 27 + 12 = 39. Its
    // pattern 0, 1, 1 differs from the translation bytes, so mixed-up halves would show.
    record[39] = 0, record[40] = 1, record[41] = 1; // rotation enable bytes
    for (int i = 0; i < 3; ++i) {
        putFloat(record, 42 + 4 * i, -0.5f - i); // rotateMin
        putFloat(record, 54 + 4 * i, 0.5f + i);  // rotateMax
        putFloat(record, 66 + 4 * i, 0.25f * (i + 1)); // rotateDamping
    }
    return record;
}

TEST_F(IKStream, JointRecordReadsFieldByFieldAndWritesBackByteForByte)
{
    const std::string bytes = nodeFrame("IKJoint", "j") + jointRecord();
    const Core::Ref<SG::IKJoint> joint = SGFixtures::readFrame<SG::IKJoint>(bytes);

    EXPECT_TRUE(joint->isTranslateEnabled(0));
    EXPECT_FALSE(joint->isTranslateEnabled(1)); // 2 is not 1
    EXPECT_FALSE(joint->isTranslateEnabled(2));
    EXPECT_FALSE(joint->isRotateEnabled(0));
    EXPECT_TRUE(joint->isRotateEnabled(1));
    EXPECT_TRUE(joint->isRotateEnabled(2));
    const SG::IKJoint::Axes& t = joint->translation();
    const SG::IKJoint::Axes& r = joint->rotation();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t.min[i], -1.0f - i);
        EXPECT_EQ(t.max[i], 1.0f + i);
        // The expected value repeats the float expression of jointRecord, so exact equality holds
        // without a tolerance.
        EXPECT_EQ(t.damping[i], 0.1f * (i + 1));
        EXPECT_EQ(r.min[i], -0.5f - i);
        EXPECT_EQ(r.max[i], 0.5f + i);
        EXPECT_EQ(r.damping[i], 0.25f * (i + 1));
    }
    // The second translation byte is 2 and reads as disabled, yet it must come back as 2. A joint
    // that stored its flags as bool and wrote 0 or 1 would fail here.
    EXPECT_EQ(SGFixtures::frameOf(joint), bytes);
}

TEST_F(IKStream, ShortJointRecordGivesTheReadersError)
{
    // Dropping one byte cuts into the last float, the z of rotateDamping at bytes 74 to 77, so the
    // whole record counts as short although the fields before it are complete.
    const std::string bytes = nodeFrame("IKJoint", "j") + jointRecord().substr(0, 77);
    try {
        SGFixtures::readFrame<SG::IKJoint>(bytes);
        // Reached only if the read returns normally. An exception of another type passes the
        // handler below and googletest reports it as a failure too.
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "IKJoint \"j\" record: expected 78 bytes, at most 77 left (the data is cut short)");
    }
}

// root: ik, b0 (holding j0), b1 (holding j1), tip, other (no scene node), goal.
struct Scene {
    // The controller and the goal below are also children of this root. Keeping them here lets a
    // test reach them without a name lookup and compare pointers with what resolve finds.
    Core::Ref<SG::Node> root;
    Core::Ref<SG::IKController> ik;
    Core::Ref<SG::IKGoal> goal;
};

Scene sceneInCode()
{
    Scene s;
    s.root = SGProbes::probeNode("root");
    s.ik = new SG::IKController;
    s.ik->setName("ik");
    s.root->addChild(s.ik);
    for (const char* name : {"b0", "b1"}) {
        Core::Ref<SG::Node> bone = SGProbes::probeNode(name);
        Core::Ref<SG::IKJoint> joint(new SG::IKJoint);
        // The comparison needs a std::string on one side; two char pointers would be compared by
        // address.
        joint->setName(name == std::string("b0") ? "j0" : "j1");
        joint->setRotateEnabled(2, true);
        // The joint hangs below its bone in the tree, and the controller lists it in addition.
        // Names are therefore looked up below the root's direct children too: j0 is found through
        // b0.
        bone->addChild(joint);
        s.root->addChild(bone);
        s.ik->addJoint(joint.get());
    }
    Core::Ref<SG::Node> tip = SGProbes::probeNode("tip");
    s.root->addChild(tip);
    s.goal = new SG::IKGoal;
    s.goal->setName("goal");
    s.goal->setReference(s.root.get());
    s.goal->setEffector(tip.get());
    // 0.75 is exact in binary, so the weight can be compared with EXPECT_EQ after the round trip.
    s.goal->setWeight(0.75f);
    s.root->addChild(s.goal);
    s.ik->addGoal(s.goal.get());
    return s;
}

TEST_F(IKStream, ChainRoundTripsByteForByteBeforeAndAfterResolve)
{
    const std::string written = SGFixtures::frameOf(sceneInCode().root);
    const Core::Ref<SG::Node> read = SGFixtures::readFrame<SG::Node>(written);
    EXPECT_EQ(SGFixtures::frameOf(read), written) << "the names read are written until resolved";

    // The tree is passed to itself: it is both what gets resolved and where the names are looked
    // up.
    read->resolveTree(read);
    // The links now point at objects, and the names written must still give the same bytes in the
    // same order.
    EXPECT_EQ(SGFixtures::frameOf(read), written);
    const Core::Ref<SG::IKController> ik = Core::refCast<SG::IKController>(read->findNode("ik"));
    ASSERT_TRUE(ik);
    ASSERT_EQ(ik->getJoints().size(), 2u);
    EXPECT_EQ(ik->getJoints()[1]->getName(), "j1");
    ASSERT_EQ(ik->getGoals().size(), 1u);
    const SG::IKGoal& goal = *ik->getGoals()[0];
    EXPECT_EQ(goal.getEffector()->getName(), "tip");
    // The reference has to be the root of the tree just read. The scene that was written was a
    // temporary and no longer exists here.
    EXPECT_EQ(goal.getReference(), read.get());
    EXPECT_EQ(goal.getWeight(), 0.75f);
    // sceneInCode sets neither value and the layout in controllerFrame has no place for them, so
    // these are the defaults of a new controller.
    EXPECT_EQ(ik->getIterations(), 128);
    EXPECT_EQ(ik->getOrder(), 1);
}

// An IKController frame with these joint and goal names.
std::string controllerFrame(const std::vector<std::string>& joints, const std::vector<std::string>& goals)
{
    std::ostringstream out;
    out << nodeFrame("IKController", "ik");
    // Joints come first, then goals, each list as a 32-bit count followed by its zero-terminated
    // names. An empty list still writes its count: {"j0"} and {} give 4 + 3 + 4 = 11 bytes after
    // the node part.
    for (const auto* names : {&joints, &goals}) {
        Core::writeU32(out, static_cast<uint32_t>(names->size()));
        for (const std::string& name : *names)
            Core::writeString(out, name);
    }
    return out.str();
}

// Takes a finished controller frame and returns it one byte longer, so offsets must be measured on
// the result and not on the input.
std::string named(std::string bytes)
{
    // nodeFrame names every controller "ik"; these errors must name it.
    const std::string from = std::string("ik\0", 3), to = std::string("arm\0", 4);
    // The class name ahead of the node name is spelled with capitals, so the first match of the
    // lower-case name with its zero is the node name. If nothing matched, replace would throw
    // std::out_of_range.
    bytes.replace(bytes.find(from), from.size(), to);
    return bytes;
}

TEST_F(IKStream, ResolveKeepsJointsAndGoalsOnlyAndWritesTheirNames)
{
    Scene s = sceneInCode();
    const Core::Ref<SG::IKController> ik = SGFixtures::readFrame<SG::IKController>(
        controllerFrame({"j0", "j0", "goal", "missing", "b1", "j1"}, {"j1", "goal", "goal", "nobody"}));
    s.root->addChild(ik);
    ik->resolve(s.root);
    // Of the six joint names, the second "j0" is a duplicate, "goal" and "b1" are nodes of another
    // kind and "missing" is not in the scene, which leaves j0 and j1 in stream order. The goal
    // list loses "j1", the repeated "goal" and "nobody" in the same way.
    ASSERT_EQ(ik->getJoints().size(), 2u);
    EXPECT_EQ(ik->getJoints()[0]->getName(), "j0");
    EXPECT_EQ(ik->getJoints()[1]->getName(), "j1");
    ASSERT_EQ(ik->getGoals().size(), 1u);
    EXPECT_EQ(ik->getGoals()[0], s.goal.get());
    // Names that resolve dropped are gone from the stream as well; only the linked objects are
    // written.
    EXPECT_EQ(SGFixtures::frameOf(ik), controllerFrame({"j0", "j1"}, {"goal"}));

    ik->resolve(s.root); // a second resolve has no names left and keeps the lists
    EXPECT_EQ(ik->getJoints().size(), 2u);
    EXPECT_EQ(ik->getGoals().size(), 1u);
}

TEST_F(IKStream, GoalNamesFindNodesAndAMissingNameKeepsTheOldReference)
{
    Scene s = sceneInCode();
    Core::Ref<EFX::Sequence> other(new EFX::Sequence);
    other->setName("other");
    s.root->addChild(other);

    std::ostringstream bytes;
    bytes << nodeFrame("IKGoal", "g");
    // A goal's own data is the reference name, the effector name and the weight, in that order.
    Core::writeString(bytes, "missing");
    Core::writeString(bytes, "tip");
    Core::writeFloat(bytes, 2);
    Core::Ref<SG::IKGoal> goal = SGFixtures::readFrame<SG::IKGoal>(bytes.str());
    // Set between reading and resolving, so that the name "missing" has an earlier reference to
    // leave in place.
    goal->setReference(s.root.get());
    goal->resolve(s.root);
    EXPECT_EQ(goal->getReference(), s.root.get());
    EXPECT_EQ(goal->getEffector()->getName(), "tip");
    // The written reference is "root", taken from the link, and not the "missing" that was read.
    // The explicit lengths 9 and 4 keep the embedded zeros, and 00 00 00 40 is the float 2 in
    // little-endian order.
    EXPECT_EQ(SGFixtures::frameOf(goal).substr(nodeFrame("IKGoal", "g").size()),
              std::string("root\0tip\0", 9) + std::string("\0\0\0\x40", 4));

    std::ostringstream another;
    another << nodeFrame("IKGoal", "h");
    Core::writeString(another, "other"); // a node, but no scene node
    Core::writeString(another, "");
    Core::writeFloat(another, 1);
    goal = SGFixtures::readFrame<SG::IKGoal>(another.str());
    goal->setReference(s.root.get());
    goal->resolve(s.root);
    // A name that finds a node of the wrong kind clears the reference, while a name that finds
    // nothing, as above, keeps it.
    EXPECT_FALSE(goal->getReference());
    EXPECT_FALSE(goal->getEffector());
    // Without an effector the position is the zero vector, so callers may ask for it without
    // checking the link first.
    EXPECT_EQ(goal->getEffectorPosition().length(), 0);
}

TEST_F(IKStream, LinksToAncestorsAndBetweenGoalsFreeWithTheScene)
{
    // Counted links here would keep the scene alive (the leak check of the test run would
    // report it): a goal whose reference is the root, whose effector is the controller that
    // lists it, and a second goal whose effector is the first.
    std::ostringstream bytes;
    Core::writeString(bytes, "ProbeNode");
    Core::writeString(bytes, "root");
    // The root is written by hand because nodeFrame fixes the child count at 0. Its three
    // children, the controller and two goals, must follow this count and precede the root's own
    // node fields.
    Core::writeU32(bytes, 3);
    bytes << named(controllerFrame({"j0"}, {"g", "h"}));
    // The first pair spells out its type and the second takes it from there. Goal g points at the
    // controller "arm" and goal h at g, while both name the root as reference.
    for (const auto& [goal, effector] : {std::pair<const char*, const char*>{"g", "arm"}, {"h", "g"}}) {
        bytes << nodeFrame("IKGoal", goal);
        Core::writeString(bytes, "root");
        Core::writeString(bytes, effector);
        Core::writeFloat(bytes, 1);
    }
    writeNodeFields(bytes); // the root's own
    const Core::Ref<SG::Node> root = SGFixtures::readFrame<SG::Node>(bytes.str());
    root->resolveTree(root);
    root->updateTree(0);
    const Core::Ref<SG::IKController> ik = Core::refCast<SG::IKController>(root->findNode("arm"));
    ASSERT_TRUE(ik);
    ASSERT_EQ(ik->getGoals().size(), 2u);
    EXPECT_EQ(ik->getGoals()[0]->getEffector(), ik.get());
    EXPECT_EQ(ik->getGoals()[1]->getEffector(), ik->getGoals()[0]);
}

// One broken controller stream with the part of the message it must produce. The error is a
// fragment, so the rest of the wording may change without touching the table.
struct Malformed {
    const char* name;
    std::string bytes;
    const char* error;
    // googletest finds this overload by argument type and prints the case name instead of the raw
    // stream bytes.
    friend void PrintTo(const Malformed& c, std::ostream* os) { *os << c.name; }
};

std::string countOnly(uint32_t jointCount, const std::vector<std::string>& tail = {})
{
    std::ostringstream out;
    out << nodeFrame("IKController", "arm");
    // The count is independent of the tail, which lets a case promise more names than follow. No
    // goal count is written, so the frame is meant only for reads that fail within the joint list.
    Core::writeU32(out, jointCount);
    for (const std::string& name : tail)
        Core::writeString(out, name);
    return out.str();
}

std::vector<std::string> names(size_t count)
{
    // The names differ from one another (j0, j1, ...), so a full list holds no duplicates.
    std::vector<std::string> list;
    for (size_t i = 0; i < count; ++i)
        list.push_back("j" + std::to_string(i));
    return list;
}


// In the cut-off case 8 bytes follow a count of 3, so the count itself passes; the third name,
// number 2 counting from 0, then lacks its zero. With an empty goal list the last 4 bytes are the
// goal count, which is why they can be replaced by 0xFF bytes. The 33 joint names are all present,
// so only the limit can refuse them.
const Malformed kMalformed[] = {
    {"Joint_count_beyond_the_stream", countOnly(0xFFFFFFFFu, {"j0"}),
     "IKController \"arm\": joint names: count 4294967295 exceeds"},
    {"Joint_names_cut_off", countOnly(3, {"j0", "j1"}) + "j2", "IKController \"arm\": joint names: the stream ends in name 2 of 3"},
    {"Goal_count_beyond_the_stream", named(controllerFrame({"j0"}, {})).substr(0, named(controllerFrame({"j0"}, {})).size() - 4) +
                                         std::string("\xff\xff\xff\xff", 4),
     "IKController \"arm\": goal names: count 4294967295 exceeds"},
    {"Joints_past_the_limit", named(controllerFrame(names(SG::IKController::kMaxJoints + 1), {})),
     "IKController \"arm\": joint names: 33 names, at most 32"},
};

class MalformedController : public IKStream, public testing::WithParamInterface<Malformed> {};

TEST_P(MalformedController, ThrowsAClearError)
{
    try {
        SGFixtures::readFrame<SG::IKController>(GetParam().bytes);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().error), std::string::npos) << e.what();
    }
}

// The case names become part of the test names, for which googletest accepts only letters, digits
// and underscores and refuses duplicates.
INSTANTIATE_TEST_SUITE_P(Streams, MalformedController, testing::ValuesIn(kMalformed), caseName<Malformed>);

TEST_F(IKStream, ListsAtTheirLimitsRead)
{
    const Core::Ref<SG::IKController> ik = SGFixtures::readFrame<SG::IKController>(
        controllerFrame(names(SG::IKController::kMaxJoints), names(SG::IKController::kMaxJoints)));
    // The controller is not resolved, so the names come back as read although no such nodes exist.
    // Together with the 33-name case this shows that the limit of 32 is itself allowed.
    EXPECT_EQ(SGFixtures::frameOf(ik), controllerFrame(names(SG::IKController::kMaxJoints), names(SG::IKController::kMaxJoints)));
}

// The goal count has no limit of its own: a controller takes every goal its stream names.
TEST_F(IKStream, TakesAsManyGoalsAsItsStreamNames)
{
    Scene s = sceneInCode();
    std::vector<std::string> goalNames{"goal"};
    // Starts at 1 because the scene already holds "goal"; with g1 to g11 that makes 12 goals.
    for (int i = 1; i < 12; ++i) {
        Core::Ref<SG::IKGoal> goal(new SG::IKGoal);
        goal->setName("g" + std::to_string(i));
        goal->setEffector(s.goal->getEffector());
        s.root->addChild(goal);
        goalNames.push_back(goal->getName());
    }
    const std::string frame = controllerFrame({"j0", "j1"}, goalNames);
    const Core::Ref<SG::IKController> ik = SGFixtures::readFrame<SG::IKController>(frame);
    s.root->addChild(ik);
    ik->resolve(s.root);
    ASSERT_EQ(ik->getGoals().size(), goalNames.size());
    for (size_t i = 0; i < goalNames.size(); ++i)
        EXPECT_EQ(ik->getGoals()[i]->getName(), goalNames[i]);
    // Equal bytes after resolving mean that no goal was dropped and none changed its place.
    EXPECT_EQ(SGFixtures::frameOf(ik), frame);

    // Still bounded by the bytes left, at one byte (its terminating zero) for each name: a
    // count of one name more than the bytes after it is refused before anything is read.
    size_t nameBytes = 0;
    // "goal" takes 5 bytes, g1 to g9 take 27 and the two longer names 8, so 40 bytes follow the
    // count and the test writes 41.
    for (const std::string& name : goalNames)
        nameBytes += name.size() + 1;
    std::string overlong = frame;
    const uint32_t count = static_cast<uint32_t>(nameBytes + 1);
    // The goal names end the frame, so their count occupies the 4 bytes just before them. The copy
    // assumes a little-endian host, as putFloat does.
    std::memcpy(&overlong[frame.size() - nameBytes - 4], &count, 4);
    try {
        SGFixtures::readFrame<SG::IKController>(overlong);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("goal names: count " + std::to_string(count) + " exceeds"),
                  std::string::npos) << e.what();
    }
}

TEST(IKController, IterationsStayBetweenOneAndTheLimit)
{
    SG::IKController ik;
    // Each pair is the value set and the value expected back. 0 and 257 lie just outside the range
    // and are moved to its nearest end, as are the values further out.
    const int32_t cases[][2] = {{0, 1}, {-5, 1}, {1, 1}, {128, 128}, {256, 256}, {257, 256}, {1 << 30, 256}};
    for (const auto& c : cases) {
        ik.setIterations(c[0]);
        EXPECT_EQ(ik.getIterations(), c[1]) << c[0];
    }
    // A changed limit stops the build here, which points straight at the table that has to change
    // with it.
    static_assert(SG::IKController::kMaxIterations == 256, "the limit the cases above are written for");
}

} // namespace

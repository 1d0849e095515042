// Scenes without a window: camera keys as read from a stream (sorted, chosen by time, written
// back as read), and the errors of a malformed scene.
#include "SG/support/ByteWriter.h"
#include "SG/support/SGFixture.h"

#include "SG/core/Group.h"
#include "SG/scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using SGFixtures::ByteWriter;

// NaN is unequal even to itself, so the tests below recognise it with std::isnan and not by
// comparison.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A scene "keys" over a root with children P, Q and R (plain groups) and the given keys,
// laid out in the stream's order.
std::string sceneWithKeys(const std::vector<std::pair<std::string, float>>& keys)
{
    // The three children are written one after the other and handed to the root as its payload;
    // the 3 passed with them below has to match their number.
    const std::string leaf = ByteWriter().str("Group").nodePart("P", 0, "").bytes() +
                             ByteWriter().str("Group").nodePart("Q", 0, "").bytes() +
                             ByteWriter().str("Group").nodePart("R", 0, "").bytes();
    ByteWriter scene;
    // The order is class name, scene name, the root with its class name, a 32-bit key count, then
    // a name and a float for each key. Keys refer to nodes by name, so a name missing from the
    // tree can be written too.
    scene.str("Scene").str("keys").str("Group").nodePart("root", 3, leaf).u32(static_cast<uint32_t>(keys.size()));
    for (const auto& key : keys)
        scene.str(key.first).f32(key.second);
    return scene.bytes();
}

Core::Ref<SG::Scene> readScene(const std::string& bytes)
{
    return SGFixtures::readFrame<SG::Scene>(bytes);
}

// Turns a missing camera into the text "null", so one expected string in the table covers both
// outcomes.
std::string cameraNameAt(const SG::Scene& scene, float t)
{
    const Core::Ref<SG::Node> camera = scene.getCameraAt(t);
    return camera ? camera->getName() : std::string("null");
}

class SceneTest : public SGTest {};

struct KeyCase {
    const char* name;
    std::vector<std::pair<std::string, float>> keys; // in stream order
    float t;
    const char* camera; // "null" for none
    // GoogleTest finds this by argument-dependent lookup and prints the case's name in place of
    // its raw bytes.
    friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

class CameraKeyTest : public SceneTest, public testing::WithParamInterface<KeyCase> {};

// With kPQR the keys sort to P at 0, Q at 10 and R at 20; time 15 lies past Q and before R, so Q
// is the answer.
TEST_P(CameraKeyTest, GivesTheCameraSwitchedToLastAtOrBeforeTheTime)
{
    const Core::Ref<SG::Scene> scene = readScene(sceneWithKeys(GetParam().keys));
    EXPECT_EQ(cameraNameAt(*scene, GetParam().t), GetParam().camera);
}

const std::vector<std::pair<std::string, float>> kPQR = {{"R", 20}, {"P", 0}, {"Q", 10}}; // sorted on reading

// With several keys, a time before the first or a NaN time gives no camera. A single key answers
// at whatever time is asked, even NaN. Of two keys at the same time the later one in the stream
// wins.
const KeyCase kKeyCases[] = {
    {"BeforeTheFirst", kPQR, -1, "null"},
    {"BetweenFirstAndSecond", kPQR, 5, "P"},
    {"AtTheSecond", kPQR, 10, "Q"},
    {"BetweenSecondAndThird", kPQR, 15, "Q"},
    {"AfterTheLast", kPQR, 25, "R"},
    {"NaNTime", kPQR, kNaN, "null"},
    {"SingleKeyBefore", {{"Q", 10}}, 0, "Q"},
    {"SingleKeyAtNaN", {{"Q", 10}}, kNaN, "Q"},
    {"EqualTimesLaterWins", {{"P", 5}, {"Q", 5}}, 5, "Q"},
    {"EqualTimesBefore", {{"P", 5}, {"Q", 5}}, 4, "null"},
    {"NaNKeySortsLast", {{"P", kNaN}, {"Q", 0}, {"R", 10}}, 100, "R"},
    {"NaNKeyNeverChosen", {{"P", kNaN}, {"Q", 0}}, 1e30f, "Q"},
    {"UnresolvedNameGivesNull", {{"P", 0}, {"lost", 10}}, 12, "null"},
};

INSTANTIATE_TEST_SUITE_P(Keys, CameraKeyTest, testing::ValuesIn(kKeyCases), caseName<KeyCase>);

// Q and P share time 5 and keep their stream order, as do the two NaN keys behind all numbers.
TEST_F(SceneTest, KeysAreSortedStablyWithNaNLast)
{
    const Core::Ref<SG::Scene> scene =
        readScene(sceneWithKeys({{"P", kNaN}, {"R", 20}, {"Q", 5}, {"P", 5}, {"R", kNaN}, {"Q", -3}}));
    std::vector<std::string> order;
    // NaN is tested first because converting it to int is undefined.
    for (const SG::CameraKey& key : scene->getCameraKeys())
        order.push_back(key.camera->getName() + "@" + (std::isnan(key.time) ? "nan" : std::to_string(int(key.time))));
    EXPECT_EQ(order, (std::vector<std::string>{"Q@-3", "Q@5", "P@5", "R@20", "P@nan", "R@nan"}));
}

// An update before the first key clears the active camera and does not keep the one chosen at 12.
TEST_F(SceneTest, UpdateMakesTheCameraOfItsTimeActive)
{
    const Core::Ref<SG::Scene> scene = readScene(sceneWithKeys(kPQR));
    scene->update(12);
    ASSERT_TRUE(scene->getActiveCamera());
    EXPECT_EQ(scene->getActiveCamera()->getName(), "Q");
    scene->update(-1);
    EXPECT_FALSE(scene->getActiveCamera());
}

TEST_F(SceneTest, WritesBackTheBytesItReadEvenForAKeyThatDidNotResolve)
{
    // The keys are already in ascending order, so sorting them on reading cannot change the bytes.
    // The key "lost" has no camera but must still hold its name for writing.
    const std::string bytes = sceneWithKeys({{"P", 0}, {"lost", 10}, {"R", 20}});
    const Core::Ref<SG::Scene> scene = readScene(bytes);
    EXPECT_FALSE(scene->getCameraKeys()[1].camera);
    EXPECT_EQ(SGFixtures::frameOf(scene), bytes);
}

TEST_F(SceneTest, AKeyCountBeyondTheStreamFailsBeforeAllocating)
{
    ByteWriter scene;
    // The count promises 4294967295 keys and only one follows. The expected type is
    // std::runtime_error, so a std::bad_alloc from reserving room for them all would fail the
    // test.
    scene.str("Scene").str("huge").str("Group").nodePart("root", 0, "").u32(0xFFFFFFFFu).str("root").f32(0);
    EXPECT_THROW(readScene(scene.bytes()), std::runtime_error);
}

TEST_F(SceneTest, EveryCutOfASceneIsAnError)
{
    const std::string bytes = sceneWithKeys(kPQR);
    // Runs from the empty string to one byte short of the whole, so the end of the stream falls
    // inside each field in turn.
    for (size_t keep = 0; keep < bytes.size(); ++keep)
        EXPECT_THROW(readScene(bytes.substr(0, keep)), std::runtime_error) << "kept " << keep << " bytes";
}

TEST_F(SceneTest, ASceneWithoutARootWritesWhatNoReaderAccepts)
{
    Core::Ref<SG::Scene> empty(new SG::Scene);
    empty->setName("empty");
    const std::string bytes = SGFixtures::frameOf(empty);
    // Two names of 6 bytes with their terminators, one zero byte where the root would stand and
    // four for the key count make 17. The length is passed because a plain C string would end at
    // the first zero.
    EXPECT_EQ(bytes, std::string("Scene\0empty\0\0\0\0\0\0", 17));
    EXPECT_THROW(readScene(bytes), std::runtime_error);
}

TEST_F(SceneTest, ARootThatIsNoSceneNodeIsTheRegistrysError)
{
    ByteWriter scene;
    scene.str("Scene").str("bad").str("TransformController").u32(0).str("Transform").u32(0);
    try {
        readScene(scene.bytes());
        // FAIL returns from the test and is not caught by the handler below.
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("unable to read"), std::string::npos) << e.what();
    }
}

} // namespace

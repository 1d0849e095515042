// "scenes.sg": a resource laid out field by field (resource part, "SCEN", version, flags,
// scenes, node parts and each class's fields) reads into the scene library and writes back
// byte for byte; bad headers, counts and cuts are errors.
#include "SG/support/ByteWriter.h"
#include "SG/support/SGFixture.h"

#include "SG/camera/PerspectiveCamera.h"
#include "SG/core/Group.h"
#include "SG/core/Switch.h"
#include "SG/core/TransformController.h"
#include "SG/light/DirectionalLight.h"
#include "SG/light/PointLight.h"
#include "SG/light/ProjectiveLight.h"
#include "SG/light/SpotLight.h"
#include "SG/scene/SceneLibrary.h"
#include "SG/scene/SceneResource.h"

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using SGFixtures::ByteWriter;

// A leaf node object of a class whose own fields follow in `fields`.
std::string leaf(const char* className, const char* name, const std::string& fields = std::string(),
                 const std::string& controllers = std::string(), uint32_t controllerCount = 0)
{
    // The 1, 2, 3 end up as the node's position, so the z of 3 checked on the sun comes from here.
    // The class's own fields go after the whole node part.
    return ByteWriter().str(className).nodePart(name, 0, "", controllers, controllerCount, 1, 2, 3).raw(fields).bytes();
}

// Lays out a node whose children sit inside its node part as complete objects, each starting with
// its class name. The child count comes from the vector, so it agrees with the bytes that follow
// it.
std::string parent(const char* className, const char* name, const std::vector<std::string>& children)
{
    std::string laidOut;
    for (const std::string& child : children)
        laidOut += child;
    return ByteWriter().str(className).nodePart(name, static_cast<uint32_t>(children.size()), laidOut).bytes();
}

// The light part: ambient, diffuse, specular.
std::string lightColours()
{
    // The green components differ between the three colours (0.1, 0.5, 1), so a reader that mixed
    // up their order would fail the bulb's diffuse check of 0.5.
    return ByteWriter().vec4(0.1f, 0.1f, 0.1f, 1).vec4(0.9f, 0.5f, 0.2f, 1).vec4(1, 1, 1, 1).bytes();
}

// A transform controller with its four variables as Core writes them, then its name.
std::string transformController()
{
    // A default-constructed controller supplies the variables, so their count and bytes follow the
    // class itself instead of being spelled out here.
    Core::Ref<SG::TransformController> defaults(new SG::TransformController);
    ByteWriter frame;
    frame.str("TransformController").u32(static_cast<uint32_t>(defaults->getVariables().size()));
    for (const auto& entry : defaults->getVariables()) // key order
        frame.raw(SGFixtures::frameOf(entry.second));
    return frame.str("Transform").bytes();
}

// Lays out one scene: class name, scene name, node tree, then the camera keys. A key stores its
// camera's node name and a time, so the name must match a camera in the tree; both keys here name
// "camera", at 0 and 7.5.
std::string sceneObject(const char* name)
{
    // The order of the root's children matters: the reading test fetches them by index, from the
    // group at 0 to the switch at 6.
    const std::string root = parent(
        "Group", "root",
        {parent("Group", "group", {leaf("Group", "child")}),
         leaf("PerspectiveCamera", "camera", ByteWriter().f32(1).f32(100).f32(60).bytes(), transformController(), 1),
         leaf("DirectionalLight", "sun", lightColours()),
         leaf("SpotLight", "spot", lightColours() + ByteWriter().f32(30).f32(2).vec3(1, 0.5f, 0).bytes()),
         leaf("PointLight", "bulb", lightColours() + ByteWriter().vec3(1, 0.25f, 0).str("").bytes()),
         leaf("ProjectiveLight", "projector", lightColours() + ByteWriter().f32(64).f32(30).bytes()),
         parent("Switch", "switch", {leaf("Group", "hidden")})});
    return ByteWriter().str("Scene").str(name).raw(root).u32(2).str("camera").f32(0).str("camera").f32(7.5f).bytes();
}

// The whole "scenes.sg" object: class name, resource part, header, scenes.
std::string resource(const std::vector<std::string>& scenes, const char* resourceName = "scenes.sg",
                     const char* magic = "SCEN", uint8_t version = 16, uint8_t flags = 0)
{
    ByteWriter bytes;
    // The magic goes in as exactly four bytes without a terminator, so `magic` needs at least four
    // characters.
    bytes.str("SceneResource").u32(0).str(resourceName).u32(0).raw(std::string(magic, 4)).byte(version).byte(flags);
    // With no scenes this count is the last four bytes of the result, which the huge-count test
    // relies on to overwrite it.
    bytes.u32(static_cast<uint32_t>(scenes.size()));
    for (const std::string& scene : scenes)
        bytes.raw(scene);
    return bytes.bytes();
}

// The scenes arrive in the scene library as a side effect; the returned resource can be dropped
// without losing them. Malformed bytes throw std::runtime_error.
Core::Ref<SG::SceneResource> read(const std::string& bytes)
{
    return SGFixtures::readFrame<SG::SceneResource>(bytes);
}

// Gives the error text of a failed read, or "no error" if it succeeds, so a comparison then fails
// with a readable value. Exceptions of other types pass through to the test.
std::string messageOf(const std::string& bytes)
{
    try {
        read(bytes);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

class SceneResourceTest : public SGTest {
protected:
    void TearDown() override
    {
        // The library is one shared instance, so scenes read by one test would still be there in
        // the next if it were not destroyed here.
        SG::SceneLibrary::destroyInstance();
        SGTest::TearDown();
    }
    SG::SceneLibrary& library() { return SG::SceneLibrary::instance(); }
};

TEST_F(SceneResourceTest, ReadsEveryPartIntoTheLibrary)
{
    const Core::Ref<SG::SceneResource> res = read(resource({sceneObject("main")}));
    EXPECT_EQ(res->getName(), "scenes.sg");
    EXPECT_EQ(res->getOrder(), 10000);
    ASSERT_EQ(library().getScenes().size(), 1u);
    const Core::Ref<SG::Scene> scene = library().find("main");
    ASSERT_TRUE(scene);
    const Core::Ref<SG::Node> root = scene->getRoot();
    ASSERT_EQ(root->getChildren().size(), 7u);

    EXPECT_EQ(root->getSceneChild(0)->getSceneChild(0)->getName(), "child");
    auto* camera = dynamic_cast<SG::PerspectiveCamera*>(root->getSceneChild(1));
    ASSERT_NE(camera, nullptr);
    // The camera's fields were laid out as 1, 100, 60: the second is the far distance and the
    // third the field of view.
    EXPECT_EQ(camera->getFieldOfView(), 60);
    EXPECT_EQ(camera->getFar(), 100);
    EXPECT_TRUE(camera->getTransformController());
    EXPECT_NE(dynamic_cast<SG::DirectionalLight*>(root->getSceneChild(2)), nullptr);
    auto* spot = dynamic_cast<SG::SpotLight*>(root->getSceneChild(3));
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->getCutoff(), 30);
    auto* bulb = dynamic_cast<SG::PointLight*>(root->getSceneChild(4));
    ASSERT_NE(bulb, nullptr);
    EXPECT_EQ(bulb->getDiffuse().y, 0.5f);
    EXPECT_NE(dynamic_cast<SG::ProjectiveLight*>(root->getSceneChild(5)), nullptr);
    auto* toggle = dynamic_cast<SG::Switch*>(root->getSceneChild(6));
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->getActiveChild()); // never streamed
    EXPECT_EQ(toggle->getSceneChild(0)->getName(), "hidden");

    ASSERT_EQ(scene->getCameraKeys().size(), 2u);
    // The key holds the very node found in the tree, not a second camera of the same name.
    EXPECT_EQ(scene->getCameraKeys()[1].camera.get(), camera);
    EXPECT_EQ(scene->getCameraKeys()[1].time, 7.5f);
    EXPECT_EQ(root->getSceneChild(2)->getPosition().z, 3); // node parts read in place
}

// Two scenes with equal trees also show that the writer keeps their order, since just the names
// "main" and "second" tell them apart.
TEST_F(SceneResourceTest, WritesTheBytesItRead)
{
    const std::string bytes = resource({sceneObject("main"), sceneObject("second")});
    const Core::Ref<SG::SceneResource> res = read(bytes);
    EXPECT_EQ(SGFixtures::frameOf(res), bytes);
}

TEST_F(SceneResourceTest, TheNameAlwaysReadsAsScenesSg)
{
    EXPECT_EQ(read(resource({}, "other.bin"))->getName(), "scenes.sg");
}

TEST_F(SceneResourceTest, ACountOfZeroEmptiesTheLibrary)
{
    read(resource({sceneObject("main")}));
    // The second read replaces what the first one put in the library instead of adding to it.
    read(resource({}));
    EXPECT_TRUE(library().getScenes().empty());
    EXPECT_FALSE(library().find("main"));
}

// Duplicate names are both kept, in stream order, and the lookup is case-sensitive.
TEST_F(SceneResourceTest, FindGivesTheFirstOfTwoScenesOfOneName)
{
    read(resource({sceneObject("twin"), sceneObject("twin")}));
    ASSERT_EQ(library().getScenes().size(), 2u);
    EXPECT_EQ(library().find("twin"), library().getScenes()[0]);
    EXPECT_FALSE(library().find("Twin"));
}

struct HeaderCase {
    const char* name;
    const char* magic;
    uint8_t version, flags;
    const char* error;
    // googletest finds this by argument-dependent lookup and prints the case's name instead of its
    // raw bytes.
    friend void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }
};

class SceneResourceHeaderTest : public SceneResourceTest, public testing::WithParamInterface<HeaderCase> {};

// A valid scene follows each bad header, so the empty library shows that the header is rejected
// before scenes are stored.
TEST_P(SceneResourceHeaderTest, FailsWithTheFirstFaultsMessage)
{
    const HeaderCase& c = GetParam();
    EXPECT_EQ(messageOf(resource({sceneObject("main")}, "scenes.sg", c.magic, c.version, c.flags)), c.error);
    EXPECT_TRUE(library().getScenes().empty());
}

// Cases with several faults pin the order of the checks: "XCEN" with version 17 and flags 1 must
// report the magic, and "SCEN" with the same two must report the version, 17 being 0x11.
const HeaderCase kHeaderCases[] = {
    {"FirstMagicByte", "XCEN", 17, 1, "unable to read scene resource (its data does not start with \"SCEN\")"},
    {"LastMagicByte", "SCEX", 16, 0, "unable to read scene resource (its data does not start with \"SCEN\")"},
    {"LowerCaseMagic", "scen", 16, 0, "unable to read scene resource (its data does not start with \"SCEN\")"},
    {"VersionBeforeFlags", "SCEN", 17, 1,
     "unsupported scene resource version (version 0x11; this player reads version 0x10)"},
    {"VersionZero", "SCEN", 0, 0, "unsupported scene resource version (version 0x00; this player reads version 0x10)"},
    {"Flags", "SCEN", 16, 1, "unsupported scene resource flags (flags 0x01; this player reads none set)"},
};

INSTANTIATE_TEST_SUITE_P(Headers, SceneResourceHeaderTest, testing::ValuesIn(kHeaderCases), caseName<HeaderCase>);

TEST_F(SceneResourceTest, EveryCutIsAnError)
{
    // The bytes end with the last camera key's time, so even the longest cut, one byte short,
    // leaves that float incomplete and must throw.
    const std::string bytes = resource({sceneObject("main")});
    for (size_t keep = 0; keep < bytes.size(); ++keep)
        EXPECT_THROW(read(bytes.substr(0, keep)), std::runtime_error) << "kept " << keep << " bytes";
}

TEST_F(SceneResourceTest, BadCountsAndClassesAreErrors)
{
    std::string huge = resource({});
    // Turns the trailing scene count from 0 into 0xffffffff with no scene data behind it; the
    // reader must answer with an error that mentions the count.
    huge.replace(huge.size() - 4, 4, std::string(4, '\xff'));
    EXPECT_NE(messageOf(huge).find("count"), std::string::npos) << messageOf(huge);

    std::string notAScene = resource({sceneObject("main")});
    // The explicit length of 10 (5 + 1 + 4) keeps the embedded zero in the search; without it the
    // match would be the "Scene" of "SceneResource" at the start. "Group" is also five letters, so
    // nothing after it shifts, and it is a class the reader knows but not a scene.
    notAScene.replace(notAScene.find("Scene\0main", 0, 10), 5, "Group");
    EXPECT_NE(messageOf(notAScene).find("unable to read"), std::string::npos) << messageOf(notAScene);
}

} // namespace

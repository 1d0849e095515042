// Scene rendering in the shared window: the camera of the time, what is collected, lit and
// drawn (and in which order and matrix), and the pixels that come out.
#include "SG/support/SceneGLTest.h"

#include "SG/camera/OrthographicCamera.h"
#include "SG/camera/PerspectiveCamera.h"
#include "SG/core/Group.h"
#include "SG/core/Switch.h"
#include "SG/light/DirectionalLight.h"
#include "SG/light/PointLight.h"
#include "SG/scene/CameraCollector.h"
#include "SG/scene/Scene.h"

#include <GL/glew.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using RendTest::Pixel;

// A flat quad of half-size 1 in its XY plane, unlit, in one colour. It records its draws:
// its name, the GL matrices and the lights the renderer holds at that moment.
class QuadProbe : public SG::Node {
public:
    QuadProbe() { setDrawable(true); }

    // The count and the log grow with each draw, while matrices and lights hold the latest draw
    // only. They are read before the square is drawn, so they show what the renderer had set up
    // for this node.
    void draw(Rend::Renderer* renderer) override
    {
        drawLog().push_back(getName());
        ++draws;
        modelView = SceneMath::glMatrix(GL_MODELVIEW_MATRIX);
        projection = SceneMath::glMatrix(GL_PROJECTION_MATRIX);
        lightsSeen.clear();
        // Walks all slots and skips empty ones, so the names come out in slot order.
        for (int i = 0; i < renderer->getLightUnitCount(); ++i)
            if (SG::Light* light = renderer->getLightInSlot(i))
                lightsSeen.push_back(light->getName());
        drawUnlitSquare(colour, 1);
    }

    // One log for all probes, as the order between nodes is what the tests compare. It lives as
    // long as the process, so SetUp has to clear it before each test.
    static std::vector<std::string>& drawLog()
    {
        static std::vector<std::string> log;
        return log;
    }

    Math::Vector4 colour{1, 1, 1, 1};
    int draws = 0;
    SceneMath::Mat modelView, projection;
    std::vector<std::string> lightsSeen;
};

Core::Ref<QuadProbe> quad(const std::string& name, Math::Vector4 colour, Math::Vector3 position = {})
{
    auto node = named<QuadProbe>(name, position);
    node->colour = colour;
    return node;
}

// A camera 5 units in front of the point, looking at it down −Z.
Core::Ref<SG::PerspectiveCamera> cameraAt(const std::string& name, Math::Vector3 target)
{
    return named<SG::PerspectiveCamera>(name, {target.x, target.y, target.z + 5});
}

// Compares red, green and blue and ignores alpha. The tolerance applies to each channel by itself,
// which leaves room for rounding in the framebuffer.
bool near(const Pixel& p, int r, int g, int b, int tolerance = 3)
{
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}

std::string show(const Pixel& p)
{
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ")";
}

class SceneRenderTest : public SceneGLTest {
protected:
    void SetUp() override
    {
        SceneGLTest::SetUp();
        QuadProbe::drawLog().clear();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Without the depth test, whatever is drawn last covers the rest, so the pixels reveal the
        // drawing order.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        scene = new SG::Scene;
        root = named<SG::Group>("root");
        scene->setRoot(root);
    }

    // One frame as the scene effect draws it, without its GL set-up.
    void frame(float t)
    {
        // The update comes first because it brings the world positions up to date, among them the
        // camera's, which the collector needs next.
        scene->update(t);
        const Core::Ref<SG::Node> camera = scene->getCameraAt(t);
        // The collector sorts by distance from this point. With no camera at this time it measures
        // from the origin, even though rendering may still fall back to the first key's camera.
        SG::CameraCollector collector(camera ? camera->getWorldPosition() : Math::Vector3());
        scene->render(&collector, &renderer(), false);
    }

    Core::Ref<SG::Scene> scene;
    Core::Ref<SG::Group> root;
};

// The quads and their cameras stand 100 units apart, so each camera sees one quad alone and the
// middle pixel tells which camera was used.
TEST_F(SceneRenderTest, EachFrameLooksThroughTheCameraOfItsTime)
{
    root->addChild(quad("red", {1, 0, 0, 1}));
    root->addChild(quad("green", {0, 1, 0, 1}, {100, 0, 0}));
    auto onRed = cameraAt("on red", {0, 0, 0});
    auto onGreen = cameraAt("on green", {100, 0, 0});
    root->addChild(onRed);
    root->addChild(onGreen);
    scene->addCameraKey(0, onRed);
    scene->addCameraKey(5, onGreen);

    frame(2);
    EXPECT_TRUE(near(readPixel(320, 240), 255, 0, 0)) << show(readPixel(320, 240));
    // The red of the first frame has to go, or it would remain wherever the second frame draws
    // nothing.
    glClear(GL_COLOR_BUFFER_BIT);
    frame(7);
    EXPECT_TRUE(near(readPixel(320, 240), 0, 255, 0)) << show(readPixel(320, 240));
    // The camera is reset afterwards: both matrices the identity.
    SceneMath::expectMatrixNear(SceneMath::Mat::identity(), SceneMath::glMatrix(GL_PROJECTION_MATRIX), 0, "projection");
    EXPECT_EQ(renderer().getCamera(), nullptr);
}

// Time -1 lies before both keys, so getCameraAt gives none; rendering then takes the first key's
// camera and leaves it active in the scene.
TEST_F(SceneRenderTest, BeforeTheFirstKeyTheFirstCameraIsUsedAndKept)
{
    auto drawn = quad("quad", {1, 1, 1, 1});
    root->addChild(drawn);
    auto p = cameraAt("P", {0, 0, 0});
    auto q = cameraAt("Q", {0, 0, 0});
    // P and Q stand in the same place and differ only in their field of view, so the projection
    // recorded by the quad tells them apart.
    p->setFieldOfView(30);
    root->addChild(p);
    root->addChild(q);
    scene->addCameraKey(0, p);
    scene->addCameraKey(10, q);

    frame(-1);
    EXPECT_EQ(scene->getActiveCamera().get(), p.get());
    ASSERT_EQ(drawn->draws, 1);
    SceneMath::expectMatrixNear(SceneMath::perspective(30, 640.0 / 480, 1, 256), drawn->projection, 1e-5, "P's");
}

TEST_F(SceneRenderTest, AKeyOnANodeThatIsNoCameraDrawsThroughTheIdentity)
{
    auto drawn = quad("quad", {1, 1, 1, 1}, {0.5f, 0, 0});
    root->addChild(drawn);
    // Keys from a stream may name any node; addCameraKey takes cameras only.
    Core::ClassRegistry::instance().registerClass<QuadProbe>("QuadProbe");
    // The scene has no keys, so its bytes end in a four-byte count of zero. It is replaced by a
    // count of 1, the name "quad" with its terminator and four zero bytes for time 0: 4 + 5 + 4 =
    // 13.
    std::string bytes = SGFixtures::frameOf(scene);
    bytes.replace(bytes.size() - 4, 4, std::string("\1\0\0\0quad\0\0\0\0\0", 13));
    scene = SGFixtures::readFrame<SG::Scene>(bytes);
    // Reading builds new nodes, so the quad made above is no longer the one that gets drawn and
    // must be looked up again by name.
    drawn = Core::refCast<QuadProbe>(scene->getRoot()->findNode("quad"));
    ASSERT_TRUE(drawn);
    ASSERT_EQ(scene->getCameraKeys().size(), 1u);

    frame(0);
    ASSERT_EQ(drawn->draws, 1);
    // With no camera to set a view, the projection is exactly the identity and the model-view
    // matrix is just the node's world matrix, a shift by 0.5 in x.
    SceneMath::expectMatrixNear(SceneMath::Mat::identity(), drawn->projection, 0, "projection");
    SceneMath::expectMatrixNear(SceneMath::Mat::translation(0.5, 0, 0), drawn->modelView, 1e-6, "model-view");
}

TEST_F(SceneRenderTest, AddCameraKeyTakesCamerasOnlyAndReplacesAnExactTime)
{
    auto p = cameraAt("P", {});
    auto q = named<SG::OrthographicCamera>("Q");
    // A node that is no camera is ignored without an error.
    scene->addCameraKey(1, quad("not a camera", {}));
    EXPECT_TRUE(scene->getCameraKeys().empty());
    scene->addCameraKey(5, p);
    scene->addCameraKey(1, p);
    // The second key at time 5 takes the place of the first, so two keys remain: P at 1 and Q at
    // 5, in time order although 5 was added first.
    scene->addCameraKey(5, q);
    ASSERT_EQ(scene->getCameraKeys().size(), 2u);
    EXPECT_EQ(scene->getCameraKeys()[0].time, 1);
    EXPECT_EQ(scene->getCameraKeys()[1].camera.get(), q.get());
    // The argument is a time and not an index: index 1 holds Q's key, and that is the one that
    // stays. As the single key left, it answers even at -100.
    scene->removeCameraKey(1);
    ASSERT_EQ(scene->getCameraKeys().size(), 1u);
    EXPECT_EQ(scene->getCameraAt(-100).get(), q.get());
}

// The eye stands at z = 5 and looks towards -Z. The quad at z = 20 is behind it, and the one at x
// = 50 lies far to the side at a distance of only 5.
TEST_F(SceneRenderTest, AQuadOutsideTheFrustumIsNotDrawn)
{
    auto inside = quad("inside", {1, 1, 1, 1});
    auto behind = quad("behind", {1, 1, 1, 1}, {0, 0, 20});
    auto aside = quad("aside", {1, 1, 1, 1}, {50, 0, 0});
    root->addChild(inside);
    root->addChild(behind);
    root->addChild(aside);
    auto camera = cameraAt("camera", {});
    root->addChild(camera);
    scene->addCameraKey(0, camera);
    frame(0);
    EXPECT_EQ(inside->draws, 1);
    EXPECT_EQ(behind->draws, 0);
    EXPECT_EQ(aside->draws, 0);
}

TEST_F(SceneRenderTest, ABlendedQuadIsDrawnLastWhateverItsDepth)
{
    // The blended quad stands farther from the eye, so far-to-near alone would draw it first
    // and the opaque red would cover it. Its material blending is what the node's
    // transparent flag stands for.
    class BlendedQuad : public QuadProbe {
    public:
        // Blending is on for this draw alone, so the opaque quad is unaffected whichever of the
        // two comes first. The base class still does the logging and the drawing.
        void draw(Rend::Renderer* renderer) override
        {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            QuadProbe::draw(renderer);
            glDisable(GL_BLEND);
        }
    };
    Core::Ref<BlendedQuad> glass(new BlendedQuad);
    glass->setName("glass");
    glass->colour = {0, 0, 1, 0.25f};
    glass->setTransparent();
    glass->setPosition({0, 0, -2});
    root->addChild(glass);
    root->addChild(quad("opaque", {1, 0, 0, 1}));
    auto camera = cameraAt("camera", {});
    root->addChild(camera);
    scene->addCameraKey(0, camera);

    frame(0);
    // The eye is 5 units from the opaque quad and 7 from the glass. Drawn last, the glass leaves
    // 0.75 * 255 = 191 red and 0.25 * 255 = 64 blue; in the other order the pixel would be pure
    // red.
    EXPECT_EQ(QuadProbe::drawLog(), (std::vector<std::string>{"opaque", "glass"}));
    // 0.25 · blue + 0.75 · red.
    EXPECT_TRUE(near(readPixel(320, 240), 191, 0, 64, 2)) << show(readPixel(320, 240));
}

// Category decides first: plain opaque nodes, then shadow casters, then transparent ones. Distance
// orders the nodes within a category only, so the caster is drawn after "near" although it stands
// farther away.
TEST_F(SceneRenderTest, DrawsInCategoryThenFarToNearOrderKeepingCollectionOrderAmongEquals)
{
    auto camera = cameraAt("camera", {});
    root->addChild(camera);
    scene->addCameraKey(0, camera);
    struct Placed {
        const char* name;
        float z;
        bool casts, transparent;
    };
    // Seen from z = 5 the distances are near 3, caster 10, glass 4, far 10, twin 10 and far glass
    // 13. "far" and "twin" tie and keep the order in which they were added.
    const Placed placed[] = {{"near", 2, false, false},  {"caster", -5, true, false}, {"glass", 1, false, true},
                             {"far", -5, false, false},  {"twin", -5, false, false},  {"far glass", -8, false, true}};
    for (const Placed& p : placed) {
        auto node = quad(p.name, {1, 1, 1, 1}, {0, 0, p.z});
        node->setCastsShadows(p.casts);
        if (p.transparent)
            node->setTransparent();
        root->addChild(node);
    }
    frame(0);
    EXPECT_EQ(QuadProbe::drawLog(),
              (std::vector<std::string>{"far", "twin", "near", "caster", "far glass", "glass"}));
}

// Collection follows the tree and not the order of creation: "first" is made after the lamps but
// added to the root before their group, so it takes the first unit.
TEST_F(SceneRenderTest, LightsTakeUnitsInCollectionOrderAndAreAllOffAfterwards)
{
    auto camera = cameraAt("camera", {});
    root->addChild(camera);
    scene->addCameraKey(0, camera);
    auto lamps = named<SG::Group>("lamps");
    lamps->addChild(named<SG::PointLight>("second", {0, 0, -3}));
    lamps->addChild(named<SG::DirectionalLight>("third"));
    root->addChild(named<SG::PointLight>("first", {1, 0, 0}));
    root->addChild(lamps);
    auto drawn = quad("quad", {1, 1, 1, 1});
    root->addChild(drawn);

    frame(0);
    EXPECT_EQ(drawn->lightsSeen, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    // Checks each unit and not only the three in use, and then the renderer's own record of its
    // slots, since the two could disagree.
    for (int unit = 0; unit < renderer().getLightUnitCount(); ++unit)
        EXPECT_FALSE(glIsEnabled(GL_LIGHT0 + unit)) << unit;
    EXPECT_EQ(renderer().getLightSlotMask(), 0u);
}

// The witness stands outside the switch and is drawn in both frames, so its recorded lights show
// whether the lamp below the switch reaches the rest of the scene.
TEST_F(SceneRenderTest, ASwitchHidesItsSubtreeFromDrawingAndLightingUntilAChildIsActive)
{
    auto camera = cameraAt("camera", {});
    root->addChild(camera);
    scene->addCameraKey(0, camera);
    auto toggle = named<SG::Switch>("switch", {0.5f, 0, 0});
    auto shown = named<SG::Group>("shown", {0, 0.25f, 0});
    auto inShown = quad("in shown", {1, 1, 1, 1}, {0, 0, -1});
    shown->addChild(inShown);
    shown->addChild(named<SG::PointLight>("shown lamp"));
    auto hiddenQuad = quad("hidden", {1, 1, 1, 1});
    toggle->addChild(shown);
    toggle->addChild(hiddenQuad);
    root->addChild(toggle);
    auto witness = quad("witness", {1, 1, 1, 1}, {0, 0, -2});
    root->addChild(witness);

    frame(0);
    EXPECT_EQ(QuadProbe::drawLog(), (std::vector<std::string>{"witness"}));
    EXPECT_TRUE(witness->lightsSeen.empty());
    EXPECT_FLOAT_EQ(inShown->getWorldPosition().y, 0.25f); // updated all the same

    toggle->setActiveChild(shown);
    // The log still holds the first frame's entry. The draw counts are not reset, so the zero
    // expected of the hidden quad at the end covers both frames.
    QuadProbe::drawLog().clear();
    frame(0);
    // The witness is 7 units from the eye and the quad 6, so the witness comes first. The quad's
    // world position adds up along its parents: 0.5 in x from the switch, 0.25 in y from the group
    // and -1 in z of its own.
    EXPECT_EQ(QuadProbe::drawLog(), (std::vector<std::string>{"witness", "in shown"}));
    EXPECT_EQ(witness->lightsSeen, (std::vector<std::string>{"shown lamp"}));
    // Drawn in its own world matrix, under the camera's view.
    SceneMath::expectMatrixNear(SceneMath::view({0, 0, 5}, {}) * SceneMath::Mat::translation(0.5, 0.25, -1),
                                inShown->modelView, 1e-5, "in shown");
    EXPECT_EQ(hiddenQuad->draws, 0);
}

} // namespace

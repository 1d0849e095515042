// Light and drawable controllers seen from OpenGL: colours that reach the light unit the
// frame they are evaluated, nodes and lights that blink out of the scene, and the flare
// an animated attenuation sizes.
#include "SG/support/SceneGLTest.h"

#include "Core/variables/IntegerVariable.h"
#include "Core/variables/VectorVariable.h"
#include "Rend/programs/Shader.h"
#include "SG/camera/PerspectiveCamera.h"
#include "SG/core/DrawableController.h"
#include "SG/core/Group.h"
#include "SG/light/LightController.h"
#include "SG/light/PointLight.h"
#include "SG/light/PointLightController.h"
#include "SG/light/SpotLight.h"
#include "SG/scene/CameraCollector.h"
#include "SG/scene/ScenePPL.h"

#include <GL/glew.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

// Records, per draw, GL_LIGHT0's diffuse colour and whether lighting is on.
class LightProbe : public SG::Node {
public:
    LightProbe() { setDrawable(true); }
    // Reading the state back inside the draw catches what a mesh drawn at that point would be lit
    // with. Each call adds one entry to both vectors, so their sizes count the draws since they
    // were last cleared.
    void draw(Rend::Renderer*) override
    {
        std::array<float, 4> diffuse{};
        glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse.data());
        diffuses.push_back(diffuse);
        // OpenGL applies a light only when its own unit and GL_LIGHTING are both on, so either one
        // being off counts as unlit.
        lit.push_back(glIsEnabled(GL_LIGHT0) && glIsEnabled(GL_LIGHTING));
    }
    std::vector<std::array<float, 4>> diffuses;
    std::vector<bool> lit;
};

// Fetches a controller's variable by key and casts it to the type the caller names. The key must
// exist, since the result is dereferenced unchecked; a variable of another type throws
// std::bad_cast and fails the test.
template <class V>
V& variable(SG::Controller& controller, const char* key)
{
    return dynamic_cast<V&>(*controller.findVariable(key));
}

struct SceneKind {
    const char* name;
    // A factory rather than a scene, so that each test builds a fresh one once its fixture is
    // being set up.
    std::function<Core::Ref<SG::Scene>()> make;
    // GoogleTest finds this by argument lookup and prints the kind's name in failures, not the raw
    // bytes of the struct.
    friend void PrintTo(const SceneKind& c, std::ostream* os) { *os << c.name; }
};

const SceneKind kSceneKinds[] = {
    {"Scene", [] { return Core::Ref<SG::Scene>(new SG::Scene); }},
    {"ScenePPL", [] { return Core::Ref<SG::Scene>(new SG::ScenePPL); }},
};

class ControlledScene : public SceneGLTest, public testing::WithParamInterface<SceneKind> {
protected:
    // The scene starts with a camera and a probe but no light. Each test adds its own light
    // between the two in depth, at z = -2 against the probe's -5.
    void SetUp() override
    {
        SceneGLTest::SetUp();
        renderer().applyDefaultStates();
        scene = GetParam().make();
        root = named<SG::Group>("root");
        scene->setRoot(root);
        auto eye = named<SG::PerspectiveCamera>("eye");
        root->addChild(eye);
        scene->addCameraKey(0, eye);
        probe = named<LightProbe>("probe", {0, 0, -5});
        root->addChild(probe);
    }

    // Update comes first because it evaluates the controllers at t; rendering then has to show
    // those values in the same frame, not those of the frame before.
    void frame(float t)
    {
        scene->update(t);
        SG::CameraCollector collector(Math::Vector3{});
        scene->render(&collector, &renderer(), false);
    }

    Core::Ref<SG::Scene> scene;
    Core::Ref<SG::Group> root;
    Core::Ref<LightProbe> probe;
};

TEST_P(ControlledScene, AnAnimatedDiffuseReachesTheLightUnitTheSameFrame)
{
    auto spot = named<SG::SpotLight>("spot", {0, 0, -2});
    Core::Ref<SG::Controller> colours(new SG::LightController);
    // The two ends differ in every component, and two rise while two fall, so swapped or stale
    // components show up.
    variable<Core::Vector4Variable>(*colours, "Diffuse").setEnvelope(SGFixtures::ramp(Math::Vector4{0, 0.2f, 1, 1}, Math::Vector4{1, 0.6f, 0, 0.5f}));
    spot->addController(colours);
    root->addChild(spot);

    for (float t : {0.0f, 0.25f, 0.75f}) {
        frame(t);
        ASSERT_FALSE(probe->diffuses.empty());
        // Entries pile up over the loop's frames, so the last one is the draw made at this t.
        const std::array<float, 4>& seen = probe->diffuses.back();
        // Each component is start + (end - start) * t. At t = 0.75 that gives 0.75, 0.5, 0.25 and
        // 0.625.
        const float expected[4] = {t, 0.2f + 0.4f * t, 1 - t, 1 - 0.5f * t};
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(expected[c], seen[c], 1e-6) << "t = " << t << " component " << c;
    }
}

TEST_P(ControlledScene, ABlinkingNodeIsNeitherDrawnNorLitWhileHidden)
{
    // Hidden on [2, 3): the probe (not drawn) and, on a second probe, the light (not lit).
    const auto blink = [] {
        Core::Ref<Math::Envelope> curve(new Math::Envelope);
        // The key's value comes first and its time second: 1 from time 0, 0 from time 2, and 1
        // again from time 3. Stepped keys hold their value until the next one, so nothing is
        // blended in between.
        curve->insertKey(Math::Envelope::makeSteppedKey(1, 0));
        curve->insertKey(Math::Envelope::makeSteppedKey(0, 2));
        curve->insertKey(Math::Envelope::makeSteppedKey(1, 3));
        Core::Ref<SG::Controller> controller(new SG::DrawableController);
        variable<Core::IntegerVariable>(*controller, "Drawable").setEnvelope(curve);
        return controller;
    };
    auto lamp = named<SG::PointLight>("lamp", {0, 0, -2});
    // Every call of blink builds its own curve and controller, so the lamp and the probe blink in
    // step without sharing an object.
    lamp->addController(blink());
    root->addChild(lamp);
    probe->addController(blink());
    // The witness has no controller and stays drawable, so whatever changes in its record comes
    // from the lamp alone.
    auto witness = named<LightProbe>("witness", {0, 0, -6});
    root->addChild(witness);

    // The times sit on both sides of each step and exactly on it: a key already holds at its own
    // time, so 2 is hidden and 3 is shown.
    const struct {
        float t;
        bool shown;
    } kTimes[] = {{1.99f, true}, {2, false}, {2.99f, false}, {3, true}};
    for (const auto& step : kTimes) {
        SCOPED_TRACE(step.t);
        // Cleared before every frame, so that the checks below see this frame's draws only.
        probe->diffuses.clear();
        witness->lit.clear();
        frame(step.t);
        EXPECT_EQ(step.shown, !probe->diffuses.empty());
        // The per-pixel scene draws only inside a light's pass: no light, no draw.
        const bool perLight = dynamic_cast<SG::ScenePPL*>(scene.get()) != nullptr;
        // With one lamp there is one pass, so the number of draws is the answer here. The plain
        // scene draws the witness once either way, and the recorded flag has to tell the two
        // states apart.
        if (perLight)
            EXPECT_EQ(step.shown ? 1u : 0u, witness->lit.size());
        else
            EXPECT_EQ(std::vector<bool>{step.shown}, witness->lit);
    }
}

INSTANTIATE_TEST_SUITE_P(SG, ControlledScene, testing::ValuesIn(kSceneKinds),
                         [](const testing::TestParamInfo<SceneKind>& k) { return std::string(k.param.name); });

class AttenuationController : public SceneGLTest {
protected:
    void SetUp() override
    {
        SceneGLTest::SetUp();
        renderer().resetStatistics();
        camera = named<SG::PerspectiveCamera>("camera");
        // Turned on two axes so that the view's right and up differ from the world's x and y; a
        // flare built on the world axes would miss its corners.
        camera->setRotation({0.3f, 0.2f, 0});
        camera->updateTree(0);
        renderer().setCamera(camera.get());
        light = named<SG::PointLight>("light", {0, 0, -3});
        // A point light without a shader draws no flare, whatever its attenuation.
        light->setShader(Core::Ref<Rend::Shader>(new Rend::Shader("flare")));
        pulse = new SG::PointLightController;
        light->addController(pulse);
    }

    // Sets the controller's variable, never the light itself, so a value can reach the light only
    // through the controller when updateTree runs. The light's world matrix is pushed around the
    // draw because the flare's corners are relative to the light.
    void animateTo(const Math::Vector3& attenuation)
    {
        variable<Core::Vector3Variable>(*pulse, "Attenuation").setValue(attenuation);
        light->updateTree(0);
        renderer().pushMatrix(light->getWorldMatrix());
        light->draw(&renderer());
        renderer().popMatrix();
    }

    Core::Ref<SG::PerspectiveCamera> camera;
    Core::Ref<SG::PointLight> light;
    Core::Ref<SG::Controller> pulse;
};

TEST_F(AttenuationController, SizesTheFlareAndKeepsTheBounds)
{
    animateTo({1, 0.5f, 0});
    // The animated attenuation sizes the flare but must leave the bounding sphere at its full
    // reach.
    EXPECT_EQ(SG::kLightReach, light->getBoundingSphere().getRadius());
    ASSERT_EQ(1, renderer().getStatistics().flares);
    ASSERT_EQ(4u, renderer().getVertexCount());
    const Math::Vector3 r = renderer().getViewRight();
    const Math::Vector3 u = renderer().getViewUp();
    // Signs of right and up for each corner in buffer order, starting at right + up. The half-size
    // is 1 / 0.5 = 2, so corner 0 lies at 2 * (right + up) and corner 2 at the opposite point.
    const float sr[4] = {1, -1, -1, 1}, su[4] = {1, 1, -1, -1};
    for (int i = 0; i < 4; ++i) {
        const Rend::ColoredVertex& v = renderer().getVertexBuffer()[i];
        EXPECT_NEAR(2 * (sr[i] * r.x + su[i] * u.x), v.x, 1e-5) << i;
        EXPECT_NEAR(2 * (sr[i] * r.y + su[i] * u.y), v.y, 1e-5) << i;
        EXPECT_NEAR(2 * (sr[i] * r.z + su[i] * u.z), v.z, 1e-5) << i;
    }
}

TEST_F(AttenuationController, AllZeroDrawsNoFlareAndGLTakesAConstantOfZero)
{
    animateTo({0, 0, 0});
    EXPECT_EQ(0, renderer().getStatistics().flares);
    renderer().addLight(light.get());
    // Starts at a value the test does not expect, so a query that writes nothing cannot pass for a
    // zero.
    GLfloat constant = -1;
    glGetLightfv(GL_LIGHT0, GL_CONSTANT_ATTENUATION, &constant);
    EXPECT_EQ(0.0f, constant);
    renderer().removeAllLights();
    glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 1); // GL's default, for the tests that follow
    EXPECT_EQ(GLenum(GL_NO_ERROR), glError());
}

} // namespace

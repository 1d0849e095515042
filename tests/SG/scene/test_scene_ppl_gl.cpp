// The per-pixel-lit scene in the shared window: one pass per collected light with the
// program of its kind, the state the passes leave, its cameras and fallbacks, and its
// pixels beside the fixed-function scene's.
#include "SG/support/PPLPrograms.h"
#include "SG/support/SceneGLTest.h"

#include "Core/variables/StringVariable.h"
#include "EFX/EFXRegistration.h"
#include "EFX/scene/SceneEffect.h"
#include "Rend/states/BlendState.h"
#include "Rend/programs/Shader.h"
#include "Rend/states/ZBufferState.h"
#include "SG/camera/PerspectiveCamera.h"
#include "SG/core/Group.h"
#include "SG/light/DirectionalLight.h"
#include "SG/light/PointLight.h"
#include "SG/light/ProjectiveLight.h"
#include "SG/light/SpotLight.h"
#include "SG/scene/CameraCollector.h"
#include "SG/scene/SceneLibrary.h"
#include "SG/scene/ScenePPL.h"

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <functional>
#include <type_traits>
#include <memory>
#include <string>
#include <vector>

namespace {

using RendTest::Pixel;

// What a probe sees of the renderer and GL each time it is drawn.
struct PassSeen {
    std::string program;             // the renderer's current program, "" for none
    std::array<float, 4> light0{};  // GL_LIGHT0's position (eye space)
    uint32_t units = 0;              // bit i: GL_LIGHT0 + i enabled
    bool lighting = false;
    bool blend = false, depthTest = false; // after its shader's begin
};

uint32_t enabledUnits()
{
    GLint count = 0;
    glGetIntegerv(GL_MAX_LIGHTS, &count);
    uint32_t bits = 0;
    for (int i = 0; i < std::min(count, 32); ++i)
        if (glIsEnabled(GL_LIGHT0 + i))
            bits |= 1u << i;
    return bits;
}

// A drawable node that records each draw, inside its shader's begin and end, and draws
// nothing.
class PassProbe : public SG::Node {
public:
    PassProbe() { setDrawable(true); }

    void draw(Rend::Renderer* renderer) override
    {
        if (shader)
            shader->begin(*renderer);
        PassSeen seen;
        const Core::Ref<Rend::Program> program = renderer->getCurrentProgram();
        seen.program = program ? program->getName() : "";
        glGetLightfv(GL_LIGHT0, GL_POSITION, seen.light0.data());
        seen.units = enabledUnits();
        seen.lighting = glIsEnabled(GL_LIGHTING);
        seen.blend = glIsEnabled(GL_BLEND);
        seen.depthTest = glIsEnabled(GL_DEPTH_TEST);
        passes.push_back(seen);
        if (paint)
            drawUnlitSquare(*paint, 10);
        if (shader)
            shader->end(*renderer);
    }

    Core::Ref<Rend::Shader> shader;
    const Math::Vector4* paint = nullptr; // a colour to fill the view with, unlit
    std::vector<PassSeen> passes;
};

class ScenePPLTest : public SceneGLTest {
protected:
    void SetUp() override
    {
        SceneGLTest::SetUp();
        renderer().applyDefaultStates();
        programs.reset(new SGFixtures::PPLPrograms(renderer(), false));
        scene = new SG::ScenePPL;
        root = named<SG::Group>("root");
        scene->setRoot(root);
        probe = named<PassProbe>("probe", {0, 0, -5});
        root->addChild(probe);
        eye = named<SG::PerspectiveCamera>("eye");
        root->addChild(eye);
        scene->addCameraKey(0, eye);
    }
    void TearDown() override
    {
        programs.reset();
        renderer().resetStateMask();
        SceneGLTest::TearDown();
    }

    void loadPrograms()
    {
        programs.reset();
        programs.reset(new SGFixtures::PPLPrograms(renderer()));
    }

    void frame(float t, bool keepCamera = false)
    {
        scene->update(t);
        SG::CameraCollector collector(Math::Vector3{});
        scene->render(&collector, &renderer(), keepCamera);
    }

    void expectStateRestored()
    {
        EXPECT_TRUE(renderer().isBlendStateWritable());
        EXPECT_TRUE(renderer().isZBufferStateWritable());
        EXPECT_TRUE(renderer().isProgramStateWritable());
        EXPECT_FALSE(renderer().getCurrentProgram());
        GLint bound = -1;
        glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
        EXPECT_EQ(0, bound);
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
        EXPECT_EQ(0u, enabledUnits());
        EXPECT_EQ(0u, renderer().getLightSlotMask());
        EXPECT_EQ(GLenum(GL_NO_ERROR), glError());
    }

    std::unique_ptr<SGFixtures::PPLPrograms> programs;
    Core::Ref<SG::ScenePPL> scene;
    Core::Ref<SG::Group> root;
    Core::Ref<PassProbe> probe;
    Core::Ref<SG::PerspectiveCamera> eye; // at the origin, looking down −Z
};

TEST_F(ScenePPLTest, DrawsOncePerLightWithTheProgramOfItsKindInUnitZero)
{
    loadPrograms();
    // Point lights are transparent: they sort after the directional light, far before near.
    root->addChild(named<SG::PointLight>("near", {0, 0, -2}));
    root->addChild(named<SG::PointLight>("far", {0, 0, -8}));
    root->addChild(named<SG::DirectionalLight>("sun"));
    frame(0);

    ASSERT_EQ(3u, probe->passes.size());
    const std::string names[] = {"ppl_dirlight.glsl", "ppl_pointlight.glsl", "ppl_pointlight.glsl"};
    const std::array<float, 4> positions[] = {{0, 0, 1, 0}, {0, 0, -8, 1}, {0, 0, -2, 1}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const PassSeen& pass = probe->passes[i];
        EXPECT_EQ(names[i], pass.program);
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(positions[i][c], pass.light0[c]);
        EXPECT_EQ(1u, pass.units);
        EXPECT_TRUE(pass.lighting);
    }
    expectStateRestored();
}

// A program that counts its binds and unbinds, standing in for a light's program.
class CountingProgram : public Rend::Program {
public:
    void bind() override { ++binds; }
    void unbind() override { ++unbinds; }
    void compile() override {}
    void release() override {}
    int binds = 0, unbinds = 0;
};

TEST_F(ScenePPLTest, EachPassBindsItsProgramAfreshAndTheLastIsUnbound)
{
    Core::Ref<CountingProgram> point(new CountingProgram);
    point->setName("ppl_pointlight.glsl");
    renderer().addProgram(point);
    for (const char* name : {"a", "b", "c"})
        root->addChild(named<SG::PointLight>(name, {0, 0, -3}));
    frame(0);
    renderer().removeProgram(point);

    EXPECT_EQ(3u, probe->passes.size());
    EXPECT_EQ(3, point->binds);
    EXPECT_EQ(3, point->unbinds);
    expectStateRestored();
}

TEST_F(ScenePPLTest, FallbacksWithoutAProgramOrWithoutALight)
{
    // No light: nothing is drawn at all.
    frame(0);
    EXPECT_TRUE(probe->passes.empty());
    expectStateRestored();

    // A program the list lacks: fixed-function lighting of unit 0. A projective light: no
    // program and its unit disabled, also after a pass that had a program.
    loadPrograms();
    renderer().removeProgram(renderer().findProgram("ppl_spotlight.glsl"));
    root->addChild(named<SG::DirectionalLight>("sun", {0, 0, -10})); // farthest: drawn first
    root->addChild(named<SG::SpotLight>("spot", {0, 0, -3}));
    root->addChild(named<SG::ProjectiveLight>("projector", {0, 0, -3}));
    frame(0);
    ASSERT_EQ(3u, probe->passes.size());
    EXPECT_EQ("ppl_dirlight.glsl", probe->passes[0].program);
    for (size_t i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ("", probe->passes[i].program);
        EXPECT_TRUE(probe->passes[i].lighting);
    }
    EXPECT_EQ(1u, probe->passes[1].units + probe->passes[2].units); // the spot's pass only
    expectStateRestored();
}

TEST_F(ScenePPLTest, HundredsOfLightsMakeAsManyPassesEveryFrame)
{
    for (int i = 0; i < 300; ++i)
        root->addChild(named<SG::PointLight>("light " + std::to_string(i), {0, 0, -1.0f - i * 0.01f}));
    frame(0);
    frame(0);
    EXPECT_EQ(600u, probe->passes.size());
    expectStateRestored();
}

// The probe's shader blends additively and turns the depth test off, the opposite of the
// renderer's defaults, which its end puts back.
Core::Ref<Rend::Shader> additiveWithoutDepthTest()
{
    Core::Ref<Rend::BlendState> blend(new Rend::BlendState);
    blend->setEnabled(true);
    blend->setSource(1); // GL_ONE
    blend->setDestination(1);
    Core::Ref<Rend::ZBufferState> depth(new Rend::ZBufferState);
    depth->setEnabled(false);
    Core::Ref<Rend::Shader> shader(new Rend::Shader("additive"));
    shader->addState(blend);
    shader->addState(depth);
    return shader;
}

TEST_F(ScenePPLTest, ShaderBlendAndDepthStateApplyInTheFirstPassOnly)
{
    probe->shader = additiveWithoutDepthTest();
    root->addChild(named<SG::DirectionalLight>("one"));
    root->addChild(named<SG::DirectionalLight>("two"));
    frame(0);

    ASSERT_EQ(2u, probe->passes.size());
    EXPECT_TRUE(probe->passes[0].blend);
    EXPECT_FALSE(probe->passes[0].depthTest);
    EXPECT_FALSE(probe->passes[1].blend); // the state the first pass's end left
    EXPECT_TRUE(probe->passes[1].depthTest);
    expectStateRestored();
}

struct BlendDepthCase {
    const char* name;
    int lights;
    float clearDepth;
    int red, green; // expected, of 255
    friend void PrintTo(const BlendDepthCase& c, std::ostream* os) { *os << c.name; }
};

// Background (0.5, 0, 0), the probe paints 0.25 grey. The first pass adds it (and draws
// through a depth buffer cleared to 0); a second pass paints over without blending (with
// depth cleared to 1) or is held back by the depth test (cleared to 0).
const BlendDepthCase kBlendDepth[] = {
    {"OneLightAdds", 1, 1, 191, 64},
    {"ASecondPassPaintsOver", 2, 1, 64, 64},
    {"OneLightIgnoresDepth", 1, 0, 191, 64},
    {"ASecondPassIsDepthTested", 2, 0, 191, 64},
};

class ScenePPLPixels : public ScenePPLTest, public testing::WithParamInterface<BlendDepthCase> {};

TEST_P(ScenePPLPixels, BlendAndDepthOfTheFirstPassOnly)
{
    const BlendDepthCase& c = GetParam();
    const Math::Vector4 grey{0.25f, 0.25f, 0.25f, 1};
    probe->shader = additiveWithoutDepthTest();
    probe->paint = &grey;
    for (int i = 0; i < c.lights; ++i)
        root->addChild(named<SG::DirectionalLight>("light " + std::to_string(i)));
    glClearColor(0.5f, 0, 0, 1);
    glClearDepth(c.clearDepth);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearDepth(1);
    frame(0);

    const Pixel p = readPixel(320, 240);
    EXPECT_NEAR(c.red, p[0], 2);
    EXPECT_NEAR(c.green, p[1], 2);
    expectStateRestored();
}

INSTANTIATE_TEST_SUITE_P(SG, ScenePPLPixels, testing::ValuesIn(kBlendDepth), caseName<BlendDepthCase>);

TEST_F(ScenePPLTest, KeepCameraNeitherSetsNorClearsTheCamera)
{
    auto own = named<SG::PerspectiveCamera>("own", {0, 0, 2});
    own->updateTree(0);
    root->addChild(named<SG::PointLight>("lamp", {0, 0, -5}));
    renderer().setCamera(own.get());

    frame(0, true);
    EXPECT_EQ(own.get(), renderer().getCamera());
    ASSERT_EQ(1u, probe->passes.size());
    EXPECT_FLOAT_EQ(-7, probe->passes[0].light0[2]); // seen through `own`
    frame(0, false);
    EXPECT_EQ(nullptr, renderer().getCamera());
    ASSERT_EQ(2u, probe->passes.size());
    EXPECT_FLOAT_EQ(-5, probe->passes[1].light0[2]); // through the scene's eye
}

TEST_F(ScenePPLTest, WithoutAnActiveCameraItLooksThroughTheCameraOfTimeZero)
{
    scene->removeCameraKey(0);
    auto previous = named<SG::PerspectiveCamera>("previous", {0, 0, 2});
    previous->updateTree(0);
    auto later = named<SG::PerspectiveCamera>("later", {0, 0, 1});
    root->addChild(later);
    root->addChild(named<SG::PointLight>("lamp", {0, 0, -5}));
    scene->addCameraKey(1, eye);
    scene->addCameraKey(2, later);

    // Every key after 0: the renderer's camera stays and is not cleared.
    renderer().setCamera(previous.get());
    frame(0);
    EXPECT_FALSE(scene->getActiveCamera());
    EXPECT_EQ(previous.get(), renderer().getCamera());
    ASSERT_EQ(1u, probe->passes.size());
    EXPECT_FLOAT_EQ(-7, probe->passes[0].light0[2]);

    // A single key counts at any time: its camera is used, not made active, and cleared.
    scene->removeCameraKey(1);
    SG::CameraCollector collector(Math::Vector3{});
    scene->render(&collector, &renderer(), false);
    EXPECT_FALSE(scene->getActiveCamera());
    EXPECT_EQ(nullptr, renderer().getCamera());
    ASSERT_EQ(2u, probe->passes.size());
    EXPECT_FLOAT_EQ(-6, probe->passes[1].light0[2]);
}

TEST_F(ScenePPLTest, TheSceneEffectPlaysItLikeAnyScene)
{
    loadPrograms();
    EFX::registerClasses();
    root->addChild(named<SG::DirectionalLight>("sun"));
    root->addChild(named<SG::PointLight>("lamp", {0, 0, -3}));
    scene->setName("per pixel");
    SG::SceneLibrary::instance().add(scene);
    Core::Ref<EFX::SceneEffect> effect(new EFX::SceneEffect);
    Core::refCast<Core::StringVariable>(effect->findVariable("Scene"))->setValue("per pixel");
    effect->init();
    ASSERT_EQ(scene.get(), effect->getScene().get());

    effect->render(&renderer(), 1);
    effect = nullptr;
    SG::SceneLibrary::destroyInstance();
    ASSERT_EQ(2u, probe->passes.size());
    EXPECT_EQ("ppl_dirlight.glsl", probe->passes[0].program);
    EXPECT_EQ("ppl_pointlight.glsl", probe->passes[1].program);
    expectStateRestored();
}

// ---- Pixels.

// A 2 × 2 quad facing +z in its node's z = 0 plane, in a vertex colour that is also its
// ambient and diffuse material, with a white texture on unit 0.
class WhiteQuad : public SG::Node {
public:
    WhiteQuad() { setDrawable(true); }
    ~WhiteQuad() override
    {
        if (texture_)
            glDeleteTextures(1, &texture_);
    }

    void draw(Rend::Renderer*) override
    {
        if (!texture_) {
            const unsigned char white[4] = {255, 255, 255, 255};
            glGenTextures(1, &texture_);
            glBindTexture(GL_TEXTURE_2D, texture_);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        }
        glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_COLOR_MATERIAL);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glColor4f(0.7f, 0.5f, 0.3f, 1);
        glNormal3f(0, 0, 1);
        glBegin(GL_QUADS);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            glTexCoord2f((c[0] + 1) / 2, (c[1] + 1) / 2);
            glVertex3f(c[0], c[1], 0);
        }
        glEnd();
        glBindTexture(GL_TEXTURE_2D, 0);
        glPopAttrib();
    }

private:
    GLuint texture_ = 0;
};

TEST_F(ScenePPLTest, AWhiteTexturedQuadLitByTheSunMatchesTheFixedFunctionScene)
{
    loadPrograms();
    root->removeChild(probe);
    root->addChild(named<WhiteQuad>("quad", {0, 0, -3}));
    auto sun = named<SG::DirectionalLight>("sun");
    sun->setRotation({0.4f, 0.3f, 0});
    sun->setAmbient({0.1f, 0.15f, 0.2f, 1});
    sun->setDiffuse({0.9f, 0.8f, 0.7f, 1});
    root->addChild(sun);

    const auto picture = [&](SG::Scene& drawn) {
        drawn.setRoot(root);
        drawn.addCameraKey(0, eye);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawn.update(0);
        SG::CameraCollector collector(Math::Vector3{});
        drawn.render(&collector, &renderer(), false);
        return std::array<Pixel, 3>{readPixel(320, 240), readPixel(300, 250), readPixel(10, 10)};
    };
    Core::Ref<SG::Scene> fixedFunction(new SG::Scene);
    const std::array<Pixel, 3> expected = picture(*fixedFunction);
    const std::array<Pixel, 3> actual = picture(*scene);
    EXPECT_GT(expected[0][0], 100); // lit, not black
    for (size_t i = 0; i < expected.size(); ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(expected[i][c], actual[i][c], 2) << "pixel " << i << " channel " << c;
    expectStateRestored();
}

struct ProgramCase {
    const char* name;
    std::function<Core::Ref<SG::Light>()> make;
    double lightFactor; // GL's ambient and diffuse sum at the quad's centre, on its colour
    friend void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }
};

template <class T>
std::function<Core::Ref<SG::Light>()> lightAt(float turn, float linear)
{
    return [=] {
        auto light = named<T>("light", {0, 0, -1});
        light->setRotation({turn, 0, 0});
        light->setAmbient({0, 0, 0, 1});
        light->setDiffuse({1, 1, 1, 1});
        if constexpr (!std::is_same_v<T, SG::DirectionalLight>)
            light->setAttenuation(1, linear, 0);
        if constexpr (std::is_same_v<T, SG::SpotLight>)
            light->setCutoff(45);
        return Core::Ref<SG::Light>(light);
    };
}

// The quad 2 units beyond the light, facing it: N · L = 1 at its centre. Scene ambient 0.2.
const ProgramCase kPrograms[] = {
    {"DirectionalFacing", lightAt<SG::DirectionalLight>(0, 0), 0.2 + 1},
    {"PointAttenuated", lightAt<SG::PointLight>(0, 0.5f), 0.2 + 1 / (1 + 0.5 * 2)},
    {"SpotFacing", lightAt<SG::SpotLight>(3.14159265f, 0.5f), 0.2 + 1 / (1 + 0.5 * 2)},
    {"SpotTurnedAway", lightAt<SG::SpotLight>(0, 0.5f), 0.2},
};

class ScenePPLPrograms : public ScenePPLTest, public testing::WithParamInterface<ProgramCase> {};

TEST_P(ScenePPLPrograms, LightTheQuadByGLsFormulaPerPixel)
{
    loadPrograms();
    root->removeChild(probe);
    root->addChild(named<WhiteQuad>("quad", {0, 0, -3}));
    root->addChild(GetParam().make());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GLfloat modelAmbient[4];
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, modelAmbient);
    ASSERT_FLOAT_EQ(0.2f, modelAmbient[0]);
    frame(0);

    const Pixel p = readPixel(320, 240);
    const double colour[3] = {0.7, 0.5, 0.3};
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(std::min(1.0, GetParam().lightFactor * colour[c]) * 255, p[c], 2) << "channel " << c;
    expectStateRestored();
}

INSTANTIATE_TEST_SUITE_P(SG, ScenePPLPrograms, testing::ValuesIn(kPrograms), caseName<ProgramCase>);

} // namespace

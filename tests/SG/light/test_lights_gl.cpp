// The renderer's light slots on OpenGL's light units, the parameters each kind loads,
// and the point light's flare.
#include "Rend/programs/Shader.h"
#include "SG/camera/PerspectiveCamera.h"
#include "SG/light/DirectionalLight.h"
#include "SG/light/PointLight.h"
#include "SG/light/ProjectiveLight.h"
#include "SG/light/SpotLight.h"
#include "SG/support/SceneGLTest.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <vector>

namespace {

using SceneMath::Mat;

class LightSlots : public SceneGLTest {};

// The number of units the renderer is expected to use: what the driver offers, but no more than
// 32. A driver with 8 gives 8, one with 128 gives 32. Starting from 0 makes a failed query stop
// the first test at its assertion.
int maxLights()
{
    GLint units = 0;
    glGetIntegerv(GL_MAX_LIGHTS, &units);
    return std::min(units, 32);
}

// Four floats are the most any light parameter returns. Scalars such as the cutoff fill only the
// first element and the spot direction three; the rest stay 0 from the initialiser. The light
// enums are consecutive, so adding the unit number selects it.
std::array<float, 4> lightValue(int unit, GLenum parameter)
{
    std::array<float, 4> v{};
    glGetLightfv(GL_LIGHT0 + unit, parameter, v.data());
    return v;
}

TEST_F(LightSlots, UnitsFillInOrderUpToTheDriversCountAndLightingFollowsTheMask)
{
    const int units = maxLights();
    ASSERT_GE(units, 8);
    // Holds one light more than there are units; the extra one is kept for the add that finds no
    // room.
    std::vector<Core::Ref<SG::DirectionalLight>> lights;
    for (int i = 0; i <= units; ++i)
        lights.emplace_back(new SG::DirectionalLight);

    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    // Each light must take the next slot and switch on its own unit, and GL_LIGHTING has to be on
    // from the first one.
    for (int i = 0; i < units; ++i) {
        renderer().addLight(lights[i].get());
        EXPECT_EQ(lights[i].get(), renderer().getLightInSlot(i));
        EXPECT_TRUE(glIsEnabled(GL_LIGHT0 + i)) << i;
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    }
    EXPECT_EQ(units, renderer().getLightUnitCount());
    renderer().addLight(lights[units].get()); // no unit left
    // The extra light is dropped: it must not push out any light that already holds a unit.
    for (int i = 0; i < units; ++i)
        EXPECT_NE(lights[units].get(), renderer().getLightInSlot(i));

    for (int i = 0; i < units; ++i) {
        // Checked before each removal, so with 8 units lighting is still on while only the last
        // light is left, and goes off only once that one is removed as well.
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING)) << i;
        renderer().removeLight(lights[i].get());
        EXPECT_FALSE(glIsEnabled(GL_LIGHT0 + i)) << i;
    }
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_EQ(0u, renderer().getLightSlotMask());
}

TEST_F(LightSlots, AFreedUnitGoesToTheNextLight)
{
    Core::Ref<SG::PointLight> first(new SG::PointLight), second(new SG::PointLight), third(new SG::PointLight);
    renderer().addLight(first.get());
    renderer().addLight(second.get());
    renderer().removeLight(first.get());
    // The second light still holds unit 1, so freeing unit 0 must not turn lighting off.
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    renderer().addLight(third.get());
    // The third light fills the gap at 0 while the second stays at 1. Slots are never shifted down
    // to close a gap.
    EXPECT_EQ(third.get(), renderer().getLightInSlot(0));
    EXPECT_EQ(second.get(), renderer().getLightInSlot(1));
    renderer().removeLight(second.get());
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    renderer().removeLight(third.get());
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));

    // A light holding no unit, or null, changes nothing; removeAll empties every slot.
    renderer().addLight(nullptr);
    // The first light is added again and the second, removed earlier, holds no unit; removing it
    // or null must leave the first one lit.
    renderer().addLight(first.get());
    renderer().removeLight(second.get());
    renderer().removeLight(nullptr);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    renderer().removeAllLights();
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    EXPECT_EQ(nullptr, renderer().getLightInSlot(0));
}

// A camera turned on two axes, so that the view is neither the identity nor a plain turn.
Core::Ref<SG::PerspectiveCamera> turnedCamera()
{
    Core::Ref<SG::PerspectiveCamera> camera(new SG::PerspectiveCamera);
    camera->setPosition({1, -2, 6});
    camera->setRotation({0.4f, -0.3f, 0.2f});
    // Computes the world transform from the position and rotation just set; the tests read it for
    // their view matrix.
    camera->updateTree(0);
    return camera;
}

// The expected values are worked in double and OpenGL returns floats, so the comparison allows for
// rounding in the matrix product.
void expectEyeValue(const std::array<double, 4>& expected, const std::array<float, 4>& actual, const char* what)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(expected[i], actual[i], 1e-4) << what << " " << i;
}

TEST_F(LightSlots, PositionsAndDirectionsAreTheViewTimesTheWorldValues)
{
    Core::Ref<SG::PerspectiveCamera> camera = turnedCamera();
    // OpenGL transforms a light's position and direction by the modelview matrix in force when
    // they are set. The camera therefore has to be set before the lights are added, or the values
    // would be in the wrong space.
    renderer().setCamera(camera.get());
    const Mat view = SceneMath::view(camera->getWorldPosition(), camera->getWorldRotation());

    Core::Ref<SG::SpotLight> spot(new SG::SpotLight);
    spot->setPosition({1, 2, 3});
    spot->setRotation({0.7f, 0.1f, 0});
    spot->setCutoff(30);
    spot->setExponent(4);
    spot->setAttenuation(1, 0.5f, 0.25f);
    // The renderer is given world values, so the node's transform has to be updated before the
    // light is added.
    spot->updateTree(0);
    Core::Ref<SG::DirectionalLight> directional(new SG::DirectionalLight);
    directional->setRotation({-0.2f, 0.9f, 0.3f});
    directional->updateTree(0);
    renderer().addLight(spot.get());
    renderer().addLight(directional.get());

    const Math::Vector3 p = spot->getWorldPosition();
    const Math::Vector3 z = spot->getWorldDirection();
    // A position is transformed with w = 1, so the view's translation counts; the directions below
    // use w = 0 and are only rotated.
    expectEyeValue(view.apply(p.x, p.y, p.z, 1), lightValue(0, GL_POSITION), "spot position");
    std::array<float, 4> direction = lightValue(0, GL_SPOT_DIRECTION);
    // OpenGL returns three components for this parameter. The fourth is set to 0 to match the w of
    // a transformed direction.
    direction[3] = 0;
    expectEyeValue(view.apply(z.x, z.y, z.z, 0), direction, "spot direction");
    EXPECT_EQ(30.0f, lightValue(0, GL_SPOT_CUTOFF)[0]);
    EXPECT_EQ(4.0f, lightValue(0, GL_SPOT_EXPONENT)[0]);
    EXPECT_EQ(0.25f, lightValue(0, GL_QUADRATIC_ATTENUATION)[0]);
    EXPECT_EQ(0.8f, lightValue(0, GL_DIFFUSE)[0]);

    const Math::Vector3 dz = directional->getWorldDirection();
    // A directional light is loaded as a position with w = 0, which OpenGL reads as the direction
    // towards the light. It sits on unit 1 because the spot was added first.
    expectEyeValue(view.apply(dz.x, dz.y, dz.z, 0), lightValue(1, GL_POSITION), "directional position");
    EXPECT_EQ(GLenum(GL_NO_ERROR), glError());
}

TEST_F(LightSlots, OutOfRangeValuesReachGLClampedAndStayStored)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float cutoff, exponent, constant, linear, quadratic;
        float glCutoff, glExponent, glConstant, glLinear;
    };
    // OpenGL accepts a cutoff of 0 to 90 or exactly 180, an exponent of 0 to 128 and attenuation
    // that is not negative. So 120 becomes 90, 200 becomes 180, and an exponent of 300 becomes
    // 128; NaN turns into a cutoff of 180 and zeros elsewhere.
    const Case cases[] = {
        {120, 300, -1, -0.5f, 0, 90, 128, 0, 0},
        {-10, -2, 2, 0.5f, 0, 0, 0, 2, 0.5f},
        {200, 64, 1, 0, 0, 180, 64, 1, 0},
        {nan, nan, nan, nan, nan, 180, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Core::Ref<SG::SpotLight> spot(new SG::SpotLight);
        spot->setCutoff(c.cutoff);
        spot->setExponent(c.exponent);
        spot->setAttenuation(c.constant, c.linear, c.quadratic);
        spot->updateTree(0);
        renderer().addLight(spot.get());
        EXPECT_EQ(c.glCutoff, lightValue(0, GL_SPOT_CUTOFF)[0]) << c.cutoff;
        EXPECT_EQ(c.glExponent, lightValue(0, GL_SPOT_EXPONENT)[0]) << c.exponent;
        EXPECT_EQ(c.glConstant, lightValue(0, GL_CONSTANT_ATTENUATION)[0]) << c.constant;
        EXPECT_EQ(c.glLinear, lightValue(0, GL_LINEAR_ATTENUATION)[0]) << c.linear;
        // A value outside its range would raise GL_INVALID_VALUE and leave the unit's old one in
        // place, so the absence of an error confirms that the clamp came before the call.
        EXPECT_EQ(GLenum(GL_NO_ERROR), glError()) << c.cutoff;
        // Frees unit 0 so that the next case is loaded there too.
        renderer().removeAllLights();
        // NaN is not equal to itself, so this skips the row where an equality check could never
        // hold.
        if (c.cutoff == c.cutoff) { // the light keeps what it was given
            EXPECT_EQ(c.cutoff, spot->getCutoff());
        }
    }
}

TEST_F(LightSlots, KindsResetTheParametersTheyDoNotUse)
{
    Core::Ref<SG::SpotLight> spot(new SG::SpotLight);
    spot->setCutoff(20);
    spot->setExponent(10);
    spot->setAttenuation(2, 1, 1);
    spot->updateTree(0);
    Core::Ref<SG::PointLight> point(new SG::PointLight);
    point->updateTree(0);
    Core::Ref<SG::DirectionalLight> directional(new SG::DirectionalLight);
    directional->updateTree(0);

    for (SG::Light* next : {(SG::Light*)point.get(), (SG::Light*)directional.get()}) {
        // A unit keeps its parameters when its light is removed. The spot goes through unit 0
        // first so that its cutoff of 20 and exponent of 10 are left there, and the next light has
        // to overwrite them.
        renderer().addLight(spot.get());
        renderer().removeAllLights();
        renderer().addLight(next);
        // 180 is OpenGL's value for no cone at all; a leftover 20 would turn a point light into a
        // spot.
        EXPECT_EQ(180.0f, lightValue(0, GL_SPOT_CUTOFF)[0]);
        EXPECT_EQ(0.0f, lightValue(0, GL_SPOT_EXPONENT)[0]);
        EXPECT_EQ(1.0f, lightValue(0, GL_CONSTANT_ATTENUATION)[0]);
        EXPECT_EQ(0.0f, lightValue(0, GL_QUADRATIC_ATTENUATION)[0]);
        renderer().removeAllLights();
    }
}

TEST_F(LightSlots, AProjectiveLightHoldsAUnitThatStaysDisabled)
{
    Core::Ref<SG::ProjectiveLight> projective(new SG::ProjectiveLight);
    Core::Ref<SG::PointLight> point(new SG::PointLight);
    renderer().addLight(projective.get());
    renderer().addLight(point.get());
    // The projective light occupies slot 0 without enabling its OpenGL unit, which pushes the
    // point light to unit 1. Removing it afterwards must not move the point light.
    EXPECT_EQ(projective.get(), renderer().getLightInSlot(0));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    renderer().removeLight(projective.get());
    EXPECT_EQ(point.get(), renderer().getLightInSlot(1));
}

class Flare : public SceneGLTest {
protected:
    void SetUp() override
    {
        SceneGLTest::SetUp();
        renderer().resetStatistics();
        // With the turned camera, the view's right and up are mixed vectors, so corners built on
        // world axes would not match.
        camera = turnedCamera();
        renderer().setCamera(camera.get());
        light = new SG::PointLight;
        light->setDiffuse({0.25f, 0.5f, 0.75f, 1});
        light->setPosition({0, 0, -3});
        light->updateTree(0);
    }

    Core::Ref<SG::PerspectiveCamera> camera;
    Core::Ref<SG::PointLight> light;
};

TEST_F(Flare, DrawsNothingWithoutAShaderOrALinearAttenuation)
{
    light->draw(&renderer()); // no shader
    light->setShader(Core::Ref<Rend::Shader>(new Rend::Shader("flare")));
    light->draw(&renderer()); // linear attenuation 0, the default
    // The value rounds to the smallest positive float, about 1.4e-45. Its reciprocal, near 7e44,
    // is far above the float maximum of about 3.4e38 and overflows to infinity, so no quad may be
    // drawn.
    light->setAttenuation(1, 1e-45f, 0); // a half-size beyond any float
    light->draw(&renderer());
    // The counters have run since SetUp, so zero here covers all three draws.
    EXPECT_EQ(0, renderer().getStatistics().flares);
    EXPECT_EQ(0, renderer().getStatistics().primitives);
}

// The half-size is 1 / linear attenuation: a negative one turns the quad half a turn.
struct FlareCase {
    const char* name;
    float linear, scale; // scale: the corners' multiple of right ± up
};

// 1 / 0.25 is 4 and 1 / -0.25 is -4. Negating both right and up puts corner 0 where corner 2 would
// be, which is a half turn and not a mirror image.
const FlareCase kFlareCases[] = {{"Positive", 0.25f, 4}, {"NegativeTurnsHalfATurn", -0.25f, -4}};

class FlareCorners : public Flare, public testing::WithParamInterface<FlareCase> {};

TEST_P(FlareCorners, LieAtRightAndUpOverTheLinearAttenuationInTheDiffuseColour)
{
    const float scale = GetParam().scale;
    light->setShader(Core::Ref<Rend::Shader>(new Rend::Shader("flare")));
    light->setAttenuation(1, GetParam().linear, 0);
    // An unlit flare makes the draw switch lighting off. The sun is added so that GL_LIGHTING is
    // on beforehand and there is a state to put back.
    light->setLit(false);
    Core::Ref<SG::DirectionalLight> sun(new SG::DirectionalLight);
    renderer().addLight(sun.get());

    // The light stands at z = -3, but the corners expected below contain no such offset: the
    // pushed matrix supplies the position.
    renderer().pushMatrix(light->getWorldMatrix());
    light->draw(&renderer());
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING)); // switched off for the unlit quad only
    renderer().popMatrix();
    EXPECT_EQ(1, renderer().getStatistics().flares);
    // The quad counts as two triangles.
    EXPECT_EQ(2, renderer().getStatistics().primitives);

    const Math::Vector3 r = renderer().getViewRight();
    const Math::Vector3 u = renderer().getViewUp();
    const float sr[4] = {1, -1, -1, 1}, su[4] = {1, 1, -1, -1};
    // Texture coordinates in the same corner order: u is 1 on the right, and v is 0 along the up
    // edge, so v grows downwards.
    const float tu[4] = {1, 0, 0, 1}, tv[4] = {0, 0, 1, 1};
    ASSERT_EQ(4u, renderer().getVertexCount());
    for (int i = 0; i < 4; ++i) {
        const Rend::ColoredVertex& v = renderer().getVertexBuffer()[i];
        EXPECT_NEAR(scale * (sr[i] * r.x + su[i] * u.x), v.x, 1e-5) << i;
        EXPECT_NEAR(scale * (sr[i] * r.y + su[i] * u.y), v.y, 1e-5) << i;
        EXPECT_NEAR(scale * (sr[i] * r.z + su[i] * u.z), v.z, 1e-5) << i;
        EXPECT_EQ(tu[i], v.u);
        EXPECT_EQ(tv[i], v.v);
        // The quad carries the light's diffuse colour set in SetUp; 0.5 and 0.75 are exact in
        // binary, so plain equality is enough.
        EXPECT_EQ(0.5f, v.g);
        EXPECT_EQ(0.75f, v.b);
    }
    EXPECT_EQ(GLenum(GL_NO_ERROR), glError());
}

INSTANTIATE_TEST_SUITE_P(Attenuations, FlareCorners, testing::ValuesIn(kFlareCases),
                         [](const testing::TestParamInfo<FlareCase>& c) { return std::string(c.param.name); });

} // namespace

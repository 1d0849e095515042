// The scene effect: it finds its scene by name, updates it at the track time plus its
// offset, and leaves the GL state of the rest of the track as it found it (matrices and
// enable bits) or at the usual functions (cull, front face, depth, blend).
#include "SG/support/SceneGLTest.h"

#include "Core/variables/FloatVariable.h"
#include "Core/variables/StringVariable.h"
#include "EFX/EFXRegistration.h"
#include "EFX/scene/SceneEffect.h"
#include "Rend/GLStateProbe.h"
#include "SG/core/Controller.h"
#include "SG/core/Group.h"
#include "SG/scene/SceneLibrary.h"

#include <GL/glew.h>

#include <array>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Records the times its node is updated at.
class TimeProbe : public SG::Controller {
public:
    // Runs when the scene is updated, through the root that holds this controller; an empty list
    // therefore shows that no update took place.
    void apply(float timeSec) override { times.push_back(timeSec); }
    std::vector<float> times;
};

class SceneEffectTest : public SceneGLTest {
protected:
    void SetUp() override
    {
        SceneGLTest::SetUp();
        EFX::registerClasses();
        scene = new SG::Scene;
        scene->setName("probe");
        Core::Ref<SG::Group> root(new SG::Group);
        root->setName("root");
        probe = new TimeProbe;
        root->addController(probe);
        scene->setRoot(root);
        // The scene has to be in the library before a test builds an effect, which looks it up by
        // name in init.
        SG::SceneLibrary::instance().add(scene);
    }
    void TearDown() override
    {
        // The fixture's own references keep the scene and the probe alive after the library has
        // gone.
        SG::SceneLibrary::destroyInstance();
        SceneGLTest::TearDown();
    }

    // Sets both parameters before init, so the lookup already sees the name. An unknown name is
    // allowed and leaves the effect without a scene.
    static Core::Ref<EFX::SceneEffect> effect(const std::string& sceneName, float offsetSec)
    {
        Core::Ref<EFX::SceneEffect> effect(new EFX::SceneEffect);
        Core::refCast<Core::StringVariable>(effect->findVariable("Scene"))->setValue(sceneName);
        Core::refCast<Core::FloatVariable>(effect->findVariable("Time Offset"))->setValue(offsetSec);
        effect->init();
        return effect;
    }

    // Reads the stored parameter and not the held scene's name; the two can differ after the scene
    // is renamed.
    static std::string sceneParameter(EFX::SceneEffect& effect)
    {
        return Core::refCast<Core::StringVariable>(effect.findVariable("Scene"))->getValue();
    }

    Core::Ref<SG::Scene> scene;
    Core::Ref<TimeProbe> probe;
};

// Both effects share one scene and so one probe, which logs in call order: 3 + 10 = 13, 3 - 1 = 2,
// 4 + 10 = 14. Each render updates the scene exactly once.
TEST_F(SceneEffectTest, UpdatesTheSceneAtTheTrackTimePlusItsOffset)
{
    const auto ahead = effect("probe", 10);
    const auto behind = effect("probe", -1);
    ASSERT_EQ(ahead->getScene(), scene);
    ahead->render(&renderer(), 3);
    behind->render(&renderer(), 3);
    ahead->render(&renderer(), 4);
    EXPECT_EQ(probe->times, (std::vector<float>{13, 2, 14}));
}

// 3 plus NaN is NaN, which must pass through update and drawing without a GL error.
TEST_F(SceneEffectTest, ANaNOffsetUpdatesAtNaNWithoutHarm)
{
    effect("probe", std::numeric_limits<float>::quiet_NaN())->render(&renderer(), 3);
    ASSERT_EQ(probe->times.size(), 1u);
    EXPECT_TRUE(std::isnan(probe->times[0]));
    EXPECT_EQ(glError(), 0u);
}

// A released effect may still be rendered: it neither updates nor draws, so the probe stays empty
// until init has found the scene again.
TEST_F(SceneEffectTest, ReleaseDropsTheSceneAndInitFindsItAgain)
{
    const auto shown = effect("probe", 0);
    shown->release();
    EXPECT_FALSE(shown->getScene());
    shown->render(&renderer(), 1);
    EXPECT_TRUE(probe->times.empty());
    shown->init();
    EXPECT_EQ(shown->getScene(), scene);
}

// The first 16 floats are the projection, the last 16 the model-view matrix. Callers compare them
// exactly, so even a rounding difference counts as a change.
std::array<float, 32> matrices()
{
    std::array<float, 32> m;
    glGetFloatv(GL_PROJECTION_MATRIX, m.data());
    glGetFloatv(GL_MODELVIEW_MATRIX, m.data() + 16);
    return m;
}

// The names under which the state snapshot knows these bits. GL_NORMALIZE is not among them, so
// the test that disables it queries it separately.
const std::vector<std::string> kEnableBits = {"alphaTest", "blend", "cull", "dither", "fog", "logicOp",
                                              "colorMaterial", "stencilTest", "depthTest"};

TEST_F(SceneEffectTest, AnUnknownSceneDrawsNothingAndTouchesNoState)
{
    glClearColor(0.2f, 0.4f, 0.6f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Cull face and depth function are set to other values than the effect's usual ones, so an
    // effect that reset them without having a scene would show up in the comparison.
    glCullFace(GL_FRONT);
    glDepthFunc(GL_GREATER);
    const RendTest::GLSnapshot before = RendTest::snapshotAll();
    const auto stateBefore = matrices();
    // The middle of the window, read after the clear, so anything drawn there would change it.
    const RendTest::Pixel pixel = readPixel(320, 240);

    const auto missing = effect("nosuch", 0);
    EXPECT_FALSE(missing->getScene());
    missing->render(&renderer(), 1);

    EXPECT_EQ(RendTest::differences(before, RendTest::snapshotAll()), "");
    EXPECT_EQ(matrices(), stateBefore);
    EXPECT_EQ(readPixel(320, 240), pixel);
    EXPECT_TRUE(probe->times.empty());
}

TEST_F(SceneEffectTest, KeepsMatricesAndEnableBitsAndSetsTheUsualFunctions)
{
    // Both matrices get contents that are neither the identity nor equal to each other, so a
    // matrix that was reset or swapped would be noticed. The mode is left at GL_MODELVIEW, which
    // is checked at the end.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 1, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(1, 2, 3);
    // The bits are a mix of on and off, so simply enabling or disabling everything afterwards
    // could not pass for restoring them.
    glEnable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_NORMALIZE);
    // The functions start out opposite to the usual ones. They are not restored: rendering has to
    // leave GL_BACK, GL_CCW, GL_LEQUAL and ordinary alpha blending behind.
    glCullFace(GL_FRONT);
    glFrontFace(GL_CW);
    glDepthFunc(GL_GREATER);
    glBlendFunc(GL_ONE, GL_ONE);
    const RendTest::GLSnapshot enabledBefore = RendTest::snapshot(kEnableBits);
    const auto matricesBefore = matrices();

    effect("probe", 0)->render(&renderer(), 1);

    EXPECT_EQ(probe->times.size(), 1u);
    EXPECT_EQ(matrices(), matricesBefore);
    EXPECT_EQ(RendTest::differences(enabledBefore, RendTest::snapshot(kEnableBits)), "");
    EXPECT_FALSE(glIsEnabled(GL_NORMALIZE));
    GLint matrixMode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    EXPECT_EQ(matrixMode, GL_MODELVIEW);
    // Written by hand as the expected state, with just the five names that the snapshot below asks
    // for.
    const RendTest::GLSnapshot usual = {{"cullFace", {GL_BACK}},
                                        {"frontFace", {GL_CCW}},
                                        {"depthFunc", {GL_LEQUAL}},
                                        {"blendSrcRGB", {GL_SRC_ALPHA}},
                                        {"blendDstRGB", {GL_ONE_MINUS_SRC_ALPHA}}};
    EXPECT_EQ(RendTest::differences(usual, RendTest::snapshot({"cullFace", "frontFace", "depthFunc", "blendSrcRGB",
                                                               "blendDstRGB"})),
              "");
    EXPECT_EQ(glError(), 0u);
}

TEST_F(SceneEffectTest, WriteStoresTheHeldScenesNameAndKeepsTheParameterWithoutOne)
{
    const auto shown = effect("probe", 0);
    Core::refCast<Core::StringVariable>(shown->findVariable("Scene"))->setValue("probe"); // notifies: found again
    ASSERT_EQ(shown->getScene(), scene);
    // The effect's parameter still says "probe" here; writing is what brings it up to date with
    // the scene it holds.
    scene->setName("renamed");
    std::ostringstream out;
    shown->write(out);
    EXPECT_EQ(sceneParameter(*shown), "renamed");

    // Without a scene (none loaded, as when the tool writes its track) the name stays, and
    // reading the effect back gives it again.
    SG::SceneLibrary::destroyInstance();
    const auto unloaded = effect("elsewhere", 2);
    ASSERT_FALSE(unloaded->getScene());
    // Goes through the stream and back, so the name must survive both the writing and the reading
    // although no scene answers to it.
    const Core::Ref<EFX::SceneEffect> back =
        SGFixtures::readFrame<EFX::SceneEffect>(SGFixtures::frameOf(unloaded));
    EXPECT_EQ(sceneParameter(*back), "elsewhere");
}

} // namespace

// The sample show's scene, written by the show's writers into a container, read back as
// the player reads it and played alone through a scene effect: every flare shows where
// the CPU projection of its light puts it, and the switch's flares nowhere.
#include "SG/support/SceneGLTest.h"

#include "show/SampleScenes.h"
#include "show/ShowWriter.h"

#include "Core/variables/FloatVariable.h"
#include "Core/container/PPCFormat.h"
#include "Core/container/ResourceReader.h"
#include "Core/variables/StringVariable.h"
#include "EFX/EFXRegistration.h"
#include "EFX/scene/SceneEffect.h"
#include "Img/ImageLibrary.h"
#include "Rend/programs/ShaderLibrary.h"
#include "Rend/textures/TextureLibrary.h"
#include "SG/camera/OrthographicCamera.h"
#include "SG/camera/PerspectiveCamera.h"
#include "SG/core/Switch.h"
#include "SG/light/PointLight.h"
#include "SG/scene/SceneLibrary.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Both the camera's aspect (640 / 480 = 1.333) and the mapping to window pixels rest on this size.
// If the scene were drawn in a viewport of another size, readPixel would sample beside the flares.
constexpr int kWidth = 640, kHeight = 480;

// The light is borrowed from the scene, so a Flare must not outlive it. y grows upwards from the
// lower edge, since project does not flip it.
struct Flare {
    const SG::PointLight* light;
    double x, y; // window pixels
    bool onScreen;
};

// Walks the tree depth first and sorts the lights into two lists. Once the walk has passed a
// switch, hidden stays true for the whole subtree, however deep the light lies below it.
void findFlares(const SG::Node& node, bool hidden, std::vector<const SG::PointLight*>& shown,
                std::vector<const SG::PointLight*>& unshown)
{
    if (auto* light = dynamic_cast<const SG::PointLight*>(&node))
        (hidden ? unshown : shown).push_back(light);
    const bool hides = dynamic_cast<const SG::Switch*>(&node) != nullptr; // none is active
    for (size_t i = 0; i < node.getChildren().size(); ++i)
        if (const SG::Node* child = node.getSceneChild(i))
            findFlares(*child, hidden || hides, shown, unshown);
}

// Rebuilds on the CPU the projection the camera gives the renderer, so the expected positions do
// not come from GL itself.
SceneMath::Mat projectionOf(const SG::Node& camera)
{
    if (auto* p = dynamic_cast<const SG::PerspectiveCamera*>(&camera))
        return SceneMath::perspective(p->getFieldOfView(), double(kWidth) / kHeight, p->getNear(), p->getFar());
    // A cast to a reference throws std::bad_cast for a node that is neither kind of camera, so the
    // test fails instead of projecting with a wrong matrix.
    auto& o = dynamic_cast<const SG::OrthographicCamera&>(camera);
    // Width and height are full extents, halved about the axis, while depth counts in full on both
    // sides: a width of 8 spans -4 to 4, a depth of 100 spans -100 to 100.
    return SceneMath::ortho(-o.getWidth() / 2, o.getWidth() / 2, -o.getHeight() / 2, o.getHeight() / 2,
                            -o.getDepth(), o.getDepth());
}

// Takes the light from world to clip space, divides by w and maps -1..1 to the window. A clip
// position of (1, 0, 0, 2) gives x = (0.5 + 1) / 2 * 640 = 480 and y = 240.
Flare project(const SceneMath::Mat& clipFromWorld, const SG::PointLight* light)
{
    const Math::Vector3 p = light->getWorldPosition();
    const auto clip = clipFromWorld.apply(p.x, p.y, p.z, 1);
    const double x = (clip[0] / clip[3] + 1) / 2 * kWidth, y = (clip[1] / clip[3] + 1) / 2 * kHeight;
    // w must be positive, because dividing by the negative w of a point behind the eye would
    // mirror it into a plausible window position. The 2 pixel margin keeps the sampled pixel off
    // the window's edge.
    const bool onScreen = clip[3] > 0 && std::fabs(clip[2] / clip[3]) < 1 && x > 2 && x < kWidth - 2 && y > 2 &&
                          y < kHeight - 2;
    return {light, x, y, onScreen};
}

class SampleSceneTest : public SceneGLTest {
protected:
    void SetUp() override
    {
        SceneGLTest::SetUp();
        EFX::registerClasses();
        // The process id keeps test processes that run side by side from overwriting each other's
        // container.
        const std::string file = testing::TempDir() + "sample-scene-" + std::to_string(getpid()) + ".ppc";
        {
            // The inner scope ends the writer before the libraries are destroyed below.
            Show::ShowWriter writer;
            Show::addSampleScenes(writer);
            writer.addRendererResource();
            writer.save(file);
        }
        // Read back into fresh libraries, as the player does.
        SG::SceneLibrary::destroyInstance();
        Rend::ShaderLibrary::destroyInstance();
        Rend::TextureLibrary::destroyInstance();
        Img::ImageLibrary::destroyInstance();
        Img::ImageLibrary::instance();
        // The reader is a temporary and is gone at the end of this statement, before the file is
        // removed.
        Core::ResourceReaderPPC(Core::Ref<Core::PPCFormat>(new Core::PPCFormat)).open(file);
        std::remove(file.c_str());

        effect = new EFX::SceneEffect;
        // No init call follows: setting the value makes the effect look its scene up, so the
        // container must have filled the library by now.
        Core::refCast<Core::StringVariable>(effect->findVariable("Scene"))->setValue("scene");
    }
    void TearDown() override
    {
        // The effect lets go of its scene before the libraries go, and all of them go before the
        // base class takes down its part.
        effect = nullptr;
        SG::SceneLibrary::destroyInstance();
        Rend::ShaderLibrary::destroyInstance();
        Rend::TextureLibrary::destroyInstance();
        Img::ImageLibrary::destroyInstance();
        SceneGLTest::TearDown();
    }

    Core::Ref<EFX::SceneEffect> effect;
};

TEST_F(SampleSceneTest, FlaresShowWhereTheirLightsProjectThroughEachCamera)
{
    const Core::Ref<SG::Scene> scene = effect->getScene();
    ASSERT_TRUE(scene);
    std::vector<const SG::PointLight*> shown, unshown;
    findFlares(*scene->getRoot(), false, shown, unshown);
    // These two checks keep the loops below from passing merely because there was nothing to look
    // at.
    ASSERT_GE(shown.size(), 10u);
    ASSERT_FALSE(unshown.empty());

    for (const float t : {0.5f, Show::kCloseCameraSec + 0.3f, Show::kTopCameraSec + 0.6f}) {
        SCOPED_TRACE("scene time " + std::to_string(t));
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Rendering updates the scene to t, so the world positions of camera and lights are read
        // only afterwards. Asking for the camera at the same t relies on the effect's time offset
        // being zero.
        effect->render(&renderer(), t);
        ASSERT_EQ(glError(), 0u);

        const Core::Ref<SG::Node> camera = scene->getCameraAt(t);
        ASSERT_TRUE(camera);
        const SceneMath::Mat clipFromWorld =
            projectionOf(*camera) * SceneMath::view(camera->getWorldPosition(), camera->getWorldRotation());
        std::vector<Flare> visible;
        for (const SG::PointLight* light : shown)
            if (const Flare f = project(clipFromWorld, light); f.onScreen && light->isDrawable()) // blinkers may be off
                visible.push_back(f);
        EXPECT_GE(visible.size(), 6u);
        for (const Flare& f : visible) {
            const RendTest::Pixel p = readPixel(int(f.x), int(f.y));
            const Math::Vector4& colour = f.light->getDiffuse();
            for (int c = 0; c < 3; ++c) {
                // Only strong channels are compared, and only from below: a channel of 1 must read
                // at least 191.25 and one of 0.5 at least 95.6. Light added by a neighbouring
                // flare therefore does no harm.
                if (colour[c] < 0.5f)
                    continue;
                EXPECT_GE(p[c], 0.75 * 255 * colour[c]) << f.light->getName() << " channel " << c << " at ("
                                                            << int(f.x) << ", " << int(f.y) << ")";
            }
        }
        for (const SG::PointLight* light : unshown) {
            const Flare f = project(clipFromWorld, light);
            // A hidden light is checked only where its pixel would otherwise be dark: on screen
            // and more than 90 pixels from each visible flare, whose glow could reach it.
            bool clear = f.onScreen;
            for (const Flare& v : visible)
                clear = clear && std::hypot(v.x - f.x, v.y - f.y) > 90;
            if (!clear)
                continue;
            const RendTest::Pixel p = readPixel(int(f.x), int(f.y));
            EXPECT_LT(p[0], 40) << light->getName() << " is drawn at (" << int(f.x) << ", " << int(f.y) << ")";
        }
    }
}

} // namespace

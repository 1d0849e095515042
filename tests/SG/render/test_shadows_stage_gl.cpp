// The show's shadows stage, written by the show's writers, read back as the player reads it
// and played through a scene effect: the floor where the lamp's light through the crate's
// centre meets it is a quarter of its unshadowed brightness, and wherever the shadows change
// the frame they only darken it.
#include "SG/support/SceneGLTest.h"

#include "show/SampleScenes.h"
#include "show/ShowWriter.h"

#include "Core/container/PPCFormat.h"
#include "Core/container/ResourceReader.h"
#include "Core/variables/StringVariable.h"
#include "EFX/EFXRegistration.h"
#include "EFX/scene/SceneEffect.h"
#include "Img/ImageLibrary.h"
#include "Rend/ProgramText.h"
#include "Rend/programs/ShaderLibrary.h"
#include "Rend/textures/TextureLibrary.h"
#include "SG/camera/PerspectiveCamera.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/scene/SceneLibrary.h"

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640, kHeight = 480;
const char* const kPrograms[] = {"extrude_shadow_point_light.glsl", "extrude_shadow_dir_light.glsl"};

class ShadowsStageTest : public SceneGLTest {
protected:
    void SetUp() override
    {
        SceneGLTest::SetUp();
        EFX::registerClasses();
        for (const char* name : kPrograms)
            while (renderer().findProgram(name)) // left by another test
                renderer().removeProgram(renderer().findProgram(name));
        const std::string file = testing::TempDir() + "shadows-stage-" + std::to_string(getpid()) + ".ppc";
        {
            Show::ShowWriter writer;
            for (const char* name : kPrograms)
                writer.addProgram(name, RendTest::showProgramText(name));
            Show::addSampleScenes(writer);
            writer.addRendererResource();
            writer.save(file);
        }
        // Read back into fresh libraries, as the player does.
        destroyLibraries();
        Img::ImageLibrary::instance();
        Core::ResourceReaderPPC(Core::Ref<Core::PPCFormat>(new Core::PPCFormat)).open(file);
        std::remove(file.c_str());

        effect = new EFX::SceneEffect;
        Core::refCast<Core::StringVariable>(effect->findVariable("Scene"))->setValue("shadows");
    }
    void TearDown() override
    {
        effect = nullptr;
        __GLEW_EXT_stencil_two_side = extension;
        for (const char* name : kPrograms)
            while (renderer().findProgram(name))
                renderer().removeProgram(renderer().findProgram(name));
        renderer().unbindAllTextures();
        destroyLibraries();
        SceneGLTest::TearDown();
    }

    static void destroyLibraries()
    {
        SG::SceneLibrary::destroyInstance();
        SG::MeshLibrary::destroyInstance();
        Rend::ShaderLibrary::destroyInstance();
        Rend::TextureLibrary::destroyInstance();
        Img::ImageLibrary::destroyInstance();
    }

    // The player's frame at scene time t, read back (RGBA, rows bottom up).
    std::vector<uint8_t> frameAt(float t)
    {
        glClearColor(0, 0, 0, 1);
        glClearDepth(1);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        // A frame of its own, as the player's clock makes it: the test's clock stands still,
        // so the tally would otherwise run on from whatever drew before.
        renderer().resetStatistics();
        effect->render(&renderer(), t);
        std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // The window position and depth of a world point seen through the scene's camera at t.
    std::array<double, 3> project(float t, const Math::Vector3& p) const
    {
        const Core::Ref<SG::Node> node = effect->getScene()->getCameraAt(t);
        const auto& camera = dynamic_cast<const SG::PerspectiveCamera&>(*node);
        const SceneMath::Mat clipFromWorld =
            SceneMath::perspective(camera.getFieldOfView(), double(kWidth) / kHeight, camera.getNear(),
                                   camera.getFar()) *
            SceneMath::view(camera.getWorldPosition(), camera.getWorldRotation());
        const auto clip = clipFromWorld.apply(p.x, p.y, p.z, 1);
        return {(clip[0] / clip[3] + 1) / 2 * kWidth, (clip[1] / clip[3] + 1) / 2 * kHeight,
                (clip[2] / clip[3] + 1) / 2};
    }

    Core::Ref<EFX::SceneEffect> effect;
    GLboolean extension = __GLEW_EXT_stencil_two_side;
};

TEST_F(ShadowsStageTest, TheCratesShadowDarkensTheFloorToAQuarter)
{
    const Core::Ref<SG::Scene> scene = effect->getScene();
    ASSERT_TRUE(scene);
    const float t = 2.5f; // the lamp behind the crate: its shadow falls towards the camera
    const std::vector<uint8_t> shadowed = frameAt(t);
    ASSERT_EQ(glError(), 0u);
    __GLEW_EXT_stencil_two_side = GL_FALSE; // the same frame without shadows
    const std::vector<uint8_t> plain = frameAt(t);
    __GLEW_EXT_stencil_two_side = extension;
    // Where the ray from the lamp through the crate's centre meets the floor.
    const Math::Vector3 lamp = Core::refCast<SG::Node>(scene->getRoot()->findNode("shadows lamp"))->getWorldPosition();
    const Math::Vector3 crate = Core::refCast<SG::Node>(scene->getRoot()->findNode("shadows crate"))->getWorldPosition();
    const Math::Vector3 onFloor = lamp + (crate - lamp) * (lamp.y / (lamp.y - crate.y));
    const auto [x, y, depth] = project(t, onFloor);
    ASSERT_TRUE(x > 10 && x < kWidth - 10 && y > 10 && y < kHeight - 10) << x << ", " << y;
    ASSERT_NEAR(readDepth(int(x), int(y)), depth, 1e-3) << "the point is in view, not behind a model";
    const size_t at = (size_t(y) * kWidth + size_t(x)) * 4;
    for (int c = 0; c < 3; ++c) {
        EXPECT_GT(plain[at + c], 60) << "the lit floor, channel " << c;
        EXPECT_NEAR(shadowed[at + c], plain[at + c] / 4.0, 3) << "in the crate's shadow, channel " << c;
    }

    // Shadows only darken, and there is a fair amount of them.
    int darkened = 0;
    for (size_t i = 0; i < plain.size(); i += 4) {
        for (int c = 0; c < 3; ++c)
            ASSERT_LE(shadowed[i + c], plain[i + c]) << "pixel " << i / 4 << " channel " << c;
        darkened += plain[i] > 40 && shadowed[i] * 3 < plain[i];
    }
    EXPECT_GT(darkened, kWidth * kHeight / 50);
}

} // namespace

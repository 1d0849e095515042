// Rend::Renderer::drawTerrain in a real GL context: a lit ridge seen from above shades
// along its slopes, an unlit terrain switches lighting off only while it draws, the
// counters, and draws that must not happen (no camera, no shader).
#include "SG/support/SceneGLTest.h"
#include "SG/support/TerrainFixtures.h"

#include "Rend/programs/Shader.h"
#include "SG/camera/PerspectiveCamera.h"
#include "SG/geometry/Terrain.h"
#include "SG/light/DirectionalLight.h"

#include <GL/glew.h>
#include <GL/glu.h>

namespace {

class TerrainGL : public SceneGLTest {
protected:
    void SetUp() override
    {
        SceneGLTest::SetUp();
        // A ridge along z: heights rise with x up to the middle column, then fall.
        const auto image = TerrainFixtures::heightImage(17, 17, Img::LUMINANCE, [](int32_t x, int32_t) {
            return uint32_t(8 - std::abs(x - 8)) * 25;
        });
        terrain_ = TerrainFixtures::terrainOf(image, 17, {1, 0.04f, 1});
        terrain_->setShader(Core::Ref<Rend::Shader>(new Rend::Shader("ground")));
        terrain_->updateTransform(); // the identity, as an update leaves it
        renderer().setCamera(camera_.get());
        renderer().getFrustum() = Vis::Frustum(); // everything in view

        // Straight down on the terrain: x to the right, 8 units from the centre to each side.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-8, 8, -6, 6, 1, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(0, 50, 0, 0, 0, 0, 0, 0, -1);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor4f(1, 1, 1, 1);
    }
    void TearDown() override
    {
        renderer().applyDefaultStates();
        SceneGLTest::TearDown();
    }

    // Lights the scene through the renderer's first slot, from the upper left (-x).
    void addLight()
    {
        renderer().addLight(light_.get());
        const GLfloat fromUpperLeft[] = {-1, 1, 0, 0};
        glLightfv(GL_LIGHT0, GL_POSITION, fromUpperLeft);
    }

    // The window pixel above terrain point (x, z).
    static RendTest::Pixel above(float x, float z) { return readPixel(int((x + 8) / 16 * 640), int((6 - z) / 12 * 480)); }

    Core::Ref<SG::Terrain> terrain_;
    Core::Ref<SG::PerspectiveCamera> camera_{new SG::PerspectiveCamera};
    Core::Ref<SG::DirectionalLight> light_{new SG::DirectionalLight};
};

TEST_F(TerrainGL, LitRidgeShadesAlongItsSlopes)
{
    addLight();
    renderer().resetStatistics();
    terrain_->draw(&renderer());

    const RendTest::Pixel facing = above(-4, 0), away = above(4, 0);
    EXPECT_GT(facing[0], away[0] + 40) << "the slope that faces the light is brighter";
    EXPECT_GT(away[0], 0) << "the far slope still gets its share";
    EXPECT_EQ(above(-4, 3)[0], facing[0]) << "along the ridge the shade holds";
    EXPECT_EQ(renderer().getStatistics().drawCalls, 1);
    EXPECT_EQ(renderer().getStatistics().primitives, 2 * 16 * 16); // the camera node sits at the centre: level 0
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    EXPECT_EQ(glError(), 0u);
}

TEST_F(TerrainGL, UnlitTerrainDrawsWithLightingOffOnlyWhileItDraws)
{
    addLight();
    terrain_->setLit(false);
    terrain_->draw(&renderer());

    for (float x : {-4.0f, 4.0f}) {
        const RendTest::Pixel p = above(x, 0);
        EXPECT_EQ(p[0], 255) << x;
        EXPECT_EQ(p[1], 255) << x;
    }
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING)) << "lighting back on after the draw";
    EXPECT_EQ(glError(), 0u);
}

TEST_F(TerrainGL, NothingWithoutACameraOrAShader)
{
    renderer().resetStatistics();
    renderer().setCamera(nullptr);
    terrain_->draw(&renderer());
    renderer().setCamera(camera_.get());
    terrain_->setShader(nullptr);
    terrain_->draw(&renderer());
    EXPECT_EQ(renderer().getStatistics().drawCalls, 0);
    EXPECT_EQ(terrain_->getRefreshCount(), 0u);
    EXPECT_EQ(glError(), 0u);
}

} // namespace

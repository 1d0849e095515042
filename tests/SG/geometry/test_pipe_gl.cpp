// Rend::Renderer::drawPipe in a real GL context: the tube worked by hand seen side-on under
// a directional light, the renderer's counters, a pipe without a shader, an unlit pipe
// under a scene light, and the GL state left behind.
#include "SG/support/DarkScene.h"
#include "SG/support/PipeFixtures.h"

#include "Rend/GLTest.h"
#include "Rend/programs/Shader.h"
#include "SG/geometry/Pipe.h"
#include "SG/light/DirectionalLight.h"

#include <GL/glew.h>

namespace {

class PipeGL : public RendTest::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // x 0..12 across, y 0..10 up: the tube (x 1..11, y 4..6) lies across the middle.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 12, 0, 10, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClearDepth(1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST); // the tube's back half stays behind its front
        glDepthFunc(GL_LESS);
        const GLfloat towardsTheViewer[] = {0, 0, 1, 0};
        glLightfv(GL_LIGHT0, GL_POSITION, towardsTheViewer);
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHTING);
        pipe_->setShader(Core::Ref<Rend::Shader>(new Rend::Shader("tube")));
        pipe_->updateTree(10);
    }
    void TearDown() override
    {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
    }

    // Window pixel of a point of the view.
    static RendTest::Pixel at(float x, float y) { return readPixel(int(x / 12 * 640), int(y / 10 * 480)); }

    Core::Ref<SG::Pipe> pipe_ = PipeFixtures::handTube();
};

TEST_F(PipeGL, DrawsTheLitTubeAndCountsIt)
{
    renderer().resetStatistics();
    pipe_->draw(&renderer());

    EXPECT_GT(at(6, 5)[0], 100); // the tube's middle faces the light
    EXPECT_GT(at(2, 5.5f)[0], 60);
    EXPECT_EQ(at(6, 7.5f)[0], 0); // beside it, the background
    EXPECT_EQ(at(11.8f, 5)[0], 0);
    EXPECT_EQ(renderer().getStatistics().drawCalls, 1);
    EXPECT_EQ(renderer().getStatistics().primitives, 80);

    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_EQ(glError(), 0u);
}

TEST_F(PipeGL, WithoutAShaderOrGeometryNothingIsDrawn)
{
    renderer().resetStatistics();
    pipe_->setShader(nullptr);
    pipe_->draw(&renderer());
    Core::Ref<SG::Pipe> empty = PipeFixtures::handTube();
    empty->setShader(Core::Ref<Rend::Shader>(new Rend::Shader("tube")));
    empty->updateTree(0.5f);
    empty->draw(&renderer());

    EXPECT_EQ(at(6, 5)[0], 0);
    EXPECT_EQ(renderer().getStatistics().drawCalls, 0);
    EXPECT_EQ(renderer().getStatistics().primitives, 0);
    EXPECT_EQ(glError(), 0u);
}

// The scene's light is blue and the current colour red: lit, the tube shows no red; unlit,
// it is plain red, and lighting is back on afterwards.
TEST_F(PipeGL, AnUnlitPipeIgnoresTheSceneLightsAndLeavesLightingOn)
{
    const SGFixtures::DarkScene darkScene;
    Core::Ref<SG::DirectionalLight> light(new SG::DirectionalLight);
    light->setAmbient({0, 0, 0, 1});
    light->setDiffuse({0, 0, 1, 1});
    light->setSpecular({0, 0, 0, 1});
    renderer().addLight(light.get());
    glColor4f(1, 0, 0, 1);

    pipe_->draw(&renderer());
    const RendTest::Pixel lit = at(6, 5);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    pipe_->setLit(false);
    pipe_->draw(&renderer());
    const RendTest::Pixel unlit = at(6, 5);
    const bool lightingAfter = glIsEnabled(GL_LIGHTING);
    renderer().removeAllLights();
    glColor4f(1, 1, 1, 1);

    EXPECT_LT(lit[0], 40);
    EXPECT_EQ(unlit, (RendTest::Pixel{255, 0, 0, 255}));
    EXPECT_TRUE(lightingAfter);
    EXPECT_EQ(glError(), 0u);
}

} // namespace

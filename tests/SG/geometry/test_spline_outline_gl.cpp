// Rend::Renderer::drawSplineOutline and drawLightShaft in a real GL context: the LightWave
// cube seen face-on, its outline on its edges and its shafts past its silhouette, the
// counters, lighting around unlit nodes, and the GL state left behind.
#include "SG/support/EdgeFixtures.h"
#include "SG/support/LwoFixtures.h"

#include "Rend/programs/Shader.h"
#include "Rend/programs/ShaderLibrary.h"
#include "SG/geometry/LightShaft.h"
#include "SG/geometry/SplineOutline.h"
#include "SG/light/DirectionalLight.h"
#include "SG/support/OrthoViewGLTest.h"

#include <GL/glew.h>

namespace {

using Core::Ref;

// Looking down -Z at the cube's front: its outline is the square from (-1, -1) to (1, 1).
class OutlineGL : public OrthoViewGLTest {
protected:
    void SetUp() override
    {
        OrthoViewGLTest::SetUp();
        cube_ = EdgeFixtures::load(LwoFixtures::cube().bytes(), 0x40, "cube.lwo");
    }
    void TearDown() override
    {
        renderer().removeAllLights();
        glDisable(GL_LIGHTING);
        cube_ = nullptr;
        OrthoViewGLTest::TearDown();
    }

    static void expectStateRestored()
    {
        GLfloat width = 0;
        glGetFloatv(GL_LINE_WIDTH, &width);
        EXPECT_EQ(width, 1.0f);
        EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
        EXPECT_EQ(glError(), 0u);
    }

    Ref<SG::SplineOutline> outline(float factor)
    {
        Ref<SG::SplineOutline> node(new SG::SplineOutline);
        node->setMesh(cube_);
        node->setShader(Ref<Rend::Shader>(new Rend::Shader("lines")));
        node->setMorphFactor(factor);
        node->updateTree(0);
        return node;
    }

    Ref<SG::Mesh> cube_;
};

TEST_F(OutlineGL, TheCubesOutlineLightsItsEdgesAndLeavesItsFaceClear)
{
    const Ref<SG::SplineOutline> node = outline(2);
    node->draw(&renderer());

    for (float t : {-0.5f, 0.0f, 0.7f}) {
        EXPECT_GT(brightestNear(t, 1), 200) << t; // top edge
        EXPECT_GT(brightestNear(t, -1), 200) << t;
        EXPECT_GT(brightestNear(1, t), 200) << t;
        EXPECT_GT(brightestNear(-1, t), 200) << t;
    }
    EXPECT_EQ(brightestNear(0, 0), 0);
    EXPECT_EQ(brightestNear(0.5f, -0.4f), 0);
    EXPECT_EQ(brightestNear(1.5f, 0), 0); // outside
    EXPECT_EQ(renderer().getStatistics().drawCalls, 1);
    EXPECT_EQ(renderer().getStatistics().primitives, 24);
    expectStateRestored();
}

TEST_F(OutlineGL, OnlyTheVisibleLinesAreDrawnAndNothingWithoutAShader)
{
    const Ref<SG::SplineOutline> half = outline(1); // 12 edges: the last ones still at the origin
    half->draw(&renderer());
    EXPECT_EQ(renderer().getStatistics().primitives, 24);
    const Ref<SG::SplineOutline> none = outline(0);
    none->draw(&renderer());
    EXPECT_EQ(renderer().getStatistics().drawCalls, 2);
    EXPECT_EQ(renderer().getStatistics().primitives, 24);

    glClear(GL_COLOR_BUFFER_BIT);
    const Ref<SG::SplineOutline> bare = outline(2);
    bare->setShader(nullptr);
    bare->draw(&renderer());
    EXPECT_EQ(brightestNear(0, 1), 0);
    EXPECT_EQ(renderer().getStatistics().drawCalls, 2);
    expectStateRestored();
}

TEST_F(OutlineGL, ShaftsShowBeyondTheSilhouette)
{
    Ref<SG::LightShaft> shaft(new SG::LightShaft);
    shaft->setMesh(cube_);
    shaft->setShader(Ref<Rend::Shader>(new Rend::Shader("shafts")));
    shaft->setLength(1);
    shaft->updateTree(0);
    shaft->draw(&renderer());

    for (float t : {-0.6f, 0.0f, 0.6f}) {
        EXPECT_GT(brightestNear(t, 1.3f), 200) << t; // past the top edge
        EXPECT_GT(brightestNear(-1.3f, t), 200) << t;
    }
    EXPECT_EQ(brightestNear(0, 0), 0); // every shaft points away from the middle
    EXPECT_EQ(brightestNear(0, 1.7f), 0); // beyond the reach of length 1
    EXPECT_EQ(renderer().getStatistics().drawCalls, 1);
    EXPECT_EQ(renderer().getStatistics().primitives, 24); // 48 corners / 2
    expectStateRestored();
}

TEST_F(OutlineGL, UnlitNodesDrawWithLightingOffWhileLightsAreOn)
{
    Ref<SG::DirectionalLight> sun(new SG::DirectionalLight);
    renderer().addLight(sun.get());
    ASSERT_TRUE(glIsEnabled(GL_LIGHTING));

    Ref<SG::SplineOutline> unlit = outline(2);
    unlit->setLit(false);
    unlit->draw(&renderer());
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_GT(brightestNear(0, 1), 250); // the plain white of the current colour

    glClear(GL_COLOR_BUFFER_BIT);
    outline(2)->draw(&renderer()); // lit by the light's fixed-function terms
    EXPECT_LT(brightestNear(0, 1), 250);
    expectStateRestored();
}

} // namespace

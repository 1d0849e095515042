// Rend::Renderer::drawParticles and drawParticleMesh in a real GL context: where a sprite
// lands, dead particles, the renderer's counters in both modes and the colour-material
// state left behind.
#include "Rend/GLTest.h"
#include "Rend/Shader.h"
#include "SG/particles/ParticleMesh.h"
#include "SG/particles/Particles.h"
#include "SG/support/MeshFixtures.h"

#include <GL/glew.h>

namespace {

// Both drawing calls are judged by the pixels they leave and by the renderer's counters, so
// matrices, GL switches and counters are put into a known state before each test.
class ParticlesGL : public RendTest::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // x and y from -1 to 1 across the 640 x 480 window.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // glOrtho multiplies the matrix already loaded, so without the identity first an earlier
        // projection would distort this one.
        glOrtho(-1, 1, -1, 1, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        for (GLenum cap : {GL_LIGHTING, GL_DEPTH_TEST, GL_TEXTURE_2D, GL_BLEND, GL_CULL_FACE, GL_ALPHA_TEST,
                           GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_FOG})
            glDisable(cap);
        glViewport(0, 0, 640, 480);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        renderer().resetStatistics();
    }
    void TearDown() override
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
    }

    // Maps view coordinates to window pixels: (0, 0) reads pixel (320, 240). Coordinates must stay
    // below 1, because 1 itself gives column 640, one past the last.
    static RendTest::Pixel at(float x, float y) { return readPixel(int((x + 1) / 2 * 640), int((y + 1) / 2 * 480)); }

    static SG::Particle particle(float x, float y, float size, float timeLeft)
    {
        SG::Particle p;
        p.position = {x, y, 0};
        p.size = size;
        p.timeLeft = timeLeft;
        p.colour = {1, 0, 0, 1};
        return p;
    }
};

TEST_F(ParticlesGL, LiveSpritesCoverTheirSquareAndAreCounted)
{
    SG::Particles node;
    node.getParticles() = {particle(0, 0, 0.1f, 1), particle(0.5f, 0.5f, 0.1f, 0), particle(-0.5f, 0, 0, 1)};
    renderer().drawParticles(&node);

    EXPECT_GT(at(0, 0)[0], 200);
    // The size is half the square's side: with 0.1 the point at 0.09 is covered and the one at
    // 0.12 is not.
    EXPECT_GT(at(0.09f, 0.09f)[0], 200);
    EXPECT_EQ(at(0.12f, 0)[0], 0);
    EXPECT_EQ(at(0.5f, 0.5f)[0], 0); // dead
    EXPECT_EQ(at(-0.5f, 0)[0], 0);   // size 0
    // The dead particle is left out of the count, but the one of size 0 is still in it. Two
    // sprites of two triangles make the 4 primitives.
    EXPECT_EQ(renderer().getStatistics().particles, 2);
    EXPECT_EQ(renderer().getStatistics().primitives, 4);
    GLint material = 0;
    glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &material);
    EXPECT_EQ(material, GL_AMBIENT_AND_DIFFUSE);
}

TEST_F(ParticlesGL, MeshModeDrawsACopyPerParticleDeadOrAlive)
{
    SG::Particles node;
    Core::Ref<SG::Mesh> cube = SGTest::makeCube();
    cube->buildBatches();
    node.setMesh(cube);
    node.getParticles() = {particle(0, 0, 0.1f, 1), particle(0.5f, 0.5f, 0.1f, 0)};
    renderer().drawParticles(&node);
    // Unlike sprite mode, the particle with no time left counts here too. The 24 primitives are
    // two cubes of 12 triangles.
    EXPECT_EQ(renderer().getStatistics().objects, 2);
    EXPECT_EQ(renderer().getStatistics().particles, 2);
    EXPECT_EQ(renderer().getStatistics().primitives, 24);
}

TEST_F(ParticlesGL, ParticleMeshDrawsWhiteSpritesCountedOnce)
{
    SG::ParticleMesh cloud;
    Core::Ref<SG::Mesh> grid = SGTest::makeGrid(1, 1); // (0, 0) .. (1, 1)
    cloud.setMesh(grid);
    cloud.setScale(0.05f);
    cloud.setShader(Core::Ref<Rend::Shader>(new Rend::Shader("white")));
    cloud.updateTransform();
    cloud.draw(&renderer());
    EXPECT_EQ(renderer().getStatistics().drawCalls, 1);
    // One sprite of two triangles for each of the grid's four corner points.
    EXPECT_EQ(renderer().getStatistics().primitives, 8);
    EXPECT_GT(at(0, 0)[0], 200);
    EXPECT_GT(at(0, 0)[1], 200);

    renderer().resetStatistics();
    // NaN needs its own case because it fails every ordered comparison, so a plain check for scale
    // <= 0 would let it through.
    for (float scale : {0.0f, -1.0f, std::nanf("")}) {
        cloud.setScale(scale);
        cloud.draw(&renderer());
    }
    EXPECT_EQ(renderer().getStatistics().drawCalls, 0);
}

} // namespace

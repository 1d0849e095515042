// Rend::Renderer::drawParticles and drawParticleMesh in a real GL context: where a sprite
// lands, dead particles, the renderer's counters in both modes and the colour-material
// state left behind; a sprite's texture, blending, an unlit system under a light, and a
// particle mesh that follows a deformed model.
#include "Img/Image2D.h"
#include "Img/PixelFormat.h"
#include "Rend/states/BlendState.h"
#include "Rend/GLTest.h"
#include "Rend/programs/Shader.h"
#include "Rend/textures/TextureImage.h"
#include "Rend/states/TextureState.h"
#include "SG/deform/TwistController.h"
#include "SG/light/DirectionalLight.h"
#include "Core/budget/FrameBudget.h"
#include "SG/light/PointLight.h"
#include "SG/particles/ParticleMesh.h"
#include "SG/particles/Particles.h"
#include "SG/support/DarkScene.h"
#include "SG/support/DeformFixtures.h"
#include "SG/support/MeshFixtures.h"
#include "SG/support/SphereMesh.h"

#include <GL/glew.h>

#include <cmath>

namespace {

class ParticlesGL : public RendTest::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // x and y from -1 to 1 across the 640 x 480 window.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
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
    EXPECT_GT(at(0.09f, 0.09f)[0], 200);
    EXPECT_EQ(at(0.12f, 0)[0], 0);
    EXPECT_EQ(at(0.5f, 0.5f)[0], 0); // dead
    EXPECT_EQ(at(-0.5f, 0)[0], 0);   // size 0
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
    EXPECT_EQ(renderer().getStatistics().primitives, 8);
    EXPECT_GT(at(0, 0)[0], 200);
    EXPECT_GT(at(0, 0)[1], 200);

    renderer().resetStatistics();
    for (float scale : {0.0f, -1.0f, std::nanf("")}) {
        cloud.setScale(scale);
        cloud.draw(&renderer());
    }
    EXPECT_EQ(renderer().getStatistics().drawCalls, 0);
}

// Quads of half size 0.5 cover a quarter of the view: a frame draws those that fill the
// fill budget and no more, in this system or the next, until the clock steps. A quad
// larger than the view counts as the view.
TEST_F(ParticlesGL, SpritesStopAtTheFramesFillUntilTheClockSteps)
{
    const int fitting = int(Rend::Renderer::kParticleFillViews * 4);
    SG::Particles quarters;
    quarters.getParticles().assign(size_t(fitting) + 10, particle(0, 0, 0.5f, 1));
    renderer().drawParticles(&quarters);
    EXPECT_EQ(renderer().getStatistics().particles, fitting);
    EXPECT_EQ(renderer().getStatistics().particleFill, Rend::Renderer::kParticleFillViews);
    EXPECT_GT(at(0.4f, 0.4f)[0], 200);
    SG::ParticleMesh cloud;
    cloud.setMesh(SGTest::makeGrid(1, 1));
    cloud.setScale(0.01f);
    cloud.setShader(Core::Ref<Rend::Shader>(new Rend::Shader("white")));
    cloud.updateTransform();
    cloud.draw(&renderer());
    EXPECT_EQ(renderer().getStatistics().primitives, fitting * 2) << "nothing more this frame";

    renderer().updateTimer();
    SG::Particles huge;
    huge.getParticles() = {particle(0, 0, 1e30f, 1), particle(0, 0, 0.5f, 1)};
    renderer().drawParticles(&huge);
    EXPECT_EQ(renderer().getStatistics().particles, fitting + 2);
    EXPECT_EQ(renderer().getStatistics().particleFill, 1.25);
}

// Tiny quads cover next to nothing, so the frame's quad count stops them: this system and
// the next draw kMaxQuadsPerFrame in all, until the clock steps.
TEST_F(ParticlesGL, SpritesStopAtTheFramesQuadCount)
{
    const size_t most = SG::Particles::kMaxQuadsPerFrame;
    SG::Particles many, more;
    many.getParticles().assign(most - 5, particle(0, 0, 1e-4f, 1));
    more.getParticles().assign(10, particle(0, 0, 1e-4f, 1));
    renderer().drawParticles(&many);
    renderer().drawParticles(&more);
    EXPECT_EQ(renderer().getStatistics().particles, int32_t(most));
    EXPECT_EQ(renderer().getStatistics().particleQuads, double(most));
    renderer().updateTimer();
    renderer().drawParticles(&more);
    EXPECT_EQ(renderer().getStatistics().particles, int32_t(most) + 10);
}

// Mesh copies stop at their share of the triangle and draw budgets, over all systems of
// the frame; a mesh of 2,000 triangles draws as many copies as that share holds.
TEST_F(ParticlesGL, MeshCopiesStopAtTheirShareOfTheBudget)
{
    Core::Ref<SG::Mesh> ball = SGTest::makeSphere(40, 26, 1);
    ASSERT_EQ(ball->drawCost().triangles, 2000);
    SG::Particles first, second;
    first.setMesh(ball);
    second.setMesh(ball);
    const double share = SG::Particles::kMeshCopyShare * Core::FrameBudget::triangles();
    const size_t fitting = size_t(share / 2000);
    first.getParticles().assign(fitting - 3, particle(0, 0, 0.01f, 1));
    second.getParticles().assign(100, particle(0, 0, 0.01f, 1));
    renderer().drawParticles(&first);
    renderer().drawParticles(&second);
    EXPECT_EQ(renderer().getStatistics().objects, int32_t(fitting));
    EXPECT_LE(renderer().getStatistics().meshCopyTriangles, share);
    renderer().updateTimer();
    renderer().drawParticles(&second);
    EXPECT_EQ(renderer().getStatistics().objects, int32_t(fitting) + 100);
}

// Flares take their area from the particles' fill tally: once it is full, no more flares.
TEST_F(ParticlesGL, FlaresStopAtTheFramesFill)
{
    SG::Particles quarters;
    quarters.getParticles().assign(size_t(Rend::Renderer::kParticleFillViews * 4) - 2, particle(0, 0, 0.5f, 1));
    renderer().drawParticles(&quarters); // half a view of fill left
    SG::PointLight light;
    light.setShader(Core::Ref<Rend::Shader>(new Rend::Shader("flare")));
    light.setAttenuation(1, 2, 0); // half size 0.5: a quarter of the view
    for (int i = 0; i < 4; ++i)
        renderer().drawFlare(&light);
    EXPECT_EQ(renderer().getStatistics().flares, 2);
    EXPECT_EQ(renderer().getStatistics().particleFill, Rend::Renderer::kParticleFillViews);
}

// Texel (0, 0) is the image's first pixel; each quarter of the sprite shows one texel.
TEST_F(ParticlesGL, EachQuarterOfASpriteShowsItsTexel)
{
    const RendTest::Pixel texels[2][2] = {{{255, 0, 0, 255}, {0, 255, 0, 255}}, {{0, 0, 255, 255}, {255, 255, 0, 255}}};
    Core::Ref<Img::Image2D> image(new Img::Image2D);
    image->create(2, 2, Img::RGB);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            for (int i = 0; i < 3; ++i)
                image->getData()[3 * (row * 2 + column) + i] = texels[row][column][i];
    Core::Ref<Rend::TextureImage> texture(new Rend::TextureImage);
    texture->setFilter(0);
    texture->setImage(image);
    Core::Ref<Rend::TextureState> state(new Rend::TextureState);
    state->setEnabled(true);
    state->setTexture(texture);
    Core::Ref<Rend::Shader> shader(new Rend::Shader("four texels"));
    shader->addState(state);

    SG::Particles node;
    node.setShader(shader);
    node.getParticles() = {particle(0, 0, 0.4f, 1)};
    node.getParticles()[0].colour = {1, 1, 1, 1};
    renderer().drawParticles(&node);
    texture->release();

    EXPECT_EQ(at(-0.2f, 0.2f), texels[0][0]) << "upper left";
    EXPECT_EQ(at(0.2f, 0.2f), texels[0][1]) << "upper right";
    EXPECT_EQ(at(-0.2f, -0.2f), texels[1][0]) << "lower left";
    EXPECT_EQ(at(0.2f, -0.2f), texels[1][1]) << "lower right";
    EXPECT_EQ(at(0.5f, 0), (RendTest::Pixel{0, 0, 0, 255})) << "beside the sprite";
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(glError(), 0u);
}

// Half-transparent red behind half-transparent green over black: drawn far to near, the
// green one lands on top in whichever order the two were spawned.
TEST_F(ParticlesGL, HalfTransparentSpritesBlendNearOverFar)
{
    Core::Ref<Rend::BlendState> blend(new Rend::BlendState);
    blend->setEnabled(true);
    blend->setSource(4);      // source alpha
    blend->setDestination(5); // one minus source alpha
    Core::Ref<Rend::Shader> shader(new Rend::Shader("half"));
    shader->addState(blend);
    SG::Particle far = particle(0, 0, 0.2f, 1), near = particle(0.1f, 0, 0.2f, 1);
    far.position.z = -1;
    far.colour = {1, 0, 0, 0.5f};
    near.position.z = 1;
    near.colour = {0, 1, 0, 0.5f};

    // The near plane of the fixture's view: z = 10, facing down -z.
    const Math::Plane nearPlane = renderer().getFrustum().getPlane(Vis::Frustum::Near);
    renderer().getFrustum().setPlane(Vis::Frustum::Near, Math::Plane(0, 0, -1, 10));
    for (bool nearFirst : {false, true}) {
        glClear(GL_COLOR_BUFFER_BIT);
        SG::Particles node;
        node.setShader(shader);
        node.getParticles() = nearFirst ? std::vector<SG::Particle>{near, far} : std::vector<SG::Particle>{far, near};
        node.draw(&renderer());
        const RendTest::Pixel both = at(0.05f, 0), farOnly = at(-0.15f, 0), nearOnly = at(0.25f, 0);
        EXPECT_NEAR(both[0], 64, 2) << nearFirst; // (0.5 red) * 0.5
        EXPECT_NEAR(both[1], 128, 2) << nearFirst;
        EXPECT_NEAR(farOnly[0], 128, 2) << nearFirst;
        EXPECT_EQ(farOnly[1], 0) << nearFirst;
        EXPECT_NEAR(nearOnly[1], 128, 2) << nearFirst;
        EXPECT_EQ(nearOnly[0], 0) << nearFirst;
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
    }
    renderer().getFrustum().setPlane(Vis::Frustum::Near, nearPlane);
}

// A blue light cannot show a red sprite: lit, it is all but black; unlit, it keeps its red,
// and lighting is back on afterwards.
TEST_F(ParticlesGL, AnUnlitSystemDrawsItsOwnColourUnderALight)
{
    const SGFixtures::DarkScene darkScene;
    Core::Ref<SG::DirectionalLight> light(new SG::DirectionalLight);
    light->setAmbient({0, 0, 0, 1});
    light->setDiffuse({0, 0, 1, 1});
    renderer().addLight(light.get());
    ASSERT_TRUE(glIsEnabled(GL_LIGHTING));

    SG::Particles node;
    node.getParticles() = {particle(0, 0, 0.2f, 1)};
    renderer().drawParticles(&node);
    const int litRed = at(0, 0)[0];
    glClear(GL_COLOR_BUFFER_BIT);
    node.setLit(false);
    renderer().drawParticles(&node);
    const RendTest::Pixel unlit = at(0, 0);
    const bool lightingAfter = glIsEnabled(GL_LIGHTING);
    renderer().removeAllLights();

    EXPECT_LT(litRed, 40);
    EXPECT_EQ(unlit, (RendTest::Pixel{255, 0, 0, 255}));
    EXPECT_TRUE(lightingAfter);
    EXPECT_EQ(glError(), 0u);
}

// A twist about y turns a square of four points until all lie on x = 0; the cloud drawn
// from the twisted model's mesh shows the sprites there and none at the square's corners.
TEST_F(ParticlesGL, AParticleMeshFollowsATwistOnItsSourceModel)
{
    Core::Ref<SG::Mesh> square(new SG::Mesh({SGTest::vertexAt(-0.5f, -0.5f, 0), SGTest::vertexAt(0.5f, -0.5f, 0),
                                             SGTest::vertexAt(-0.5f, 0.5f, 0), SGTest::vertexAt(0.5f, 0.5f, 0)},
                                            {}));
    square->setFlags(SG::Mesh::kNormals | SG::Mesh::kClientArrays);
    Core::Ref<SG::Controller> twist(new SG::TwistController);
    SGTest::setInteger(*twist, "Axis", 1);
    SGTest::setFloat(*twist, "Radius", 0.5f);
    SGTest::setFloat(*twist, "Angle", float(M_PI / 2));
    const Core::Ref<SG::Model> model = SGTest::modelWith(square, {twist});
    SG::ParticleMesh cloud;
    cloud.setMesh(square);
    cloud.setScale(0.05f);
    cloud.setShader(Core::Ref<Rend::Shader>(new Rend::Shader("white")));
    cloud.updateTransform();

    cloud.draw(&renderer());
    EXPECT_GT(at(0.5f, 0.5f)[1], 200) << "at rest, a corner";
    EXPECT_EQ(at(0, 0.5f)[1], 0) << "at rest, between the corners";

    glClear(GL_COLOR_BUFFER_BIT);
    model->updateTree(0);
    cloud.draw(&renderer());
    for (float y : {-0.5f, 0.5f}) {
        EXPECT_GT(at(0, y)[1], 200) << "twisted onto x = 0 at y " << y;
        EXPECT_EQ(at(0.5f, y)[1], 0) << "the right corner has left, y " << y;
        EXPECT_EQ(at(-0.5f, y)[1], 0) << "the left corner has left, y " << y;
    }
}

} // namespace

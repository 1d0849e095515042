// Models drawn by the renderer: the LightWave cube from buffer objects and from client
// arrays, its texture where its coordinates put it, and the per-frame counters.
#include "SG/support/DarkScene.h"
#include "SG/support/LwoFixtures.h"
#include "SG/support/MeshFixtures.h"

#include "Core/container/Property.h"
#include "Img/Image2D.h"
#include "Img/PixelFormat.h"
#include "Rend/GLTest.h"
#include "Rend/programs/ShaderLibrary.h"
#include "Rend/textures/TextureImage.h"
#include "Rend/states/TextureState.h"
#include "SG/light/DirectionalLight.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/mesh/MeshResource.h"
#include "SG/mesh/Model.h"
#include "SG/support/OrthoViewGLTest.h"
#include "SG/support/WindowPixels.h"

#include <GL/glew.h>

#include <vector>

namespace {

using Core::Ref;
using RendTest::Pixel;

// The colour of each quarter of the cube's texture: [v < 0.5][u < 0.5].
const Pixel kQuarter[2][2] = {{{255, 0, 0, 255}, {0, 255, 0, 255}}, {{0, 0, 255, 255}, {255, 255, 0, 255}}};

// Each pixel takes the colour of its quarter. Row 0 is v = 0, so rows 0 to 31 are the half with v
// < 0.5.
Ref<Rend::Texture> quarteredTexture()
{
    Ref<Img::Image2D> image(new Img::Image2D);
    image->create(64, 64, Img::RGB);
    for (int row = 0; row < 64; ++row)
        for (int column = 0; column < 64; ++column) {
            const Pixel& p = kQuarter[row < 32 ? 0 : 1][column < 32 ? 0 : 1];
            // The image has three bytes a pixel, so the table's alpha isn't copied.
            for (int i = 0; i < 3; ++i)
                image->getData()[3 * (row * 64 + column) + i] = p[i];
        }
    Ref<Rend::TextureImage> texture(new Rend::TextureImage);
    texture->setImage(image);
    return texture;
}

class ModelGL : public RendTest::GLTest {
protected:
    void SetUp() override
    {
        // The base class comes first, because what follows uses the renderer and makes GL calls.
        // The libraries are emptied before they are filled, so nothing left by an earlier test is
        // found.
        GLTest::SetUp();
        emptyLibraries();
        const Ref<Rend::Texture> texture = quarteredTexture();
        // Both shaders share one texture, so the colours tested depend on the coordinates and not
        // on which surface a face belongs to.
        for (const char* surface : {"Red", "Blue"}) {
            Ref<Rend::TextureState> state(new Rend::TextureState);
            state->setEnabled(true);
            state->setTexture(texture);
            Ref<Rend::Shader> material(new Rend::Shader(surface));
            material->addState(state);
            Rend::ShaderLibrary::instance().addShader(material);
        }
        applyOrthoView();
        glEnable(GL_DEPTH_TEST);
        // White doesn't tint the texture, and it is also the colour the lighting test expects from
        // an unlit cube.
        glColor4f(1, 1, 1, 1);
    }
    void TearDown() override
    {
        glDisable(GL_DEPTH_TEST);
        renderer().applyDefaultStates();
        emptyLibraries();
    }

    // The fixture's cube as a model, its mesh prepared as "Flags" says.
    static Ref<SG::Model> cubeModel(const std::string& name, int32_t flags)
    {
        const std::vector<uint8_t> bytes = LwoFixtures::cube().bytes();
        Ref<SG::MeshResource> resource(new SG::MeshResource);
        resource->setName(name);
        resource->setData(bytes.data(), uint32_t(bytes.size()));
        // Must come before loadMesh, which prepares the mesh as the flags say.
        resource->findPropertyAs<Core::IntegerProperty>("Flags")->setValue(flags);
        resource->loadMesh();
        Ref<SG::Model> model(new SG::Model);
        // The resource ends with this function, and the model's own hold on the mesh keeps it
        // alive.
        model->setMesh(resource->getMesh());
        return model;
    }

    // Clears colour and depth first, so each picture shows one model alone. Tests that ignore the
    // result then read single pixels with atWorld.
    std::vector<uint8_t> drawn(SG::Model& model)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        model.draw(&renderer());
        EXPECT_EQ(glError(), 0u);
        return windowPixels(renderer());
    }

    // World to window under the orthographic view: the origin is at (320, 240) and a unit is 160
    // pixels. (-0.5, 0.5) is read at (240, 320), and the cube's right edge, x = 1, lies at 480.
    static Pixel atWorld(float x, float y) { return readPixel(int(320 + 160 * x), int(240 + 160 * y)); }

    static void emptyLibraries()
    {
        SG::MeshLibrary::destroyInstance();
        Rend::ShaderLibrary::destroyInstance();
    }
};

TEST_F(ModelGL, BuffersAndClientArraysDrawTheSamePixels)
{
    const Ref<SG::Model> fromBuffers = cubeModel("buffers.lwo", 8);
    const Ref<SG::Model> fromClient = cubeModel("client.lwo", 0);
    ASSERT_TRUE(fromBuffers->getMesh() && fromClient->getMesh());
    // Turned about two axes, the cube shows three faces, so more than one side is compared.
    glRotatef(30, 1, 0, 0);
    glRotatef(40, 0, 1, 0);
    const std::vector<uint8_t> a = drawn(*fromBuffers);
    EXPECT_NE(fromBuffers->getMesh()->getVertexBuffer(), 0u) << "drawn from buffer objects";
    // The client arrays are drawn second on purpose worth keeping: a buffer left bound by the
    // first draw would make GL take their pointers for offsets, and the pictures would differ.
    const std::vector<uint8_t> b = drawn(*fromClient);
    EXPECT_EQ(fromClient->getMesh()->getVertexBuffer(), 0u);
    EXPECT_TRUE(a == b) << "the two paths differ";
    // Two empty pictures would be equal too, so the centre must not be black.
    EXPECT_NE(atWorld(0, 0), (Pixel{0, 0, 0, 255})) << "the cube is there";
}

TEST_F(ModelGL, TheTextureShowsWhereTheCoordinatesPutIt)
{
    // Seen straight on, the +Z face spans u = (x + 1) / 2 and v = 1 - (y + 1) / 2.
    const Ref<SG::Model> model = cubeModel("cube.lwo", 8);
    drawn(*model);
    // Here u = (-0.5 + 1) / 2 = 0.25 and v = 1 - 1.5 / 2 = 0.25, the quarter [0][0]. The upper
    // half of the face shows the rows with v < 0.5.
    EXPECT_EQ(atWorld(-0.5f, 0.5f), kQuarter[0][0]);
    EXPECT_EQ(atWorld(0.5f, 0.5f), kQuarter[0][1]);
    EXPECT_EQ(atWorld(-0.5f, -0.5f), kQuarter[1][0]);
    EXPECT_EQ(atWorld(0.5f, -0.5f), kQuarter[1][1]);
    EXPECT_EQ(atWorld(1.5f, 0), (Pixel{0, 0, 0, 255})) << "beside the cube";
}

TEST_F(ModelGL, EachCubeCountsOneObjectOneDrawAndTwelveTriangles)
{
    const Ref<SG::Model> model = cubeModel("cube.lwo", 8);
    renderer().resetStatistics();
    // The counters add up between resets, so the second draw must double each of them. The cube's
    // 6 sides of 2 triangles make 12.
    for (int i = 1; i <= 2; ++i) {
        model->draw(&renderer());
        EXPECT_EQ(renderer().getStatistics().objects, i);
        EXPECT_EQ(renderer().getStatistics().drawCalls, i);
        EXPECT_EQ(renderer().getStatistics().primitives, 12 * i);
    }
    // Passed straight to the renderer, since the check is about drawMesh itself.
    Ref<SG::Mesh> empty(new SG::Mesh);
    renderer().drawMesh(empty.get());
    EXPECT_EQ(renderer().getStatistics().objects, 2) << "a mesh without faces draws nothing";
    EXPECT_EQ(glError(), 0u);
}

TEST_F(ModelGL, AnUnlitModelTurnsLightingOffOnlyWhileSceneLightsAreOn)
{
    // A light that adds nothing in a scene without ambient light: lit, the cube is black;
    // unlit, it shows the current colour.
    const SGFixtures::DarkScene darkScene;
    Ref<SG::Mesh> mesh = SGTest::makeCube();
    // This cube comes from no reader, so the normals that lighting uses and the batches are made
    // here.
    mesh->computeNormals();
    mesh->buildBatches();
    Ref<SG::Model> model(new SG::Model);
    model->setMesh(mesh);
    Ref<SG::DirectionalLight> dark(new SG::DirectionalLight);
    dark->setAmbient({0, 0, 0, 1});
    dark->setDiffuse({0, 0, 0, 1});
    dark->setSpecular({0, 0, 0, 1});
    // Adding the light turns GL lighting on, as the next check confirms. The renderer gets a plain
    // pointer, and `dark` keeps the light alive until removeAllLights.
    renderer().addLight(dark.get());
    ASSERT_TRUE(glIsEnabled(GL_LIGHTING));

    const Pixel white{255, 255, 255, 255};
    model->setLit(false);
    drawn(*model);
    EXPECT_EQ(atWorld(0, 0), white) << "drawn without lighting";
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING)) << "and lighting is back on";
    model->setLit(true);
    drawn(*model);
    // A limit of 40 in place of exactly 0 leaves room for a little light while staying far from
    // the white of the unlit case.
    EXPECT_LT(atWorld(0, 0)[0], 40) << "lit by the dark light";

    renderer().removeAllLights();
    glEnable(GL_LIGHTING); // on, but not through the scene's lights: left alone
    model->setLit(false);
    drawn(*model);
    // The model is unlit and still dark. With no scene lights the renderer leaves GL lighting as
    // it found it, where the first unlit draw came out white.
    EXPECT_LT(atWorld(0, 0)[0], 40);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    // Switched on by hand above, so switched off by hand, or it would carry over into later tests.
    glDisable(GL_LIGHTING);
}

} // namespace

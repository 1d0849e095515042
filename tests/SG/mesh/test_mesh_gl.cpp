// SG::Mesh on the GPU: the interleaved vertex buffer for every attribute set, drawing from
// buffers and from client arrays, buffers lost behind the mesh's back, and the switches
// between the two ways of drawing.
#include "SG/support/LibraryFixture.h"
#include "SG/support/MeshFixtures.h"
#include "SG/support/WindowPixels.h"

#include "Core/container/PPCFormat.h"
#include "Core/container/Property.h"
#include "Img/ImageLibrary.h"
#include "Rend/fonts/FontLibrary.h"
#include "Rend/programs/ShaderLibrary.h"
#include "Rend/textures/TextureLibrary.h"
#include "SG/mesh/MeshLibrary.h"
#include "show/SampleShow.h"
#include "show/ShowWriter.h"
#include "Rend/GLTest.h"
#include "SG/mesh/MSHFormat.h"
#include "SG/mesh/Mesh.h"
#include "SG/mesh/MeshResource.h"

#include <GL/glew.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include <unistd.h>

namespace {

using Core::Ref;
using SG::Mesh;

// A 4 x 4 grid over most of the window, gently domed so that lighting shades it, with
// texture coordinates and tangents, in one batch.
Ref<Mesh> domedGrid()
{
    Ref<Mesh> mesh = SGTest::makeGrid(4, 4);
    for (SG::MeshVertex& v : mesh->getVertices()) {
        // A coordinate of 0 becomes -1 and one of 4 becomes 1, so the height below is 0 at the
        // middle and 0.3 * 2 = 0.6 at the corners, while the factor 0.8 leaves a margin around the
        // grid.
        const float x = v.position.x / 2 - 1, y = v.position.y / 2 - 1;
        v.position.set(0.8f * x, 0.8f * y, 0.3f * (x * x + y * y));
    }
    // Runs after the vertices have moved, so that the normals follow the bent surface; the batches
    // are what drawBatches takes later.
    mesh->computeNormals();
    mesh->computeTangents();
    mesh->buildBatches();
    return mesh;
}

// Fixture for tests that draw a mesh and compare pixels or look at GL state. What one test leaves
// set in GL can reach the next, so drawn() sets its own lighting and TearDown clears lights and
// buffer bindings.
class MeshGL : public RendTest::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // A fatal failure here makes GoogleTest skip the test body, so no test calls the ARB
        // buffer functions without the extension. TearDown still runs.
        ASSERT_TRUE(GLEW_ARB_vertex_buffer_object);
    }
    void TearDown() override
    {
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
        // With a buffer left bound, GL would read a later client array's pointer as an offset into
        // that buffer.
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
        glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    }

    // The mesh drawn lit on black, as the window's pixels, under GL's initial lighting
    // whatever earlier tests left behind; the lighting is as it was afterwards.
    std::vector<uint8_t> drawn(Mesh& mesh)
    {
        glClearColor(0, 0, 0, 1);
        // Clearing colour alone is enough, because initialLighting turns the depth test off and
        // old depth values have no effect.
        glClear(GL_COLOR_BUFFER_BIT);
        // These two groups cover the lights, the material and the enable switches changed below.
        // The clear colour is in neither, so it stays black after the pop.
        glPushAttrib(GL_LIGHTING_BIT | GL_ENABLE_BIT);
        initialLighting();
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        // In buffer mode this is also where missing buffers get made, so the tests read buffer
        // names only after a draw.
        mesh.bindArrays();
        renderer().drawBatches(mesh.getBatches());
        mesh.unbindArrays();
        glPopAttrib();
        EXPECT_EQ(glError(), 0u);
        return windowPixels(renderer());
    }

    // Light 0, the light model and the material as a fresh context has them, and nothing
    // that would replace the material or texture the surface.
    static void initialLighting()
    {
        const GLfloat black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1};
        const GLfloat ambient[4] = {0.2f, 0.2f, 0.2f, 1}, diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
        // The fourth component 0 makes light 0 directional, shining from the viewer's side along z
        // instead of from a point.
        const GLfloat towardsViewer[4] = {0, 0, 1, 0}, ahead[3] = {0, 0, -1};
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity(); // the position and direction are taken in eye space
        glLightfv(GL_LIGHT0, GL_POSITION, towardsViewer);
        glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, ahead);
        glPopMatrix();
        glLightfv(GL_LIGHT0, GL_AMBIENT, black);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glLightfv(GL_LIGHT0, GL_SPECULAR, white);
        glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, 0);
        // 180 is GL's special value for a light that shines in all directions, not in a cone.
        glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 180);
        glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 1);
        glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 0);
        glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
        glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
        // Has to come before the glMaterial calls: while colour material is on, the tracked
        // material values follow the current colour and would not keep what is set here.
        glDisable(GL_COLOR_MATERIAL);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0);
        // Lights 1 to 7; GL promises at least eight, so the names are valid on any implementation.
        for (GLenum light = GL_LIGHT1; light < GL_LIGHT0 + 8; ++light)
            glDisable(light);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_FOG);
    }

    // Texture coordinate arrays are switched per client texture unit, so the unit is selected
    // before asking and unit 0 is selected again afterwards, the one other client array calls
    // expect. For other arrays, such as GL_VERTEX_ARRAY, the unit makes no difference.
    static bool clientArrayEnabled(GLenum array, GLenum unit = GL_TEXTURE0_ARB)
    {
        glClientActiveTextureARB(unit);
        const bool on = glIsEnabled(array);
        glClientActiveTextureARB(GL_TEXTURE0_ARB);
        return on;
    }
};

// One attribute set and the layout expected for it, in bytes. The position always comes first at
// offset 0, so offsets leaves it out.
struct LayoutCase {
    const char* name;
    uint16_t attributes;
    uint32_t stride;
    std::vector<uint32_t> offsets; // normal, texture, tangent as present
};

TEST_F(MeshGL, VertexBufferInterleavesThePresentAttributes)
{
    // Position, normal and tangent take three floats each, 12 bytes, and texture coordinates two,
    // 8 bytes. With all three, the normal starts at 12, the texture coordinates at 12 + 12 = 24
    // and the tangent at 24 + 8 = 32, giving a stride of 32 + 12 = 44.
    const LayoutCase cases[] = {
        {"position only", 0, 12, {}},
        {"normals", Mesh::kNormals, 24, {12}},
        {"texture coordinates", Mesh::kTexCoords, 20, {12}},
        {"tangents", Mesh::kTangents, 24, {12}},
        {"normals, texture coordinates", Mesh::kNormals | Mesh::kTexCoords, 32, {12, 24}},
        {"normals, tangents", Mesh::kNormals | Mesh::kTangents, 36, {12, 24}},
        {"texture coordinates, tangents", Mesh::kTexCoords | Mesh::kTangents, 32, {12, 20}},
        {"all three", Mesh::kNormals | Mesh::kTexCoords | Mesh::kTangents, 44, {12, 24, 32}},
    };
    Ref<Mesh> mesh = domedGrid();
    for (const LayoutCase& c : cases) {
        // The same mesh goes through every case, so createVertexBuffer has to lay the buffer out
        // anew for the current flags even though one from the previous case exists.
        mesh->setFlags(c.attributes | Mesh::kBuffers);
        mesh->createVertexBuffer();
        ASSERT_NE(mesh->getVertexBuffer(), 0u) << c.name;
        EXPECT_EQ(mesh->getStride(), c.stride) << c.name;
        EXPECT_EQ(mesh->getAttributeOffset(0), 0u) << c.name;
        // Attribute numbers count only what is present: with texture coordinates and tangents but
        // no normals, number 1 is the texture coordinates at 12 and number 2 the tangent at 20.
        for (size_t i = 0; i < c.offsets.size(); ++i)
            EXPECT_EQ(mesh->getAttributeOffset(int(i) + 1), c.offsets[i]) << c.name;

        // Vertex 7, read back and rebuilt from the vertex and its tangent.
        std::vector<float> stored(c.stride / 4);
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, mesh->getVertexBuffer());
        // Vertex 7 starts seven strides in, at byte 7 * 44 = 308 when all attributes are present.
        // A vertex other than the first also shows a wrong stride.
        glGetBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 7 * c.stride, c.stride, stored.data());
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
        const SG::MeshVertex& v = mesh->getVertex(7);
        const SG::MeshTangent& t = mesh->getTangents()[7];
        std::vector<float> expected = {v.position.x, v.position.y, v.position.z};
        if (c.attributes & Mesh::kNormals)
            expected.insert(expected.end(), {v.normal.x, v.normal.y, v.normal.z});
        if (c.attributes & Mesh::kTexCoords)
            expected.insert(expected.end(), {v.u, v.v});
        if (c.attributes & Mesh::kTangents)
            expected.insert(expected.end(), {t.tangent.x, t.tangent.y, t.tangent.z});
        // Exact float comparison is right here, since the values should be copied into the buffer
        // without any arithmetic.
        EXPECT_EQ(stored, expected) << c.name;
    }
    EXPECT_EQ(glError(), 0u);
}

TEST_F(MeshGL, BuffersAndClientArraysDrawTheSamePixels)
{
    Ref<Mesh> mesh = domedGrid();
    mesh->setFlags(Mesh::kNormals | Mesh::kTexCoords | Mesh::kTangents | Mesh::kBuffers);
    const std::vector<uint8_t> fromBuffers = drawn(*mesh);
    ASSERT_NE(mesh->getVertexBuffer(), 0u) << "made on the first draw";
    ASSERT_NE(mesh->getIndexBuffer(), 0u);
    // The flag tells the renderer that the batch's indices are in the bound element buffer and not
    // in client memory.
    EXPECT_EQ(mesh->getBatches()[0].getFlags(), Rend::IndexBatch::kInElementBuffer);

    // Drops the buffers as well as switching the mode, so the second picture cannot come from
    // them.
    mesh->useClientArrays();
    const std::vector<uint8_t> fromClient = drawn(*mesh);
    EXPECT_EQ(mesh->getVertexBuffer(), 0u);
    EXPECT_TRUE(fromBuffers == fromClient) << "the two paths differ";

    const RendTest::Pixel centre = readPixel(renderer().getWindowWidth() / 2, renderer().getWindowHeight() / 2);
    // The grid's lower edge is at -0.8, which is (1 - 0.8) / 2 or a tenth of the window's height
    // from the bottom; two pixels more lands just inside it.
    const RendTest::Pixel edge = readPixel(renderer().getWindowWidth() / 2, renderer().getWindowHeight() / 10 + 2);
    EXPECT_GT(centre[0], 0) << "lit";
    EXPECT_NE(centre[0], edge[0]) << "shaded by the normals";
    EXPECT_EQ(readPixel(2, 2)[0], 0) << "outside the grid";
}

TEST_F(MeshGL, LostBuffersAreMadeAgainOnTheNextDraw)
{
    Ref<Mesh> mesh = domedGrid();
    const std::vector<uint8_t> before = drawn(*mesh);
    GLuint names[2] = {mesh->getVertexBuffer(), mesh->getIndexBuffer()};
    // Deleted directly through GL, so the mesh still holds both names and has to find out on the
    // next draw that they are dead.
    glDeleteBuffersARB(2, names);
    const std::vector<uint8_t> after = drawn(*mesh);
    // GL may hand out the freed names again, so the test asks whether they are live buffers and
    // not whether they changed.
    EXPECT_TRUE(glIsBufferARB(mesh->getVertexBuffer()));
    EXPECT_TRUE(glIsBufferARB(mesh->getIndexBuffer()));
    EXPECT_TRUE(before == after);
}

TEST_F(MeshGL, CreateBuffersAndUseClientArraysSwitchTheFlags)
{
    Ref<Mesh> mesh = domedGrid();
    // In these values 0x8 is buffer mode and 0x10 the deformable, client array mode; 0x1 is an
    // attribute bit that each switch must keep.
    mesh->setFlags(0x9);
    mesh->createBuffers();
    EXPECT_EQ(mesh->getFlags(), 0x9) << "already in buffer mode: buffers wait for the draw";
    EXPECT_EQ(mesh->getVertexBuffer(), 0u);

    mesh->setFlags(0x11);
    // From 0x11 the call clears 0x10 and sets 0x8, giving 0x9, and makes both buffers at once
    // without waiting for a draw.
    mesh->createBuffers();
    EXPECT_EQ(mesh->getFlags(), 0x9);
    EXPECT_NE(mesh->getVertexBuffer(), 0u);
    EXPECT_NE(mesh->getIndexBuffer(), 0u);
    EXPECT_EQ(mesh->getBatches()[0].getFlags(), Rend::IndexBatch::kInElementBuffer);

    mesh->useClientArrays();
    EXPECT_EQ(mesh->getFlags(), 0x11);
    EXPECT_EQ(mesh->getVertexBuffer(), 0u);
    EXPECT_EQ(mesh->getIndexBuffer(), 0u);
    // The batch flag must go along with the index buffer, or the next draw would take its indices
    // from an element buffer that is gone.
    EXPECT_EQ(mesh->getBatches()[0].getFlags(), 0);

    mesh->setFlags(0x1);
    mesh->useClientArrays();
    EXPECT_EQ(mesh->getFlags(), 0x1) << "not in buffer mode: no deformable flag";
    EXPECT_EQ(glError(), 0u);
}

TEST_F(MeshGL, TangentsAreBoundOnlyWhenEveryVertexHasOne)
{
    Ref<Mesh> withTangents = domedGrid();
    Ref<Mesh> without = SGTest::makeGrid(4, 4);
    without->buildBatches();
    for (uint16_t mode : {Mesh::kBuffers, Mesh::kClientArrays}) {
        for (Mesh* mesh : {withTangents.get(), without.get()}) {
            // Both meshes ask for tangents by flag, but only one has them, so the flag alone must
            // not enable the array on texture unit 1.
            mesh->setFlags(Mesh::kNormals | Mesh::kTexCoords | Mesh::kTangents | mode);
            mesh->bindArrays();
            const bool expected = !mesh->getTangents().empty();
            EXPECT_EQ(clientArrayEnabled(GL_TEXTURE_COORD_ARRAY, GL_TEXTURE1_ARB), expected) << "mode " << mode;
            EXPECT_TRUE(clientArrayEnabled(GL_TEXTURE_COORD_ARRAY)) << "mode " << mode;
            renderer().drawBatches(mesh->getBatches());
            mesh->unbindArrays();
            EXPECT_FALSE(clientArrayEnabled(GL_TEXTURE_COORD_ARRAY, GL_TEXTURE1_ARB));
            EXPECT_FALSE(clientArrayEnabled(GL_VERTEX_ARRAY));
            EXPECT_EQ(glError(), 0u) << "mode " << mode;
        }
    }
}

TEST_F(MeshGL, AMeshWithoutVerticesDrawsNothing)
{
    for (uint16_t mode : {Mesh::kBuffers, Mesh::kClientArrays}) {
        Mesh empty;
        empty.setFlags(Mesh::kNormals | Mesh::kTexCoords | mode);
        // The batch names vertices 0, 1 and 2, which do not exist; drawing it would read past the
        // empty vertex data.
        empty.getBatches().emplace_back();
        for (uint32_t index : {0u, 1u, 2u})
            empty.getBatches()[0].add(index);
        drawn(empty);
        EXPECT_EQ(empty.getVertexBuffer(), 0u);
        EXPECT_EQ(readPixel(320, 240)[0], 0);
        EXPECT_FALSE(clientArrayEnabled(GL_VERTEX_ARRAY));
    }
}

// Fixture for meshes that come through a resource or a show. It does not derive from GLTest, so
// its tests unbind the element buffer themselves at their end.
class MeshResourceGL : public SGTest::LibraryFixture {
protected:
    void SetUp() override
    {
        // The renderer comes first, because making buffers needs a current GL context.
        RendTest::glRenderer();
        LibraryFixture::SetUp();
    }
};

TEST_F(MeshResourceGL, DeformableWithBuffersGetsItsBuffersAtOnce)
{
    Ref<Mesh> grid = domedGrid();
    std::ostringstream msh;
    SG::writeMSH(msh, *grid);
    Ref<SG::MeshResource> resource(new SG::MeshResource);
    resource->setName("dome.msh");
    resource->setData(msh.str().data(), static_cast<uint32_t>(msh.str().size()));
    // 0x18 asks for buffer mode and deformable together, and has to be set before loadMesh, which
    // acts on it.
    resource->findPropertyAs<Core::IntegerProperty>("Flags")->setValue(0x18);
    resource->loadMesh();
    const Ref<Mesh>& mesh = resource->getMesh();
    ASSERT_TRUE(mesh);
    // 11 is 0x1 + 0x2 + 0x8: the deformable bit 0x10 is gone and buffer mode remains, as after
    // createBuffers. The buffers exist although nothing was drawn.
    EXPECT_EQ(mesh->getFlags(), 11);
    EXPECT_TRUE(glIsBufferARB(mesh->getVertexBuffer()));
    EXPECT_TRUE(glIsBufferARB(mesh->getIndexBuffer()));
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
}

} // namespace

namespace {

// The sample show as the tool writes it (without its track and music), read back as the
// player reads it: the torus is in the mesh library, prepared as its "Flags" say.
TEST_F(MeshResourceGL, SampleShowCarriesTheTorus)
{
    // The process id keeps test processes running side by side from overwriting each other's file.
    const std::filesystem::path file = std::filesystem::temp_directory_path() / ("mesh_sample_show-" + std::to_string(getpid()) + ".ppc");
    {
        Show::ShowWriter writer;
        Show::writeSampleShow(writer, {});
        for (const char* name : {"track.efx", "music.ogg"})
            writer.container().remove(writer.container().find(name));
        writer.save(file.string());
    }
    // Instances left from writing the show would answer the lookup below themselves; without them
    // the torus has to come from the file.
    SG::MeshLibrary::destroyInstance();
    Rend::ShaderLibrary::destroyInstance();

    Core::Ref<Core::PPCFormat> container(new Core::PPCFormat);
    container->load(file.string());
    std::filesystem::remove(file);
    Ref<Mesh> torus = SG::MeshLibrary::instance().find("torus.msh");
    ASSERT_TRUE(torus);
    // 0x14B is 0x140 + 0xB, and 0xB is the 11 seen in the test above.
    EXPECT_EQ(torus->getFlags(), 0x14B) << "buffers, edges and shadows over the reader's 11";
    // Three edges per triangle, each shared by two: 200 faces would give 300 edges.
    EXPECT_EQ(torus->getEdges().size(), torus->getFaceCount() * 3 / 2) << "closed: every edge has two faces";
    for (const SG::MeshEdge& edge : torus->getEdges())
        EXPECT_GE(edge.secondFace, 0);
    Rend::TextureLibrary::destroyInstance();
    Rend::FontLibrary::destroyInstance();
    Img::ImageLibrary::destroyInstance();
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
}

} // namespace

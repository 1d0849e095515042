// SG::Model without a window: its stream, what setting a mesh does to the node, and the
// per-frame restore of a deformable mesh's rest shape and the bounds that follow it.
#include "SG/support/LibraryFixture.h"
#include "SG/support/MeshFixtures.h"

#include "Core/stream/ClassRegistry.h"
#include "Core/stream/Stream.h"
#include "Rend/NoWindowRenderer.h"
#include "SG/core/Controller.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/mesh/Model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

using Core::Ref;
using SG::Mesh;
using SG::Model;

// Moves every vertex of its model's mesh by `offset` and doubles it, as a deformer would.
class PushController : public SG::Controller {
public:
    // The time is ignored, so each call does the same work, but calls add up: (-1, -1, -1) becomes
    // (0, -2, -2), and a second call without a restore makes it (2, -4, -4). The tests tell
    // restored from unrestored frames by this.
    void apply(float) override
    {
        // ownerAs gives null when the owner isn't a Model, and then nothing is moved.
        if (Model* model = ownerAs<Model>())
            for (SG::MeshVertex& v : model->getMesh()->getVertices())
                v.position = (v.position + offset) * 2.0f;
    }
    Math::Vector3 offset{1, 0, 0};
};

// A cube with corners at -1 and 1, put in the library so that a model's stream can find it by
// name. Its bounds are computed here because setMesh copies them to the node.
Ref<Mesh> libraryCube(const std::string& name, uint16_t flags)
{
    Ref<Mesh> cube = SGTest::makeCube();
    cube->setName(name);
    cube->setFlags(flags);
    cube->computeBounds();
    SG::MeshLibrary::instance().add(cube);
    return cube;
}

// Compares each component with gtest's float tolerance. `what` names the case in a failure.
void expectVector(const Math::Vector3& expected, const Math::Vector3& actual, const std::string& what)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x) << what;
    EXPECT_FLOAT_EQ(expected.y, actual.y) << what;
    EXPECT_FLOAT_EQ(expected.z, actual.z) << what;
}

// The model as a container stores it, through writeObject, so that readObject can make it again.
std::string frameOf(const Ref<Model>& model)
{
    std::ostringstream out;
    Core::writeObject(out, model);
    return out.str();
}

// The qualified call leaves out what Model adds after the node's data, which is the mesh name.
std::string nodePart(Model& model)
{
    std::ostringstream out;
    model.Node::write(out);
    return out.str();
}

class ModelTest : public SGTest::LibraryFixture {};

TEST_F(ModelTest, StreamRoundTripIsByteExactAndFindsTheMesh)
{
    const Ref<Mesh> cube = libraryCube("crate.msh", 0x109);
    Ref<Model> model(new Model);
    model->setName("crate");
    model->setPosition({1, 2, 3});
    model->setRotation({0.5f, 0, 0});
    // Set before the mesh, and kept because the mesh has 0x100. Without that bit setMesh would
    // clear it, and the check after reading would fail.
    model->setCastsShadows(true);
    model->setMesh(cube);

    const std::string frame = frameOf(model);
    std::istringstream in(frame);
    const Ref<Model> back = Core::readObject<Model>(in);
    ASSERT_TRUE(back);
    // The same object, not an equal one: the stream holds the mesh's name, and reading looks it up
    // in the library.
    EXPECT_EQ(back->getMesh(), cube);
    EXPECT_TRUE(back->castsShadows());
    EXPECT_EQ(frameOf(back), frame);
    // The frame ends with the 9 characters of the name and their terminating zero, 10 bytes in
    // all.
    EXPECT_EQ(frame.substr(frame.size() - 10), std::string("crate.msh") + '\0');
}

// A missing mesh is written as an empty name, of which only the terminator remains.
TEST_F(ModelTest, WithoutAMeshWritesOneZeroByteAfterTheNodePart)
{
    Ref<Model> model(new Model);
    model->setName("empty");
    std::ostringstream out;
    model->write(out);
    EXPECT_EQ(out.str(), nodePart(*model) + '\0');
}

TEST_F(ModelTest, UnknownOrEmptyMeshNameGivesNoMeshAUnitSphereAndNoDrawing)
{
    libraryCube("crate.msh", 0x9);
    for (const char* name : {"absent.msh", ""}) {
        Ref<Model> model(new Model);
        // A sphere unlike the unit sphere, so the checks below show that reading without a mesh
        // resets it.
        model->setBoundingSphere(Vis::BoundingSphere({4, 5, 6}, 7));
        std::ostringstream out;
        // The stream is put together by hand, node part and then name, because the model's own
        // write could not name a mesh that it doesn't have.
        model->Node::write(out);
        Core::writeString(out, name);
        std::istringstream in(out.str());
        model->read(in);
        EXPECT_FALSE(model->getMesh()) << name;
        expectVector(Math::Vector3(0, 0, 0), model->getBoundingSphere().getCenter(), name);
        EXPECT_EQ(model->getBoundingSphere().getRadius(), 1.0f) << name;

        // Drawing without a mesh must be harmless and must leave the counters at 0.
        RendTest::NoWindowRenderer renderer;
        model->draw(&renderer);
        EXPECT_EQ(renderer.getStatistics().drawCalls, 0) << name;
        EXPECT_EQ(renderer.getStatistics().objects, 0) << name;
    }
}

TEST_F(ModelTest, ACutStreamIsAnError)
{
    libraryCube("crate.msh", 0x9);
    Ref<Model> model(new Model);
    model->setMesh(SG::MeshLibrary::instance().find("crate.msh"));
    std::ostringstream out;
    model->write(out);
    const std::string bytes = out.str();
    // All the letters of the name are still there, yet the read must throw and not accept what it
    // has.
    std::istringstream cut(bytes.substr(0, bytes.size() - 1)); // no terminating zero
    Ref<Model> back(new Model);
    EXPECT_THROW(back->read(cut), std::runtime_error);
}

// `nodeCasts` is the node's setting before setMesh. The three flags after it are what is expected
// afterwards.
struct MeshCase {
    const char* name;
    uint16_t flags;
    bool nodeCasts;
    bool casts, transparent, restCopy;
    // gtest then prints the case by name and not as raw bytes.
    friend void PrintTo(const MeshCase& c, std::ostream* os) { *os << c.name; }
};

// A node casts if it did before and the mesh has 0x100. It is transparent if the mesh has 0x20,
// and it keeps a rest copy if the mesh has 0x10. 0x110 on a node that doesn't cast therefore gives
// a copy but no shadow.
const MeshCase kMeshCases[] = {
    {"Plain", 0x9, true, false, false, false},
    {"Caster", 0x109, true, true, false, false},
    {"CasterOnANodeThatDoesNotCast", 0x110, false, false, false, true},
    {"DeformableCaster", 0x111, true, true, false, true},
    {"Blended", 0x29, false, false, true, false},
};

class ModelMesh : public SGTest::LibraryFixture, public testing::WithParamInterface<MeshCase> {};

TEST_P(ModelMesh, SetMeshSetsTheNodeFromTheFlags)
{
    const MeshCase& c = GetParam();
    Ref<Mesh> cube = libraryCube("cube", c.flags);
    // These are not the cube's real bounds, so the checks show that setMesh copies them and
    // doesn't compute them again from the vertices.
    cube->getBounds().set({0.5f, 0, 0}, 3);
    Ref<Model> model(new Model);
    model->setCastsShadows(c.nodeCasts);
    // Starting out transparent shows that setMesh also clears the setting for an opaque mesh.
    model->setTransparent();
    model->setMesh(cube);
    EXPECT_EQ(model->castsShadows(), c.casts);
    EXPECT_EQ(model->isTransparent(), c.transparent);
    EXPECT_EQ(model->getRestPositions().size(), c.restCopy ? cube->getVertexCount() : 0u);
    expectVector(Math::Vector3(0.5f, 0, 0), model->getBoundingSphere().getCenter(), "");
    EXPECT_EQ(model->getBoundingSphere().getRadius(), 3.0f);
    EXPECT_TRUE(model->isDrawable());
}

// The case names become part of the test names, so they must be made of letters and digits,
// without spaces.
INSTANTIATE_TEST_SUITE_P(Flags, ModelMesh, testing::ValuesIn(kMeshCases),
                         [](const testing::TestParamInfo<MeshCase>& c) { return std::string(c.param.name); });

// setMesh can take shadow casting away but not give it: the plain mesh clears it, and the later
// caster leaves it off.
TEST_F(ModelTest, ANodeThatLostShadowCastingDoesNotGetItBack)
{
    Ref<Model> model(new Model);
    model->setCastsShadows(true);
    model->setMesh(libraryCube("plain", 0x9));
    model->setMesh(libraryCube("caster", 0x109));
    EXPECT_FALSE(model->castsShadows());
}

TEST_F(ModelTest, EachFrameStartsFromTheRestShapeWhenControllersDeform)
{
    Ref<Mesh> cube = libraryCube("soft", 0x11);
    Ref<Model> model(new Model);
    model->setMesh(cube);
    model->addController(Ref<SG::Controller>(new PushController));
    // updateTree restores the rest shape, runs the controllers and then takes the bounds. Vertex 0
    // goes from (-1, -1, -1) to (0, -2, -2) and vertex 7 from (1, 1, 1) to (4, 2, 2), alike in
    // each frame. Without the restore, the second frame would put vertex 0 at (2, -4, -4).
    for (float t : {0.0f, 0.5f, 1.0f}) {
        model->updateTree(t);
        expectVector(Math::Vector3(0, -2, -2), cube->getVertex(0).position, "frame at " + std::to_string(t));
        expectVector(Math::Vector3(4, 2, 2), cube->getVertex(7).position, "frame at " + std::to_string(t));
    }
    // Bounds of the deformed box (0..4, -2..2, -2..2).
    expectVector(Math::Vector3(2, 0, 0), model->getBoundingSphere().getCenter(), "");
    // 0.51 times the diagonal of the box: sides of 4 give sqrt(16 + 16 + 16) = sqrt(48), a radius
    // of about 3.53.
    EXPECT_FLOAT_EQ(model->getBoundingSphere().getRadius(), 0.51f * std::sqrt(48.0f));
    expectVector(Math::Vector3(2, 0, 0), cube->getBounds().getCenter(), "");
}

// Each case has one of the two conditions and lacks the other: 0x11 is deformable but has no
// controller, 0x9 has a controller but isn't deformable.
TEST_F(ModelTest, NothingIsRestoredWithoutControllersOrADeformableMesh)
{
    for (uint16_t flags : {uint16_t(0x11), uint16_t(0x9)}) {
        Ref<Mesh> cube = libraryCube("cube", flags);
        Ref<Model> model(new Model);
        model->setMesh(cube);
        if (flags == 0x9)
            model->addController(Ref<SG::Controller>(new PushController)); // pushes, never restored
        else
            cube->getVertex(0).position = {9, 9, 9};
        model->updateTree(0);
        model->updateTree(1);
        if (flags == 0x9) {
            expectVector(Math::Vector3(2, -4, -4), cube->getVertex(0).position, "pushed twice");
            EXPECT_EQ(model->getBoundingSphere().getRadius(), cube->getBounds().getRadius()) << "loaded bounds";
            // The vertices have moved, but the radius is still that of the loaded cube: sides of 2
            // give a diagonal of sqrt(12).
            EXPECT_FLOAT_EQ(cube->getBounds().getRadius(), 0.51f * std::sqrt(12.0f));
        } else {
            expectVector(Math::Vector3(9, 9, 9), cube->getVertex(0).position, "no controller");
        }
    }
}

// Streams name their classes, so "Model" must be known to the registry. The cast gives null if
// another class was made.
TEST_F(ModelTest, RegisteredAsModel)
{
    Ref<Core::Streamable> created = Core::ClassRegistry::instance().create("Model");
    EXPECT_TRUE(Core::refCast<Model>(created));
}

} // namespace

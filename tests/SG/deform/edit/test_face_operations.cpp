// The bevel and extrude controllers: installing an operation cuts its face loose, apply
// moves the cut face by the envelopes, declined operations, and the operations a scene
// stores: kept pending through a load, written back unchanged, never moving the mesh.
#include "SG/support/LibraryFixture.h"
#include "SG/support/MeshFixtures.h"
#include "SG/support/MorphFixtures.h"
#include "SG/support/StreamFixtures.h"

#include "Core/stream/ClassRegistry.h"
#include "SG/core/Group.h"
#include "SG/core/TransformController.h"
#include "SG/deform/edit/BevelController.h"
#include "SG/deform/edit/ExtrudeController.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/mesh/Model.h"
#include "SG/scene/Scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Core::Ref;
using Math::Vector3;
using SGTest::linearEnvelope;

// Used both as a stored direction and as a time or envelope value. It compares unequal to itself,
// so the tests check it with isnan or by comparing bytes.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

void expectAt(const Vector3& expected, const Vector3& actual, const std::string& what)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x) << what;
    EXPECT_FLOAT_EQ(expected.y, actual.y) << what;
    EXPECT_FLOAT_EQ(expected.z, actual.z) << what;
}

// Compares whole vertices, so a change to a normal or any other field counts as well as one to a
// position. Working on bytes also lets equal NaN patterns match, which a float comparison would
// not.
bool sameBytes(const std::vector<SG::MeshVertex>& a, const std::vector<SG::MeshVertex>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(SG::MeshVertex)) == 0;
}

// The indices the mesh's batches draw, in order.
std::vector<uint32_t> drawnIndices(const SG::Mesh& mesh)
{
    // Joins the batches into one list, so a test sees what would be drawn without depending on how
    // the faces are spread over batches.
    std::vector<uint32_t> indices;
    for (const Rend::IndexBatch& batch : mesh.getBatches())
        for (uint32_t i = 0; i < batch.getCount(); ++i)
            indices.push_back(batch.getIndex(i));
    return indices;
}

class FaceOperations : public SGTest::LibraryFixture {};

TEST_F(FaceOperations, ExtrudeCutsTheFaceLooseAndPushesItAlongTheDirection)
{
    const Ref<SG::Mesh> quad = SGTest::makeQuad();
    // Marks the normals with a length no unit normal has. If cutting or moving the face rebuilt
    // them, the expected value would be lost and the byte comparison at the end would fail.
    for (SG::MeshVertex& v : quad->getVertices())
        v.normal = Vector3(0, 0, 7); // no rebuild leaves this
    Ref<SG::ExtrudeController> extrude(new SG::ExtrudeController);
    Ref<SG::Model> model(new SG::Model);
    model->setMesh(quad);
    model->addController(extrude);

    // The return value is the operation's index in the controller's list. The cut takes place in
    // this call, before any update.
    EXPECT_EQ(extrude->addOperation(0, linearEnvelope(0, 1), {0, 0, 1}), 0);
    ASSERT_EQ(quad->getVertexCount(), 7u);
    // The quad's faces are (0, 1, 2) and (0, 2, 3), so corners 0 and 2 are shared. The three
    // copies are appended as 4, 5 and 6 and only the cut face is pointed at them. The other face
    // keeps its indices and stays where it is.
    const SG::MeshFace& cut = quad->getFace(0);
    EXPECT_EQ((std::vector<uint32_t>{cut.indices[0], cut.indices[1], cut.indices[2]}),
              (std::vector<uint32_t>{4, 5, 6}));
    const SG::MeshFace& kept = quad->getFace(1);
    EXPECT_EQ((std::vector<uint32_t>{kept.indices[0], kept.indices[1], kept.indices[2]}),
              (std::vector<uint32_t>{0, 2, 3}));
    // The drawn batches have to follow the cut too. If they still held the old indices, the moved
    // copies would not be drawn.
    EXPECT_EQ(drawnIndices(*quad), (std::vector<uint32_t>{4, 5, 6, 0, 2, 3}));
    // The operation remembers each corner as a pair of source and copy: its third corner is vertex
    // 2, copied to vertex 6.
    const SG::ExtrudeOperation& operation = extrude->getOperations().at(0);
    EXPECT_EQ(operation.cut.sourceVertices[2], 2);
    EXPECT_EQ(operation.cut.duplicateVertices[2], 6);

    // Taken after the cut, so it already has seven vertices and its first three are the sources
    // the copies are measured from.
    std::vector<SG::MeshVertex> before = quad->getVertices();
    model->updateTree(0.5f);
    for (uint32_t k = 0; k < 3; ++k) { // the face was (0, 1, 2)
        // The envelope from 0 to 1 gives 0.5 at time 0.5, and the direction turns that into a
        // shift of 0.5 along z. The position is worked from the source, not from the copy's
        // previous place.
        expectAt(before[k].position + Vector3(0, 0, 0.5f), quad->getVertex(4 + k).position,
                 "copy " + std::to_string(k));
        // Takes over the moved positions just checked, so that the comparison below fails on any
        // other difference, including a source that moved or a normal that changed.
        before[4 + k].position = quad->getVertex(4 + k).position;
    }
    EXPECT_TRUE(sameBytes(before, quad->getVertices())) << "only the copies' positions move";
}

TEST_F(FaceOperations, BevelScalesTheMovedFaceAlongTheDirection)
{
    const Ref<SG::Mesh> quad = SGTest::makeQuad();
    Ref<SG::BevelController> bevel(new SG::BevelController);
    const Ref<SG::Model> model(new SG::Model);
    model->setMesh(quad);
    model->addController(bevel);
    // The first envelope is the shift along the direction and the second is the scale, and
    // swapping them changes the result. The direction takes part in both, so an axis it leaves at
    // zero is flattened to zero.
    ASSERT_EQ(bevel->addOperation(0, linearEnvelope(1, 1), linearEnvelope(2, 2), {0, 0, 1}), 0);
    // Installed on the mesh that face 0 was already cut from. Its corners 0, 2 and 3 are copied
    // once more, to 7, 8 and 9, so the two faces share no vertex afterwards.
    EXPECT_EQ(bevel->addOperation(1, linearEnvelope(0, 1), linearEnvelope(1, 1), {1, 1, 1}), 1);

    model->updateTree(0.25f);
    // (source + (0, 0, 1)) * (0, 0, 2): every corner of face 0 lands on (0, 0, 2).
    for (uint32_t v = 4; v < 7; ++v)
        expectAt({0, 0, 2}, quad->getVertex(v).position, "face 0, vertex " + std::to_string(v));
    // (source + 0.25) * 1 for face 1's corners 0, 2 and 3.
    expectAt({0.25f, 0.25f, 0.25f}, quad->getVertex(7).position, "face 1 from corner 0");
    // Corner 2 lies at (1, 1, 0). The shift of 0.25 along (1, 1, 1) gives (1.25, 1.25, 0.25), and
    // the scale of 1 leaves that as it is.
    expectAt({1.25f, 1.25f, 0.25f}, quad->getVertex(8).position, "face 1 from corner 2");
    expectAt({0.25f, 1.25f, 0.25f}, quad->getVertex(9).position, "face 1 from corner 3");
    expectAt({1, 0, 0}, quad->getVertex(1).position, "a source stays");
}

Ref<SG::Model> quadModel(uint16_t flags)
{
    Ref<SG::Mesh> quad = SGTest::makeQuad();
    // The flags decide whether the mesh takes operations: these tests install on a quad with 0x11,
    // while the one with 0x9 is expected to decline.
    quad->setFlags(flags);
    Ref<SG::Model> model(new SG::Model);
    model->setMesh(quad);
    return model;
}

// The node each controller is attached to (none when null), and the face asked for.
struct Decline {
    const char* name;
    // A function rather than a ready node, because each test case needs new owners with meshes of
    // their own, and it needs two of them.
    Ref<SG::Node> (*makeOwner)();
    int32_t face;
    friend void PrintTo(const Decline& c, std::ostream* os) { *os << c.name; }
};

// The quad has two faces, so 0 and 1 are valid. The rows try the first index past the end, the
// first below zero and the lowest value of the type. The others ask for face 0, so there the owner
// or its mesh must be the reason for declining.
const Decline kDeclines[] = {
    {"Detached", [] { return Ref<SG::Node>(); }, 0},
    {"OnAGroup", [] { return Ref<SG::Node>(new SG::Group); }, 0},
    {"ModelWithoutMesh", [] { return Ref<SG::Node>(new SG::Model); }, 0},
    {"FaceEqualToTheCount", [] { return Ref<SG::Node>(quadModel(0x11)); }, 2},
    {"NegativeFace", [] { return Ref<SG::Node>(quadModel(0x11)); }, -1},
    {"LowestFace", [] { return Ref<SG::Node>(quadModel(0x11)); }, INT32_MIN},
    {"BufferMesh", [] { return Ref<SG::Node>(quadModel(0x9)); }, 0},
};

class Declined : public SGTest::LibraryFixture, public testing::WithParamInterface<Decline> {};

TEST_P(Declined, BothClassesReturnMinusOneAndLeaveTheMesh)
{
    Ref<SG::BevelController> bevel(new SG::BevelController);
    Ref<SG::ExtrudeController> extrude(new SG::ExtrudeController);
    // One owner for each class, so that a cut made by one controller could not affect the mesh the
    // other is tested on.
    const Ref<SG::Node> owners[] = {GetParam().makeOwner(), GetParam().makeOwner()};
    // Both owners come from the same function, so they are either both null or both set, and
    // checking the first is enough.
    if (owners[0]) {
        owners[0]->addController(bevel);
        owners[1]->addController(extrude);
    }
    const int32_t face = GetParam().face;
    EXPECT_EQ(bevel->addOperation(face, linearEnvelope(0, 1), linearEnvelope(1, 1), {0, 0, 1}), -1);
    EXPECT_EQ(extrude->addOperation(face, linearEnvelope(0, 1), {0, 0, 1}), -1);
    // A declined operation must not be kept as pending either. It leaves no entry in the list, or
    // it would be written to the stream later.
    EXPECT_TRUE(bevel->getOperations().empty());
    EXPECT_TRUE(extrude->getOperations().empty());
    for (const Ref<SG::Node>& owner : owners) {
        // The cast yields null for a null owner and for a group, and a model may have no mesh.
        // Where there is a mesh, four vertices show that no copies were added before the operation
        // was declined.
        if (auto* model = dynamic_cast<SG::Model*>(owner.get()); model && model->getMesh()) {
            EXPECT_EQ(model->getMesh()->getVertexCount(), 4u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Declined, testing::ValuesIn(kDeclines),
                         [](const testing::TestParamInfo<Decline>& c) { return std::string(c.param.name); });

TEST_F(FaceOperations, AMissingEnvelopeIsDeclined)
{
    const Ref<SG::Model> model = quadModel(0x11);
    Ref<SG::BevelController> bevel(new SG::BevelController);
    Ref<SG::ExtrudeController> extrude(new SG::ExtrudeController);
    model->addController(bevel);
    model->addController(extrude);
    // The bevel needs both envelopes, so each is left out in turn while the other one is present.
    EXPECT_EQ(bevel->addOperation(0, linearEnvelope(0, 1), nullptr, {0, 0, 1}), -1);
    EXPECT_EQ(bevel->addOperation(0, nullptr, linearEnvelope(0, 1), {0, 0, 1}), -1);
    EXPECT_EQ(extrude->addOperation(0, nullptr, {0, 0, 1}), -1);
    // Both controllers sit on the same model, so this one count covers all three declined calls.
    EXPECT_EQ(model->getMesh()->getVertexCount(), 4u);
}

TEST_F(FaceOperations, NonFiniteTimesAndEnvelopeValuesMoveNothing)
{
    const Ref<SG::Model> model = quadModel(0x11);
    Ref<SG::ExtrudeController> extrude(new SG::ExtrudeController);
    model->addController(extrude);
    // Installing succeeds although the envelope ends in NaN, so the values are not checked at this
    // point. The guard has to work each time the operation is applied.
    ASSERT_EQ(extrude->addOperation(0, linearEnvelope(0, kNaN), {0, 0, 1}), 0);
    const std::vector<SG::MeshVertex> before = model->getMesh()->getVertices();
    // Time 1 is finite but reaches the envelope's NaN end value. The other two are bad as times,
    // so both sources of a non-finite shift are covered.
    for (float t : {kNaN, 1.0f, std::numeric_limits<float>::infinity()}) {
        extrude->apply(t);
        EXPECT_TRUE(sameBytes(before, model->getMesh()->getVertices())) << t;
    }
}

// Stored operations: a bevel of three and an extrude of two, with faces and directions no
// mesh would accept, followed by a transform controller and the model's mesh name.
class StoredOperations : public SGTest::LibraryFixture {
protected:
    std::string envelope(float from, float to) const { return SGFixtures::frameOf(linearEnvelope(from, to)); }

    // Each operation is laid out as its face, the three components of its direction and then its
    // envelopes, shift before scale. Face -7, face 1000000 and the NaN direction are there to pass
    // through the load as stored, without being checked against a mesh.
    std::string bevelFrame() const
    {
        return SGTest::operationControllerFrame(
            "BevelController", "Bevel", 3,
            SGTest::operationBytes(0, 0, 0, 1, envelope(0, 1) + envelope(1, 2)) +
                SGTest::operationBytes(-7, kNaN, 1, 0, envelope(2, 3) + envelope(0, 0)) +
                SGTest::operationBytes(1000000, 1, 0, 0, envelope(1, 1) + envelope(-1, 5)));
    }
    // An extrude operation carries a single envelope. Faces 1 and 0 are ones the quad really has,
    // so keeping these pending cannot be put down to a bad index.
    std::string extrudeFrame() const
    {
        return SGTest::operationControllerFrame("ExtrudeController", "Lift", 2,
                                                SGTest::operationBytes(1, 0, 1, 0, envelope(0, 4)) +
                                                    SGTest::operationBytes(0, 0, 0, -1, envelope(3, 0)));
    }

    Ref<SG::Scene> storedScene()
    {
        Ref<SG::Mesh> quad = SGTest::makeQuad();
        quad->setName("quad");
        // The model's stream names its mesh and does not contain it, so the quad has to be in the
        // library for the load to find it.
        SG::MeshLibrary::instance().add(quad);
        Ref<SG::Model> model(new SG::Model);
        model->setName("panel");
        model->setMesh(quad);
        // The controllers are read from their frames and not built with addOperation, which would
        // decline face -7 and would cut the other faces at once.
        model->addController(SGFixtures::readFrame<SG::Controller>(bevelFrame()));
        model->addController(SGFixtures::readFrame<SG::Controller>(extrudeFrame()));
        // Comes after the two controllers under test, so a reader that took too many or too few
        // bytes for their operations would not find it.
        Ref<SG::TransformController> after(new SG::TransformController);
        after->setName("after");
        model->addController(after);
        Ref<SG::Scene> scene(new SG::Scene);
        scene->setName("stored");
        scene->setRoot(model);
        return scene;
    }
};

TEST_F(StoredOperations, LoadKeepsThemPendingAndWritesTheSameBytes)
{
    const std::string bytes = SGFixtures::frameOf(storedScene());
    EXPECT_NE(bytes.find(bevelFrame()), std::string::npos) << "written back as laid out";
    EXPECT_NE(bytes.find(extrudeFrame()), std::string::npos);

    const Ref<SG::Scene> scene = SGFixtures::readFrame<SG::Scene>(bytes);
    ASSERT_TRUE(scene);
    // Checked before any update, so the load alone must preserve everything, including the order
    // of the operations and the NaN component.
    EXPECT_EQ(SGFixtures::frameOf(scene), bytes);

    auto* model = dynamic_cast<SG::Model*>(scene->getRoot().get());
    ASSERT_TRUE(model);
    ASSERT_EQ(model->getControllerCount(), 3u);
    auto* bevel = dynamic_cast<SG::BevelController*>(model->getControllers()[0].get());
    auto* extrude = dynamic_cast<SG::ExtrudeController*>(model->getControllers()[1].get());
    ASSERT_TRUE(bevel && extrude);
    EXPECT_EQ(model->getControllers()[2]->getName(), "after");
    EXPECT_EQ(model->getMesh()->getName(), "quad");
    ASSERT_EQ(bevel->getOperations().size(), 3u);
    ASSERT_EQ(extrude->getOperations().size(), 2u);
    EXPECT_EQ(bevel->getOperations()[1].face, -7);
    EXPECT_TRUE(std::isnan(bevel->getOperations()[1].direction.x));
    // Evaluated at time 1, the second envelope of the third bevel ends at 5 and the first at 1, so
    // this also shows that the two were not swapped while reading.
    EXPECT_EQ(bevel->getOperations()[2].scaleEnvelope->evaluate(1), 5.0f);
    EXPECT_EQ(extrude->getName(), "Lift");
    for (const SG::BevelOperation& operation : bevel->getOperations())
        EXPECT_FALSE(operation.cut.installed());

    const std::vector<SG::MeshVertex> before = model->getMesh()->getVertices();
    // The bevel's first operation names face 0 with a usable direction and would move it if it
    // were installed. Unchanged bytes and four vertices show that an update neither installs nor
    // applies pending operations.
    scene->update(0.5f);
    EXPECT_EQ(model->getMesh()->getVertexCount(), 4u);
    EXPECT_TRUE(sameBytes(before, model->getMesh()->getVertices()));
}

TEST_F(StoredOperations, InstalledAndPendingOperationsWriteInListOrder)
{
    Ref<SG::ExtrudeController> extrude = SGFixtures::readFrame<SG::ExtrudeController>(extrudeFrame());
    const Ref<SG::Model> model = quadModel(0x11);
    model->addController(extrude);
    // The index is 2 because the two pending operations keep places 0 and 1. A new operation joins
    // the end of the same list and is installed even though those before it are not.
    EXPECT_EQ(extrude->addOperation(1, linearEnvelope(0, 1), {1, 0, 0}), 2);
    const std::string expected = SGTest::operationControllerFrame(
        "ExtrudeController", "Lift", 3,
        SGTest::operationBytes(1, 0, 1, 0, envelope(0, 4)) + SGTest::operationBytes(0, 0, 0, -1, envelope(3, 0)) +
            SGTest::operationBytes(1, 1, 0, 0, envelope(0, 1)));
    // The frame holds nothing about the cut, so an installed operation is written in the same form
    // as a pending one and would be pending after the next load.
    EXPECT_EQ(SGFixtures::frameOf(extrude), expected);
}

// The count claims over four billion operations while a single envelope's bytes follow. The word
// looked for in the message comes from comparing the count with what the stream has left, so the
// failure must come from that check and not from a failed allocation.
TEST_F(StoredOperations, CountsBeyondTheStreamFailBeforeAllocating)
{
    for (const char* className : {"BevelController", "ExtrudeController"}) {
        const std::string frame = SGTest::operationControllerFrame(className, "n", 0xFFFFFFFFu, envelope(0, 1));
        try {
            SGFixtures::readFrame<SG::Controller>(frame);
            ADD_FAILURE() << className << ": no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("exceeds"), std::string::npos) << e.what();
        }
    }
}

TEST_F(StoredOperations, EveryCutAndEveryForeignEnvelopeIsTheRegistrysError)
{
    // Covers each proper prefix of both frames, so a cut can fall in the count, in a face or
    // direction, or inside an envelope, and none of them may yield a controller.
    for (const std::string& frame : {bevelFrame(), extrudeFrame()})
        for (size_t keep = 0; keep < frame.size(); ++keep)
            EXPECT_THROW(SGFixtures::readFrame<SG::Controller>(frame.substr(0, keep)), std::runtime_error) << keep;

    // Two ways to be wrong: a real object that is not an envelope, and a class name that is not
    // registered. The second needs its zero byte added explicitly to end the name, and some bytes
    // after it so that the stream does not simply run out there.
    const std::string foreign[] = {SGFixtures::frameOf(Ref<SG::Group>(new SG::Group)),
                                   std::string("NoSuchEnvelope") + '\0' + std::string(16, '\0')};
    for (const std::string& object : foreign) {
        // The bevel's first envelope is good and its second is foreign, so the failure comes in
        // the middle of an operation. The extrude has the foreign object in its only envelope.
        const std::string bevel = SGTest::operationControllerFrame(
            "BevelController", "b", 1, SGTest::operationBytes(0, 0, 0, 1, envelope(0, 1) + object));
        const std::string extrude = SGTest::operationControllerFrame("ExtrudeController", "e", 1,
                                                                     SGTest::operationBytes(0, 0, 0, 1, object));
        for (const std::string& frame : {bevel, extrude}) {
            try {
                SGFixtures::readFrame<SG::Controller>(frame);
                ADD_FAILURE() << "no error";
            } catch (const std::runtime_error& e) {
                const std::string message = e.what();
                // Position 0 means the message has to begin with these words, so an error merely
                // wrapped in other text would not pass. The second check wants the message to say
                // what was found as well.
                EXPECT_EQ(message.find("unable to read "), 0u) << message;
                EXPECT_NE(message.find(" but found "), std::string::npos) << message;
            }
        }
    }
}

} // namespace

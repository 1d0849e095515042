/*
 * Makes a quad with its planes, batches and bounds computed, two-key envelopes, and controller
 * frames as raw bytes. The order of the writer calls is the frame layout. Strings from
 * operationBytes are joined by the caller and passed to operationControllerFrame, which puts the
 * header in front.
 */
#include "SG/support/MorphFixtures.h"

#include "SG/support/ByteWriter.h"
#include "SG/support/MeshFixtures.h"

namespace SGTest {

Core::Ref<SG::Mesh> makeQuad()
{
    Core::Ref<SG::Mesh> mesh(new SG::Mesh);
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& c : corners) {
        SG::MeshVertex v = vertexAt(c[0], c[1], 0, c[0], c[1]);
        v.normal = Math::Vector3(0, 0, 1);
        mesh->addVertex(v);
    }
    mesh->addFace(faceOf(0, 1, 2));
    mesh->addFace(faceOf(0, 2, 3));
    mesh->setFlags(SG::Mesh::kNormals | SG::Mesh::kClientArrays);
    mesh->computeFacePlanes();
    mesh->buildBatches();
    mesh->computeBounds();
    return mesh;
}

Core::Ref<Math::Envelope> linearEnvelope(float from, float to)
{
    Core::Ref<Math::Envelope> envelope(new Math::Envelope);
    // The value comes first, then the time.
    envelope->insertKey(Math::Envelope::makeLinearKey(from, 0));
    envelope->insertKey(Math::Envelope::makeLinearKey(to, 1));
    return envelope;
}

std::string operationBytes(int32_t face, float x, float y, float z, const std::string& envelopes)
{
    // A negative face keeps its bits: -1 is written as 0xFFFFFFFF.
    return SGFixtures::ByteWriter().u32(uint32_t(face)).vec3(x, y, z).raw(envelopes).bytes();
}

std::string operationControllerFrame(const char* className, const char* name, uint32_t count,
                                     const std::string& operations)
{
    // The count is written as given, not derived from the operations, so the caller must keep the
    // two in step.
    return SGFixtures::ByteWriter().str(className).u32(0).str(name).u32(count).raw(operations).bytes();
}

} // namespace SGTest

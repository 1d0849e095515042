/*
 * Cuts one triangle loose from its mesh and streams the fields that face operations have in
 * common. Callers get the mesh from meshToCut, which validates the face index, and pass both to
 * cutFace, which does no checks of its own.
 */
#include "SG/deform/edit/FaceCut.h"

#include "Core/stream/Stream.h"
#include "SG/core/StreamCheck.h"
#include "SG/core/StreamFields.h"
#include "SG/deform/DeformerFrame.h"

namespace SG {

Core::Ref<Mesh> meshToCut(const Controller& controller, int32_t face)
{
    Core::Ref<Mesh> mesh = deformableMesh(controller);
    // The sign test comes first, as a negative index cast to unsigned would turn into a huge one.
    if (!mesh || face < 0 || uint32_t(face) >= mesh->getFaceCount())
        return Core::Ref<Mesh>();
    return mesh;
}

FaceCut cutFace(Mesh& mesh, int32_t face)
{
    FaceCut cut;
    // In a mesh of 8 vertices, face (2, 5, 7) becomes (8, 9, 10), with 2, 5 and 7 kept as the
    // sources.
    for (int k = 0; k < 3; ++k) {
        const uint32_t source = mesh.getFace(uint32_t(face)).indices[k];
        const MeshVertex copy = mesh.getVertex(source); // addVertex may move the array
        const uint32_t duplicate = mesh.addVertex(copy);
        mesh.getFace(uint32_t(face)).indices[k] = duplicate;
        cut.sourceVertices[k] = int32_t(source);
        cut.duplicateVertices[k] = int32_t(duplicate);
    }
    mesh.buildBatches();
    if (mesh.hasFlags(Mesh::kEdges)) // the cut face no longer shares its edges
        mesh.buildEdges();
    return cut;
}

uint32_t readOperationCount(std::istream& in, size_t minBytesEach, const std::string& what)
{
    const uint32_t count = Core::readU32(in);
    // The count is used only once the read is known to have succeeded.
    checkStream(in, what);
    Core::checkCount(in, count, minBytesEach, what + " operations");
    return count;
}

void readFaceAndDirection(std::istream& in, int32_t& face, Math::Vector3& direction, const std::string& what)
{
    face = Core::readI32(in);
    direction = readVector3(in);
    checkStream(in, what);
}

void writeFaceAndDirection(std::ostream& out, int32_t face, const Math::Vector3& direction)
{
    Core::writeI32(out, face);
    writeVector3(out, direction);
}

} // namespace SG

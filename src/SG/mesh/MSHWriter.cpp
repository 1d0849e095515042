// writeMSH: Mesh -> MSH bytes.
#include "SG/mesh/MSHFormat.h"

#include "Core/stream/Stream.h"

#include <ostream>

namespace SG {

namespace {

void writeMaterialName(std::ostream& out, const Core::Ref<Rend::Shader>& material)
{
    Core::writeString(out, material ? material->getName() : std::string());
}

} // namespace

// Emits the sections in the order readMSH consumes them: magic, vertices, faces, batches, each
// list led by its 32-bit count. There are no tags or offsets, so a change of order or width here
// needs the same change in the reader.
void writeMSH(std::ostream& out, const Mesh& mesh)
{
    // Exactly 16 characters, leaving out the literal's terminating zero.
    out.write("MESH version 1.0", 16);
    Core::writeU32(out, mesh.getVertexCount());
    for (const MeshVertex& vertex : mesh.getVertices()) {
        // Eight floats make the 32-byte record that the reader copies straight into a MeshVertex.
        const float values[8] = {vertex.position.x, vertex.position.y, vertex.position.z, vertex.normal.x,
                                 vertex.normal.y,   vertex.normal.z,   vertex.u,          vertex.v};
        for (float value : values)
            Core::writeFloat(out, value);
    }
    Core::writeU32(out, mesh.getFaceCount());
    for (const MeshFace& face : mesh.getFaces()) {
        for (uint32_t index : face.indices)
            Core::writeU32(out, index);
        // Three indices and four plane floats make the 28 fixed bytes ahead of the name.
        for (float value : {face.plane.a, face.plane.b, face.plane.c, face.plane.d})
            Core::writeFloat(out, value);
        writeMaterialName(out, face.material);
    }
    Core::writeU32(out, static_cast<uint32_t>(mesh.getBatches().size()));
    for (const Rend::IndexBatch& batch : mesh.getBatches()) {
        writeMaterialName(out, batch.getShader());
        Core::writeU32(out, batch.getCount());
        for (uint32_t i = 0; i < batch.getCount(); ++i)
            Core::writeU32(out, batch.getIndex(i));
    }
}

} // namespace SG

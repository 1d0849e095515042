/*
 * Covers the mesh's lifetime, streaming, building and cost estimates. Vertices go in first, then
 * faces; buildBatches groups the faces' indices by material, and drawCost counts from those
 * batches. Adding a face does not update the batches, so they have to be built again afterwards.
 * heldBytes works from counts and flags, not from the derived lists, so account can run before
 * those lists exist.
 */
#include "SG/mesh/Mesh.h"

#include "Core/stream/Stream.h"

#include <cstdint>
#include <unordered_map>

namespace SG {

Mesh::Mesh() = default;

Mesh::Mesh(uint32_t vertexCount, uint32_t faceCount)
{
    reserve(vertexCount, faceCount);
}

Mesh::Mesh(const std::vector<MeshVertex>& newVertices, const std::vector<MeshFace>& newFaces)
{
    reserve(static_cast<uint32_t>(newVertices.size()), static_cast<uint32_t>(newFaces.size()));
    // The vertices must be in place before the loop, because addFace reads their positions.
    vertices = newVertices;
    for (const MeshFace& face : newFaces)
        addFace(face);
}

Mesh::~Mesh()
{
    deleteIndexBuffer();
    deleteVertexBuffer();
}

void Mesh::read(std::istream& in)
{
    name = Core::readString(in);
    const uint16_t low = Core::readByte(in);
    const uint16_t high = Core::readByte(in);
    // Low byte first: 0x0b followed by 0x01 gives 0x010b.
    flags = static_cast<uint16_t>(low | (high << 8));
}

void Mesh::write(std::ostream& out)
{
    Core::writeString(out, name);
    Core::writeByte(out, static_cast<uint8_t>(flags & 0xff));
    Core::writeByte(out, static_cast<uint8_t>(flags >> 8));
}

bool Mesh::reserve(uint32_t vertexCount, uint32_t faceCount)
{
    vertices.reserve(vertexCount);
    faces.reserve(faceCount);
    return true;
}

uint32_t Mesh::addVertex(const MeshVertex& vertex)
{
    vertices.push_back(vertex);
    return static_cast<uint32_t>(vertices.size() - 1);
}

uint32_t Mesh::addFace(const MeshFace& face)
{
    planesChanged();
    faces.push_back(face);
    MeshFace& added = faces.back();
    // The three indices must already name vertices. The computed area replaces whatever the passed
    // face carried.
    added.area = triangleArea(vertices[added.indices[0]].position, vertices[added.indices[1]].position,
                              vertices[added.indices[2]].position);
    return static_cast<uint32_t>(faces.size() - 1);
}

void Mesh::clearEdges()
{
    // Cleared together, since findEdge searches this list through edgeIndex and the two must
    // agree.
    edges.clear();
    faceEdges.clear();
    edgeIndex.clear();
}

void Mesh::reserveEdges(uint32_t edgeCount, uint32_t faceEdgeCount)
{
    edges.reserve(edgeCount);
    faceEdges.reserve(faceEdgeCount);
    edgeIndex.reserve(vertices.size(), edgeCount);
}

int32_t Mesh::addEdge(const MeshEdge& edge)
{
    // edgeIndex is not touched here; findEdge hands it the list at each lookup.
    edges.push_back(edge);
    return static_cast<int32_t>(edges.size() - 1);
}

// Works in two passes: the first gives each face a batch and counts its indices, the second copies
// them. Faces with materials A, B, A get batches 0, 1, 0, so batch 0 holds 6 indices and batch 1
// holds 3, in face order.
void Mesh::buildBatches()
{
    batches.clear();
    // Material object -> its batch; faces of one material usually come in runs, so the last
    // match is tried first.
    std::vector<uint32_t> pending;
    // Keyed by object, not name: two shaders with equal names get separate batches, and faces
    // without a material share one under null.
    std::unordered_map<const Rend::Shader*, uint32_t> batchOf;
    std::vector<uint32_t> faceBatch(faces.size());
    const Rend::Shader* lastMaterial = nullptr;
    // UINT32_MAX means no batch yet. lastMaterial alone cannot tell, because null is also a valid
    // material for the first face.
    uint32_t lastBatch = UINT32_MAX;
    for (size_t i = 0; i < faces.size(); ++i) {
        const Rend::Shader* material = faces[i].material.get();
        if (lastBatch == UINT32_MAX || material != lastMaterial) {
            const auto found = batchOf.find(material);
            if (found != batchOf.end()) {
                lastBatch = found->second;
            } else {
                lastBatch = static_cast<uint32_t>(batches.size());
                batchOf.emplace(material, lastBatch);
                batches.emplace_back();
                batches.back().setShader(faces[i].material);
                pending.push_back(0);
                if (material && material->isStateEnabled(Rend::State::Blend))
                    flags |= kBlended;
            }
            lastMaterial = material;
        }
        pending[lastBatch] += 3;
        faceBatch[i] = lastBatch;
    }
    // Each batch sized once and written through a cursor: no per-index growth check.
    std::vector<uint32_t*> cursors(batches.size());
    for (size_t b = 0; b < batches.size(); ++b) {
        batches[b].reserve(pending[b]);
        batches[b].setCount(pending[b]);
        // Taken after reserve, so that the cursor points into the storage the batch ends up with.
        cursors[b] = batches[b].getIndices();
    }
    for (size_t i = 0; i < faces.size(); ++i) {
        // A reference, so the advance carries over to the batch's next face; a copy would make
        // each face overwrite the first.
        uint32_t*& cursor = cursors[faceBatch[i]];
        for (uint32_t index : faces[i].indices)
            *cursor++ = index;
    }
}

Core::FrameCost Mesh::drawCost() const
{
    Core::FrameCost cost;
    if (vertices.empty() || faces.empty())
        return cost;
    // Batches of 6 and 3 indices count as 3 triangles and 2 draws.
    for (const Rend::IndexBatch& batch : batches)
        cost.triangles += double(batch.getCount() / 3);
    cost.draws = batches.empty() ? 1.0 : double(batches.size());
    return cost;
}

double Mesh::heldBytes() const
{
    const double vertexCount = double(vertices.size()), faceCount = double(faces.size());
    // Each face also brings its 3 batch indices, 12 bytes, as buildBatches copies every face once.
    double bytes = vertexCount * sizeof(MeshVertex) + faceCount * (sizeof(MeshFace) + 3 * sizeof(uint32_t));
    if (hasFlags(kEdges)) // three edges a face at most, and the face's own record
        bytes += faceCount * (3 * sizeof(MeshEdge) + sizeof(MeshFaceEdges));
    if (hasFlags(kEdgePlanes))
        bytes += faceCount * sizeof(MeshEdgePlanes);
    if (hasFlags(kTangents))
        bytes += vertexCount * sizeof(MeshTangent);
    // The GL copy: every attribute of a vertex at most, and the indices.
    return bytes + vertexCount * (sizeof(MeshVertex) + sizeof(MeshTangent)) + faceCount * 3 * sizeof(uint32_t);
}

void Mesh::account(const std::string& what)
{
    // The estimate is taken at this moment, so counts and flags should be final before the call.
    memory.reserve(heldBytes(), what);
}

Core::FrameCost Mesh::shadowVolumeCost() const
{
    Core::FrameCost cost;
    if (!hasFlags(kEdges | kCastsShadows) || faces.empty())
        return cost;
    cost.draws = 2;
    // One vertex stands for each face and each edge looked at: 4 faces and 6 edges give 10.
    cost.vertices = double(faces.size()) + double(edges.size());
    return cost;
}

} // namespace SG

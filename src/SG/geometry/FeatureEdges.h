// Feature edges: the mesh edges an outline or a light shaft draws: every border edge (one
// face) and every crease whose two faces meet at more than a threshold angle, whichever way
// their normals point. Reads the edge records and face planes; changes nothing.
#pragma once

#include "Core/budget/FrameCost.h"
#include "Core/budget/MemoryBudget.h"
#include "Math/Scalar.h"
#include "SG/mesh/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace SG {

constexpr float kDefaultEdgeAngle = 60; // degrees

// Applies a new threshold (clamped to 0 … 90 degrees) only when it moves by more than one
// degree, so a slowly animated angle does not reselect every frame. True when it changed.
inline bool changeEdgeAngle(float& edgeAngle, float degrees)
{
    const float clamped = Math::clamp(degrees, 0.0f, 90.0f);
    if (!(std::fabs(edgeAngle - clamped) > 1))
        return false;
    edgeAngle = clamped;
    return true;
}

// True when the mesh carries edge records to select from.
inline bool hasEdgeRecords(const Mesh& mesh)
{
    return mesh.hasFlags(Mesh::kEdges) && !mesh.getEdges().empty();
}

// Puts a node's copies of the mesh's feature edges (`bytesPerEdge` each, every edge record
// counted) on the memory account before they are made; `node` names the node.
inline void reserveFeatureEdges(Core::MemoryBudget::Reservation& memory, const Mesh* mesh, double bytesPerEdge,
                                const std::string& node)
{
    const size_t edges = mesh && hasEdgeRecords(*mesh) ? mesh->getEdges().size() : 0;
    memory.reserve(double(edges) * bytesPerEdge, node + ": copies of " + std::to_string(edges) + " edges");
}

// The most a frame of feature edges can cost, counting every edge record as selected: a
// draw of a quad per edge (`verticesPerEdge` placed, `bytesPerEdge` held), or with
// `selecting`, the selection itself (each edge tested, `verticesPerEdge` written).
inline Core::FrameCost featureEdgeCost(const Mesh& mesh, bool selecting, double verticesPerEdge,
                                       double bytesPerEdge = 0)
{
    if (!hasEdgeRecords(mesh))
        return {};
    const double edges = double(mesh.getEdges().size());
    Core::FrameCost cost;
    cost.vertices = verticesPerEdge * edges;
    if (selecting) {
        cost.updates = edges;
        return cost;
    }
    cost.triangles = 2 * edges;
    cost.draws = 1;
    cost.bytes = bytesPerEdge * edges;
    return cost;
}

// Calls select(a, b) with the vertex indices of each feature edge, in mesh edge order.
// Records that name a vertex or face the mesh does not have (-1 vertices among them) are
// skipped: the mesh is shared and its records are not trusted to match its arrays.
template <class Select>
void forEachFeatureEdge(const Mesh& mesh, float edgeAngleDegrees, Select select)
{
    const uint32_t vertexCount = mesh.getVertexCount();
    const int64_t faceCount = mesh.getFaceCount();
    const float threshold = Math::degToRad(edgeAngleDegrees);
    for (const MeshEdge& edge : mesh.getEdges()) {
        if (edge.a >= vertexCount || edge.b >= vertexCount || edge.firstFace < 0 || edge.firstFace >= faceCount)
            continue;
        if (edge.secondFace != -1) {
            if (edge.secondFace < 0 || edge.secondFace >= faceCount)
                continue;
            const Math::Vector3 na = mesh.getFace(static_cast<uint32_t>(edge.firstFace)).plane.getNormal();
            const Math::Vector3 nb = mesh.getFace(static_cast<uint32_t>(edge.secondFace)).plane.getNormal();
            const float cosine = std::min(std::fabs(na.dot(nb)), 1.0f);
            if (!(std::acos(cosine) > threshold))
                continue;
        }
        select(edge.a, edge.b);
    }
}

} // namespace SG

// Mesh: edges and face-edge records from the faces, in face and corner order; each side's
// edge is looked up through the edge index, so the build stays linear.
#include "SG/mesh/Mesh.h"

namespace SG {

void Mesh::buildEdges()
{
    flags |= kEdges;
    clearEdges();
    reserveEdges(3 * getFaceCount(), getFaceCount());
    for (uint32_t i = 0; i < getFaceCount(); ++i) {
        const auto face = static_cast<int32_t>(i);
        MeshFaceEdges record;
        for (int j = 0; j < 3; ++j) {
            const uint32_t a = faces[i].indices[j];
            const uint32_t b = faces[i].indices[(j + 1) % 3];
            int32_t e = findEdge(a, b);
            if (e < 0) {
                e = addEdge({a, b, face, -1});
            } else if (edges[e].secondFace == face) {
                edges[e].firstFace = face;
            } else {
                edges[e].secondFace = face; // a third face on an edge replaces the second
            }
            record.edges[j] = e;
        }
        faceEdges.push_back(record);
    }
    linkFaceNeighbours();
}

void Mesh::linkFaceNeighbours()
{
    for (size_t k = 0; k < faceEdges.size(); ++k) {
        MeshFaceEdges& record = faceEdges[k];
        for (int l = 0; l < 3; ++l) {
            if (record.edges[l] < 0)
                continue;
            const MeshEdge& edge = edges[record.edges[l]];
            record.neighbours[l] = edge.firstFace == static_cast<int32_t>(k) ? edge.secondFace : edge.firstFace;
        }
    }
}

} // namespace SG

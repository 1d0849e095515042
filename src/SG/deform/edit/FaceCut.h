// What the bevel and extrude controllers share: the face an operation moves is cut loose
// from its neighbours (its corners copied to new vertices that only it uses), and each
// apply rewrites the copies from the corners they were made of. Operations that could not
// be installed (read before the controller had a model) are kept as pending records: they
// stream back unchanged and never move anything.
#pragma once

#include "Core/Ref.h"
#include "Core/budget/FrameCost.h"
#include "Math/Vector3.h"
#include "SG/mesh/Mesh.h"

#include <cmath>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace SG {

class Controller;

// The corners of one operation's face: before the cut, and the copies the face now uses.
// All -1 while the operation is pending.
struct FaceCut {
    int32_t sourceVertices[3] = {-1, -1, -1};
    int32_t duplicateVertices[3] = {-1, -1, -1};

    bool installed() const { return duplicateVertices[0] >= 0; }
};

// The mesh an operation on `face` may be installed on: the controller's deformable mesh
// (see deformableMesh) when the face index names one of its faces; otherwise null.
Core::Ref<Mesh> meshToCut(const Controller& controller, int32_t face);

// Copies the face's three corners to new vertices, points the face at them and rebuilds
// what the mesh derives from its face indices (its batches, and its edges when it has
// them), so the cut face draws. The face's plane and the copies' normals stay as they were.
FaceCut cutFace(Mesh& mesh, int32_t face);

// Rewrites each copy of an installed cut with move(position of its source). A cut whose
// indices no longer fit the mesh (the model's mesh was replaced) moves nothing.
template <class Move>
void moveCut(Mesh& mesh, const FaceCut& cut, Move&& move)
{
    const int64_t count = mesh.getVertexCount();
    for (int k = 0; k < 3; ++k)
        if (cut.sourceVertices[k] < 0 || cut.sourceVertices[k] >= count || cut.duplicateVertices[k] < 0 ||
            cut.duplicateVertices[k] >= count)
            return;
    for (int k = 0; k < 3; ++k)
        mesh.getVertex(uint32_t(cut.duplicateVertices[k])).position =
            move(mesh.getVertex(uint32_t(cut.sourceVertices[k])).position);
}

// The work of one apply over a list of operations: the three copies of each installed cut
// moved (no normals are rebuilt); pending operations move nothing.
template <class Operations>
Core::FrameCost cutCost(const Operations& operations)
{
    Core::FrameCost cost;
    for (const auto& operation : operations)
        if (operation.cut.installed())
            cost.vertices += 3;
    return cost;
}

inline bool isFinite(const Math::Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The operation count, checked against the bytes left for operations of at least
// `minBytesEach` bytes.
uint32_t readOperationCount(std::istream& in, size_t minBytesEach, const std::string& what);

// An operation's face and direction (i32, then 3 x f32); the stream must hold them.
void readFaceAndDirection(std::istream& in, int32_t& face, Math::Vector3& direction, const std::string& what);
void writeFaceAndDirection(std::ostream& out, int32_t face, const Math::Vector3& direction);

} // namespace SG

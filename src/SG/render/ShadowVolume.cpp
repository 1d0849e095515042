#include "SG/render/ShadowVolume.h"

#include "SG/mesh/Mesh.h"

#include <limits>
#include <vector>

namespace SG {

namespace {

using Volume = std::vector<Math::Vector4>;

// Each face's backFacing again, packed: the silhouette walk reads it at random face indices,
// and a byte array stays in cache where the faces do not. Grows with the largest mesh and
// is reused (one thread draws).
std::vector<uint8_t>& facingScratch(size_t faceCount)
{
    static std::vector<uint8_t> awayFromLight;
    if (awayFromLight.size() < faceCount)
        awayFromLight.resize(faceCount);
    return awayFromLight;
}

Volume& startVolume(Mesh& mesh)
{
    Volume& volume = mesh.getShadowVolume();
    volume.clear(); // keeps its storage from frame to frame
    if (volume.capacity() == 0)
        volume.reserve(3 * size_t(mesh.getFaceCount()));
    return volume;
}

// The volume being built, and whether it already holds more than the frame can take.
struct Build {
    Build(Mesh& mesh, size_t mostTriangles)
        : volume(startVolume(mesh)),
          mostVertices(mostTriangles > std::numeric_limits<size_t>::max() / 3 ? std::numeric_limits<size_t>::max()
                                                                             : 3 * mostTriangles)
    {
    }
    bool full() const { return volume.size() > mostVertices; }

    Volume& volume;
    const size_t mostVertices;
};

// Writes only a change: an unchanged light leaves the faces' cache lines clean.
void markBackFacing(MeshFace& face, uint8_t* packed, bool away)
{
    if (face.backFacing != uint8_t(away))
        face.backFacing = uint8_t(away);
    *packed = uint8_t(away);
}

Math::Vector4 corner(const Mesh& mesh, uint32_t vertex, float w)
{
    return {mesh.getVertex(vertex).position, w};
}

// The face's corners with w, in order or reversed.
void appendFace(const MeshVertex* vertices, Volume& volume, const MeshFace& face, float w)
{
    for (uint32_t index : face.indices)
        volume.emplace_back(vertices[index].position, w);
}

void appendFaceReversed(const MeshVertex* vertices, Volume& volume, const MeshFace& face, float w)
{
    for (int c = 2; c >= 0; --c)
        volume.emplace_back(vertices[face.indices[c]].position, w);
}

// Two triangles from each silhouette edge to infinity, wound to face out of the volume.
void appendSides(const Mesh& mesh, const uint8_t* away, Build& build, bool openEdgesCount)
{
    Volume& volume = build.volume;
    for (const MeshEdge& edge : mesh.getEdges()) {
        if (build.full())
            return;
        const bool t = away[edge.firstFace] != 0;
        bool u = !t; // an open edge is on the silhouette, when it counts at all
        if (edge.secondFace >= 0)
            u = away[edge.secondFace] != 0;
        else if (!openEdgesCount)
            continue;
        if (t == u)
            continue;
        const Math::Vector4 a = corner(mesh, edge.a, 1), b = corner(mesh, edge.b, 1);
        const Math::Vector4 aFar(a.x, a.y, a.z, 0), bFar(b.x, b.y, b.z, 0);
        if (t)
            volume.insert(volume.end(), {a, b, bFar, a, bFar, aFar});
        else
            volume.insert(volume.end(), {b, a, aFar, b, aFar, bFar});
    }
}

// Marks each face's backFacing by `turnedAway` (face → bool) and packs it for the sides.
template <typename TurnedAway>
const uint8_t* classifyFaces(Mesh& mesh, TurnedAway turnedAway)
{
    uint8_t* const away = facingScratch(mesh.getFaceCount()).data();
    uint8_t* packed = away;
    for (MeshFace& face : mesh.getFaces())
        markBackFacing(face, packed++, turnedAway(face));
    return away;
}

// The faces towards the light, as they are.
void appendFrontCap(const Mesh& mesh, const uint8_t* away, Build& build)
{
    const MeshVertex* vertices = mesh.getVertices().data();
    for (const MeshFace& face : mesh.getFaces()) {
        if (build.full())
            return;
        if (!*away++)
            appendFace(vertices, build.volume, face, 1);
    }
}

} // namespace

// Both builds classify the faces in one walk, then write the sides in edge order, the front
// cap and the back part, each in face order, until the volume is whole or full.
void buildPointLightShadowVolume(Mesh& mesh, const Math::Vector3& lightPosition, size_t mostTriangles)
{
    const Vis::BoundingSphere& bounds = mesh.getBounds();
    const bool backCap = bounds.getCenter().distance(lightPosition) > bounds.getRadius();
    Build build(mesh, mostTriangles);
    const uint8_t* away =
        classifyFaces(mesh, [&](const MeshFace& face) { return face.plane.distance(lightPosition) < 0; });
    appendSides(mesh, away, build, true);
    appendFrontCap(mesh, away, build);
    if (!backCap)
        return;
    const MeshVertex* vertices = mesh.getVertices().data();
    for (const MeshFace& face : mesh.getFaces()) {
        if (build.full())
            return;
        if (*away++)
            appendFace(vertices, build.volume, face, 0);
    }
}

void buildDirectionalLightShadowVolume(Mesh& mesh, const Math::Vector3& towardsLight, size_t mostTriangles)
{
    Build build(mesh, mostTriangles);
    const uint8_t* away =
        classifyFaces(mesh, [&](const MeshFace& face) { return face.plane.getNormal().dot(towardsLight) < 0; });
    appendSides(mesh, away, build, false);
    appendFrontCap(mesh, away, build);
    // Every face at infinity; those towards the light turned over.
    const MeshVertex* vertices = mesh.getVertices().data();
    for (const MeshFace& face : mesh.getFaces()) {
        if (build.full())
            return;
        if (*away++)
            appendFace(vertices, build.volume, face, 0);
        else
            appendFaceReversed(vertices, build.volume, face, 0);
    }
}

} // namespace SG

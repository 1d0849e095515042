// Mesh: normals, face and edge planes, tangents and bounds.
#include "SG/mesh/Mesh.h"

#include "Rend/LayerBound.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace SG {

namespace {

// Vector3::normalize without its branch on the length, so that the loops around it stay flat.
inline void normalizeInPlace(Math::Vector3& n)
{
    const float lengthSquared = n.dot(n);
    n *= lengthSquared > 0 ? 1.0f / std::sqrt(lengthSquared) : 0.0f;
}

// 1 / sqrt(squares[i]) into inverses[i] (0 where the square is 0), and sqrt(squares[i]) into
// lengths[i], for count entries. Four at a time where SSE has them: its square roots and
// divides are rounded as the scalar ones are, so the bits are the same.
void inverseLengths(const float* squares, float* lengths, float* inverses, size_t count)
{
    size_t i = 0;
#if defined(__SSE__)
    const __m128 one = _mm_set1_ps(1.0f), zero = _mm_setzero_ps();
    for (; i + 4 <= count; i += 4) {
        const __m128 length = _mm_sqrt_ps(_mm_loadu_ps(squares + i));
        _mm_storeu_ps(lengths + i, length);
        _mm_storeu_ps(inverses + i, _mm_and_ps(_mm_cmpgt_ps(length, zero), _mm_div_ps(one, length)));
    }
#endif
    for (; i < count; ++i) {
        lengths[i] = std::sqrt(squares[i]);
        inverses[i] = lengths[i] > 0 ? 1.0f / lengths[i] : 0.0f;
    }
}

} // namespace

void Mesh::computeNormals()
{
    planesChanged();
    MeshVertex* const v = vertices.data();
    const size_t vertexCount = vertices.size();
    for (size_t i = 0; i < vertexCount; ++i)
        v[i].normal = Math::Vector3();
    // A block of faces at a time: first their normals summed into the vertices (the plane keeps
    // each unscaled normal), then, while the block is still in cache, their areas and unit
    // planes. Apart, the square roots and divides of a block run several at once instead of
    // holding up the sums; the arithmetic is the one-pass loop's, so are the results.
    constexpr size_t kBlock = 256;
    float squares[kBlock], lengths[kBlock], inverses[kBlock];
    MeshFace* const f = faces.data();
    const size_t faceCount = faces.size();
    for (size_t first = 0; first < faceCount; first += kBlock) {
        const size_t count = std::min(faceCount - first, kBlock);
        MeshFace* const block = f + first;
        for (size_t i = 0; i < count; ++i) {
            MeshFace& face = block[i];
            const uint32_t i0 = face.indices[0], i1 = face.indices[1], i2 = face.indices[2];
            const Math::Vector3 p0 = v[i0].position, p1 = v[i1].position, p2 = v[i2].position;
            const Math::Vector3 n = (p1 - p0).cross(p2 - p1); // length: twice the area
            v[i0].normal += n;
            v[i1].normal += n;
            v[i2].normal += n;
            face.plane.set(n.x, n.y, n.z, 0);
            squares[i] = n.dot(n);
        }
        inverseLengths(squares, lengths, inverses, count);
        for (size_t i = 0; i < count; ++i) {
            MeshFace& face = block[i];
            face.area = 0.5f * lengths[i];
            const Math::Vector3 unit = face.plane.getNormal() * inverses[i];
            face.plane.set(unit.x, unit.y, unit.z, -unit.dot(v[face.indices[0]].position));
        }
    }
    for (size_t i = 0; i < vertexCount; ++i)
        normalizeInPlace(v[i].normal);
}

void Mesh::computeFacePlanes()
{
    planesChanged();
    for (MeshFace& face : faces) {
        const Math::Vector3& p0 = vertices[face.indices[0]].position;
        const Math::Vector3& p1 = vertices[face.indices[1]].position;
        const Math::Vector3& p2 = vertices[face.indices[2]].position;
        face.plane.setFromPoints(p0, p1, p2);
        face.area = triangleArea(p0, p1, p2);
    }
}

void Mesh::computeVertexNormals()
{
    flags |= kNormals;
    for (MeshVertex& vertex : vertices)
        vertex.normal = Math::Vector3();
    for (const MeshFace& face : faces) {
        const Math::Vector3 weighted = face.plane.getNormal() * face.area;
        for (uint32_t index : face.indices)
            vertices[index].normal += weighted;
    }
    for (MeshVertex& vertex : vertices)
        normalizeInPlace(vertex.normal);
}

void Mesh::computeEdgePlanes()
{
    planesChanged();
    flags |= kEdgePlanes;
    edgePlanes.clear();
    edgePlanes.reserve(faces.size());
    for (const MeshFace& face : faces) {
        const Math::Vector3 n = face.plane.getNormal();
        MeshEdgePlanes record;
        for (int j = 0; j < 3; ++j) {
            const Math::Vector3& start = vertices[face.indices[j]].position;
            const Math::Vector3& end = vertices[face.indices[(j + 1) % 3]].position;
            const Math::Vector3 m = n.cross(end - start).normalize();
            record.planes[j].set(m.x, m.y, m.z, -m.dot(start));
        }
        edgePlanes.push_back(record);
    }
}

void Mesh::computeTangents()
{
    flags |= kTangents;
    // Each record first sums the texture directions of the faces around its vertex: the u
    // direction in the tangent, the v direction in the bitangent.
    tangents.assign(vertices.size(), MeshTangent());
    for (const MeshFace& face : faces) {
        const MeshVertex& v0 = vertices[face.indices[0]];
        const MeshVertex& v1 = vertices[face.indices[1]];
        const MeshVertex& v2 = vertices[face.indices[2]];
        const Math::Vector3 e1 = v1.position - v0.position;
        const Math::Vector3 e2 = v2.position - v0.position;
        const float s1 = v1.u - v0.u, t1 = v1.v - v0.v;
        const float s2 = v2.u - v0.u, t2 = v2.v - v0.v;
        const float determinant = s1 * t2 - s2 * t1;
        if (determinant == 0)
            continue; // no texture direction to follow
        const float r = 1.0f / determinant;
        const Math::Vector3 sDir = (e1 * t2 - e2 * t1) * r;
        const Math::Vector3 tDir = (e2 * s1 - e1 * s2) * r;
        for (uint32_t index : face.indices) {
            tangents[index].tangent += sDir;
            tangents[index].bitangent += tDir;
        }
    }
    for (size_t i = 0; i < vertices.size(); ++i) {
        const Math::Vector3& n = vertices[i].normal;
        MeshTangent& record = tangents[i];
        const Math::Vector3 s = record.tangent, t = record.bitangent;
        record.tangent = (s - n * n.dot(s)).normalize();
        record.handedness = n.cross(s).normalize().dot(t) < 0 ? -1.0f : 1.0f;
        record.bitangent = n.cross(record.tangent) * record.handedness;
    }
}

void Mesh::computeBounds()
{
    if (vertices.empty())
        return;
    Math::Vector3 low = vertices[0].position, high = low;
    for (const MeshVertex& vertex : vertices) {
        const Math::Vector3& p = vertex.position;
        low.set(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high.set(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    const Math::Vector3 diagonal = high - low;
    bounds.set(low + diagonal * 0.5f, 0.51f * diagonal.length());

    Rend::LayerBound bound;
    const size_t count = vertices.size();
    for (const MeshFace& face : faces)
        if (face.indices[0] < count && face.indices[1] < count && face.indices[2] < count)
            bound.add(vertices[face.indices[0]].position, vertices[face.indices[1]].position,
                      vertices[face.indices[2]].position);
    layers = bound.layers();
}

} // namespace SG

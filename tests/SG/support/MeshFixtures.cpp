/*
 * Builds small meshes in code. vertexAt and faceOf each fill one element, and makeCube and
 * makeGrid add all their vertices before the faces that index them. Neither asks for normals,
 * edges or bounds; castingShadows computes those on the mesh it is handed and returns that same
 * mesh.
 */
#include "SG/support/MeshFixtures.h"

#include <utility>

namespace SGTest {

SG::MeshVertex vertexAt(float x, float y, float z, float u, float v)
{
    SG::MeshVertex vertex;
    vertex.position.set(x, y, z);
    vertex.u = u;
    vertex.v = v;
    return vertex;
}

SG::MeshFace faceOf(uint32_t a, uint32_t b, uint32_t c, const Core::Ref<Rend::Shader>& material)
{
    SG::MeshFace face;
    face.indices[0] = a;
    face.indices[1] = b;
    face.indices[2] = c;
    face.material = material;
    return face;
}

Core::Ref<SG::Mesh> makeCube()
{
    Core::Ref<SG::Mesh> mesh(new SG::Mesh(8, 12));
    for (uint32_t i = 0; i < 8; ++i)
        mesh->addVertex(vertexAt(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f));
    for (int axis = 0; axis < 3; ++axis) {
        const uint32_t bit = 1u << axis, u = 1u << ((axis + 1) % 3), v = 1u << ((axis + 2) % 3);
        for (uint32_t side : {0u, bit}) {
            // Counter-clockwise seen from outside: u then v on the positive side, reversed on the other.
            uint32_t quad[4] = {side, side | u, side | u | v, side | v};
            if (!side)
                std::swap(quad[1], quad[3]);
            // Starting at an even corner makes c0 to c2 the even diagonal. On the +X side quad is
            // {1, 3, 7, 5}; corner 1 has one bit set, so start is 1 and the faces are (3, 7, 5)
            // and (3, 5, 1).
            const int start = __builtin_popcount(quad[0]) % 2 == 0 ? 0 : 1; // a corner of even bit count
            const uint32_t c0 = quad[start], c1 = quad[start + 1], c2 = quad[(start + 2) % 4], c3 = quad[(start + 3) % 4];
            mesh->addFace(faceOf(c0, c1, c2));
            mesh->addFace(faceOf(c0, c2, c3));
        }
    }
    return mesh;
}

Core::Ref<SG::Mesh> makeGrid(uint32_t columns, uint32_t rows, const Core::Ref<Rend::Shader>& material)
{
    const uint32_t stride = columns + 1;
    Core::Ref<SG::Mesh> mesh(new SG::Mesh(stride * (rows + 1), 2 * columns * rows));
    // Both counts must be at least 1, since a zero makes a texture coordinate 0 / 0.
    for (uint32_t y = 0; y <= rows; ++y)
        for (uint32_t x = 0; x <= columns; ++x)
            mesh->addVertex(vertexAt(float(x), float(y), 0, float(x) / float(columns), float(y) / float(rows)));
    for (uint32_t y = 0; y < rows; ++y) {
        for (uint32_t x = 0; x < columns; ++x) {
            // With two columns the stride is 3, so cell (1, 1) has corner 4 and faces (4, 5, 8)
            // and (4, 8, 7).
            const uint32_t corner = y * stride + x;
            mesh->addFace(faceOf(corner, corner + 1, corner + stride + 1, material));
            mesh->addFace(faceOf(corner, corner + stride + 1, corner + stride, material));
        }
    }
    return mesh;
}

Core::Ref<SG::Mesh> castingShadows(Core::Ref<SG::Mesh> mesh)
{
    mesh->computeNormals();
    mesh->buildEdges();
    // Adds to the flags already set instead of replacing them.
    mesh->setFlags(mesh->getFlags() | SG::Mesh::kEdges | SG::Mesh::kCastsShadows);
    mesh->computeBounds();
    return mesh;
}

} // namespace SGTest

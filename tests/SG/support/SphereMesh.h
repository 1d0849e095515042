// SphereMesh: a closed latitude-longitude sphere with shared vertices (one at each pole),
// face planes, edges and bounds, flagged to cast shadows: the shadow-volume tests' and
// benchmarks' large caster. 2 · slices · (stacks - 1) triangles.
#pragma once

#include "Core/Ref.h"
#include "SG/mesh/Mesh.h"

#include <cmath>

namespace SGTest {

// Header-only, so that benchmarks can use it without the test support library.
inline Core::Ref<SG::Mesh> makeSphere(uint32_t slices, uint32_t stacks, float radius)
{
    const uint32_t rings = stacks - 1; // rings of vertices between the poles
    Core::Ref<SG::Mesh> mesh(new SG::Mesh(slices * rings + 2, 2 * slices * rings));
    const float pi = 3.14159265f;
    const auto vertexAt = [](float x, float y, float z) {
        SG::MeshVertex v;
        v.position.set(x, y, z);
        return v;
    };
    const auto faceOf = [](uint32_t a, uint32_t b, uint32_t c) {
        SG::MeshFace f;
        f.indices[0] = a;
        f.indices[1] = b;
        f.indices[2] = c;
        return f;
    };
    mesh->addVertex(vertexAt(0, radius, 0));
    for (uint32_t r = 1; r <= rings; ++r) {
        const float polar = pi * float(r) / float(stacks);
        for (uint32_t s = 0; s < slices; ++s) {
            const float azimuth = 2 * pi * float(s) / float(slices);
            mesh->addVertex(vertexAt(radius * std::sin(polar) * std::cos(azimuth), radius * std::cos(polar),
                                     -radius * std::sin(polar) * std::sin(azimuth)));
        }
    }
    const uint32_t south = mesh->addVertex(vertexAt(0, -radius, 0));
    const auto at = [slices](uint32_t ring, uint32_t s) { return 1 + (ring - 1) * slices + s % slices; };
    for (uint32_t s = 0; s < slices; ++s)
        mesh->addFace(faceOf(0, at(1, s), at(1, s + 1)));
    for (uint32_t r = 1; r < rings; ++r)
        for (uint32_t s = 0; s < slices; ++s) {
            mesh->addFace(faceOf(at(r, s), at(r + 1, s), at(r + 1, s + 1)));
            mesh->addFace(faceOf(at(r, s), at(r + 1, s + 1), at(r, s + 1)));
        }
    for (uint32_t s = 0; s < slices; ++s)
        mesh->addFace(faceOf(south, at(rings, s + 1), at(rings, s)));
    mesh->computeNormals();
    mesh->buildEdges();
    mesh->computeBounds();
    mesh->buildBatches();
    mesh->setFlags(mesh->getFlags() | SG::Mesh::kCastsShadows);
    return mesh;
}

} // namespace SGTest

// Meshes made in code for the mesh tests, fuzz seeds and benchmarks.
#pragma once

#include "Core/Ref.h"
#include "SG/mesh/Mesh.h"

#include <cstdint>

namespace SGTest {

SG::MeshVertex vertexAt(float x, float y, float z, float u = 0, float v = 0);
SG::MeshFace faceOf(uint32_t a, uint32_t b, uint32_t c, const Core::Ref<Rend::Shader>& material = nullptr);

// The cube from (-1, -1, -1) to (1, 1, 1): eight shared corners (corner i has x = +1 when
// bit 0 of i is set, y with bit 1, z with bit 2), twelve outward triangles. Every square is
// split along the diagonal through its two corners of even bit count, so that corner normals
// come out symmetric.
Core::Ref<SG::Mesh> makeCube();

// A flat grid in the XY plane of (columns + 1) x (rows + 1) vertices, two triangles per cell
// facing +Z, with texture coordinates over [0, 1] and every face on `material`.
Core::Ref<SG::Mesh> makeGrid(uint32_t columns, uint32_t rows, const Core::Ref<Rend::Shader>& material = nullptr);

// The mesh prepared as the mesh resource prepares a shadow caster: face planes and normals,
// edges, the edge and shadow flags, its bounds. Returns the mesh.
Core::Ref<SG::Mesh> castingShadows(Core::Ref<SG::Mesh> mesh);

} // namespace SGTest

// Meshes: the sample show's meshes, made in code and stored as MSH bytes.
#pragma once

#include "Core/Ref.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Rend {
class Shader;
}
namespace SG {
class Mesh;
}

namespace Show {

// The mesh as MSH bytes after building its batches; its normals and face planes are
// written as they stand.
std::vector<uint8_t> batchedMsh(SG::Mesh& mesh);

// The quad a, b, c, d as the two faces (a, b, c) and (a, c, d) of `material`.
void addQuad(SG::Mesh& mesh, const Core::Ref<Rend::Shader>& material, uint32_t a, uint32_t b, uint32_t c,
             uint32_t d);

struct TorusDesc {
    uint32_t rings = 48;  // around the main circle
    uint32_t sides = 24;  // around the tube
    float radius = 1.0f;  // of the main circle, in the XZ plane
    float tube = 0.35f;   // of the tube
    std::string material = "torus";
};

// A torus with smooth normals, face planes and one batch. It is closed by index (no seam
// copies, so every edge has two faces, it casts clean shadows and lighting shows no seam);
// the texture runs there and back once around each circle, mirrored, so it meets itself.
std::vector<uint8_t> torusMsh(const TorusDesc& desc);

} // namespace Show

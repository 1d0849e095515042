// Builders for the array, billboard and clone tests, fuzz seeds and benchmarks: a cube
// mesh of any size and place, shaders with or without blending or a program, and the nodes
// themselves.
#pragma once

#include "Core/Ref.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"
#include "Rend/programs/Program.h"
#include "Rend/programs/Shader.h"
#include "SG/geometry/Array.h"
#include "SG/geometry/Billboard.h"
#include "SG/geometry/Clone.h"
#include "SG/mesh/Mesh.h"

#include <cstdint>
#include <string>

namespace GeometryFixtures {

// The cube from centre - half to centre + half, bounds computed, batches built.
Core::Ref<SG::Mesh> cube(const std::string& name, float half, const Math::Vector3& centre = {});

// `count` squares from -half to half in X and Y, stacked along -Z a hair apart, each two
// triangles of `material` (may be null) facing +Z; bounds computed, batches built.
Core::Ref<SG::Mesh> stackedQuads(uint32_t count, float half, const Core::Ref<Rend::Shader>& material);

// A shader whose Blend state (additive) is enabled or disabled; none at all when
// `withBlendState` is false.
Core::Ref<Rend::Shader> shader(const std::string& name, bool withBlendState, bool blendEnabled = true);
// A shader that binds `program` through an enabled program state.
Core::Ref<Rend::Shader> programShader(const std::string& name, const Core::Ref<Rend::Program>& program);

Core::Ref<SG::Array> array(const std::string& name, const Core::Ref<SG::Mesh>& mesh, int32_t x, int32_t y, int32_t z,
                           const Math::Vector3& spacing);
Core::Ref<SG::Billboard> billboard(const std::string& name, int32_t mode, const Math::Vector2& size,
                                   const Core::Ref<Rend::Shader>& shader = nullptr);
Core::Ref<SG::Clone> clone(const std::string& name, const std::string& targetName);

} // namespace GeometryFixtures

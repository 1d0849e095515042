// EdgeFixtures: small LWO2 objects (made with the project's writer) whose edges the spline
// outline, light shaft and soft mesh work on, and loading such bytes as a mesh resource
// with a chosen "Flags" into the mesh library. Shared by the tests, fuzz seeds and
// benchmarks.
#pragma once

#include "Core/Ref.h"
#include "SG/mesh/Mesh.h"
#include "SG/mesh/MeshResource.h"
#include "SG/scene/Scene.h"

#include <cstdint>
#include <string>
#include <vector>

namespace EdgeFixtures {

// A mesh resource of the bytes under `name` that has made its mesh into the mesh library,
// prepared as "Flags" asks (0x40 edges, 0x10 client arrays ...).
Core::Ref<SG::MeshResource> resource(const std::vector<uint8_t>& lwo, int32_t flags, const std::string& name);
// Its mesh; null when the bytes make no mesh.
Core::Ref<SG::Mesh> load(const std::vector<uint8_t>& lwo, int32_t flags, const std::string& name = "object.lwo");

// Two triangles sharing the edge from point 0 (0, 0, 0) to point 1 (0, 0, 1): the first
// reaches to (1, 0, 0.5), the second is folded away from flat so that their normals meet
// at `degrees` (0 flat, 180 folded back onto the first).
std::vector<uint8_t> hinge(float degrees);

// One triangle (0, 0, 0), (1, 0, 0), (0, 1, 0).
std::vector<uint8_t> triangle();

// A strip of `cells` quads along -y from the top edge (0, 0, 0)-(width, 0, 0): points
// 2i and 2i + 1 at y = -i · cellLength, x = 0 and width; point 0 is the pinned corner.
std::vector<uint8_t> ribbon(uint32_t cells, float width, float cellLength);

// `count` separate unit quads in rows of 100, a gap between neighbours: 4 · count border
// edges and nothing else to select.
std::vector<uint8_t> tiles(uint32_t count);

// A scene "edges" whose root holds a spline outline and a light shaft of the named mesh and
// shader, each animated by its controller (morph factor, edge angle and origin on ramps),
// and a soft mesh of the same mesh that its transform controller moves and turns.
Core::Ref<SG::Scene> edgeScene(const std::string& meshName, const std::string& shaderName);

} // namespace EdgeFixtures

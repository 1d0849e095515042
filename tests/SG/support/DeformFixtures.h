// Fixtures of the mesh deformer tests, fuzz seeds and benchmarks: deformable meshes made in
// code, a model that carries controllers, and setting a controller's parameters by key.
#pragma once

#include "Core/Ref.h"
#include "Math/Vector3.h"
#include "SG/core/Controller.h"
#include "SG/mesh/Mesh.h"
#include "SG/mesh/Model.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace SGTest {

// 5 x 5 x 5 vertices over [-1, 1]^3 in steps of 0.5, each z layer a grid of triangles
// facing +z; flags 0x11 (normals, client arrays).
Core::Ref<SG::Mesh> makeLattice();

// A sheet in the plane x = 0 of (cells + 1)^2 vertices over y, z in [-1, 1]; flags 0x11.
Core::Ref<SG::Mesh> makeSheet(uint32_t cells);

// A sheet in the plane z = 0 of (cells + 1)^2 vertices over x, y in [-1, 1], facing +z
// (every normal (0, 0, 1)); flags 0x11.
Core::Ref<SG::Mesh> makeFlatSheet(uint32_t cells);

// A square bar along +y from y = 0 to `length`, `halfWidth` either side of the axis:
// `segments` + 1 rings of four corners joined by outward quads, no caps; flags 0x11.
Core::Ref<SG::Mesh> makeBar(uint32_t segments, float halfWidth, float length);

// A model showing the mesh, with the controllers in list order.
Core::Ref<SG::Model> modelWith(const Core::Ref<SG::Mesh>& mesh,
                               std::initializer_list<Core::Ref<SG::Controller>> controllers);

// A new controller of the registered class name; throws for a name that is no controller.
Core::Ref<SG::Controller> makeController(const char* className);

// Set the stored value of the variable under the key; the variable must be of that kind.
void setInteger(SG::Controller& controller, const char* key, int32_t value);
void setFloat(SG::Controller& controller, const char* key, float value);
void setVector(SG::Controller& controller, const char* key, const Math::Vector3& value);

} // namespace SGTest

// MSH, the own binary mesh format: "MESH version 1.0", the vertices as 32-byte records, the
// faces (three indices, plane, material name) and the index batches (material name, indices),
// little-endian and unpadded. Areas, edges, tangents, flags and bounds are not stored.
#pragma once

#include "Core/Ref.h"
#include "SG/mesh/Mesh.h"

#include <cstdint>
#include <iosfwd>
#include <string>

namespace SG {

// A mesh named `name` from MSH bytes, with flags 11 and its bounds; null for anything that is
// not a well-formed MSH mesh of at least one vertex and at most Mesh::kMaxBatches batches.
// Face materials come from the shader library, where a missing one is made (once per name)
// and added on success; batch materials the library lacks stay null. Does not add the mesh to the mesh library.
Core::Ref<Mesh> readMSH(const std::string& name, const uint8_t* data, size_t size);

// The MSH bytes of a mesh; a face or batch without a material gets an empty name.
void writeMSH(std::ostream& out, const Mesh& mesh);

} // namespace SG

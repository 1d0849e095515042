// MorphTarget: one key shape of a morph controller: a label and a full copy of the mesh's
// vertices, of which only the positions are blended (normals and texture coordinates
// travel with the stream).
#pragma once

#include "SG/mesh/MeshVertex.h"

#include <string>
#include <vector>

namespace SG {

struct MorphTarget {
    std::string name;
    std::vector<MeshVertex> vertices;
};

} // namespace SG

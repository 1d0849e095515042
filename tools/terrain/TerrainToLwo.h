// terrainToLwo: the terrain_to_lwo tool's work, callable in-process. Reads a height-map
// image through the image loaders (as RGB, so a grey picture's level is the height), builds
// an SG::Terrain, selects its detail levels from an eye position with every patch in view
// (no GL) and exports the triangles as an LWO2 object.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace TerrainTool {

// args: image, patch size, scale x y z, eye x y z, output path. 0 on success; 1 with a
// one-line message on `errors` otherwise.
int terrainToLwo(const std::vector<std::string>& args, std::ostream& errors);

} // namespace TerrainTool

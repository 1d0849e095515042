// terrain_to_lwo: a height-map image to an LWO2 landscape object. See TerrainToLwo.h.
#include "terrain/TerrainToLwo.h"

#include <iostream>

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    return TerrainTool::terrainToLwo(args, std::cerr);
}

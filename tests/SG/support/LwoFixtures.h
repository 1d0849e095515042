// LwoFixtures: LWO2 objects made with the project's writer (tools/show LwoWriter) for the
// reader and conversion tests, the fuzzer's seeds and the benchmarks.
#pragma once

#include "show/LwoWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace LwoFixtures {

// Cube from -1 to 1: 8 points, 6 quads facing out; surfaces "Red" (polygons 0-3) and "Blue"
// (4, 5), each with an image map painted through the TXUV map "uv" (u = x, v = y mapped to
// [0, 1]). Polygon 0 is the -Z face (0, 3, 2, 1 below); with `seams`, a VMAD "uv" gives
// corners 0 and 3 of polygon 0 their own coordinates (0.9, 0.1) and (0.8, 0.2).
Show::LwoWriter cube(bool seams = false);
std::vector<Show::LwoVec3> cubePoints();

// A grid of columns x rows quads (2 surfaces alternating by row, a TXUV map, PTAG): the
// benchmarks' large objects.
std::vector<uint8_t> grid(uint32_t columns, uint32_t rows);

// `layers` empty layers (bare LAYR chunks) and `surfaces` surfaces whose one image-map
// block projects planar: a small file that names many layer-surface pairs, none of which
// holds a polygon.
std::vector<uint8_t> emptyLayersWithProjectedSurfaces(uint32_t layers, uint32_t surfaces);

// Every fixture of the tests, for the fuzzer's seeds: name and bytes.
std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds();

} // namespace LwoFixtures

// LwoSteps: the longer steps of lwoPostProcessLayer, each in its own file. The reader's
// internal helpers; each works on one parsed layer whose corners are known to be valid.
#pragma once

#include "SG/mesh/lwo/LwoRecords.h"

#include <cstdint>
#include <vector>

// The texture maps of the surfaces' first projected image-map blocks (planar, cubic,
// cylindrical, spherical), with entries for the points their surface's polygons use.
void lwoMakeProjectionMaps(lwoLayer& layer);

// Each polygon of more than three corners becomes count - 2 triangles in its place (marked
// cut): a fan from corner 0 when every fan triangle turns like the polygon, else by ear
// clipping.
void lwoTriangulate(lwoLayer& layer);

// Triangles (as corner positions within the polygon, three per triangle) that cover the
// polygon of `count` corners at `positions` (3 floats each) turning around `normal`.
// `scratch` is reused between calls.
struct lwoTriangulationScratch {
    std::vector<uint32_t> previous, next;
    std::vector<float> projected;
    std::vector<uint8_t> reflex;
};
void lwoTriangulatePolygon(const float* positions, uint32_t count, const float normal[3],
                           std::vector<uint32_t>& triangles, lwoTriangulationScratch& scratch);

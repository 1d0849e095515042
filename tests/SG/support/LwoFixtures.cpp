/*
 * Composes LWO2 objects chunk by chunk with the writer, from a plain cube to deliberately odd
 * files. Polygons refer to points by index, surface tags refer to the tag list by index, and
 * surfaces and UV maps are matched by name, so these lists have to stay in step. The cube is
 * returned as a writer, which lets a caller add chunks before taking the bytes.
 */
#include "SG/support/LwoFixtures.h"

using Show::LwoBytes;
using Show::LwoImageMapDesc;
using Show::LwoSurfaceDesc;
using Show::LwoVec3;
using Show::LwoVMadEntry;
using Show::LwoVMapEntry;
using Show::LwoWriter;

namespace LwoFixtures {

namespace {

LwoSurfaceDesc uvSurface(const std::string& name, const LwoVec3& colour)
{
    LwoSurfaceDesc surface;
    surface.name = name;
    surface.colour = colour;
    LwoImageMapDesc map;
    // Must equal the name given to the TXUV map in cube and grid.
    map.vmapName = "uv";
    surface.imageMaps.push_back(map);
    return surface;
}

} // namespace

// The z = -1 ring comes first, then the z = 1 ring in the same order, so point i + 4 lies straight
// across from point i.
std::vector<LwoVec3> cubePoints()
{
    return {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
            {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
}

LwoWriter cube(bool seams)
{
    const std::vector<LwoVec3> points = cubePoints();
    std::vector<LwoVMapEntry> uv;
    // Maps -1 to 0 and 1 to 1, so point 2 at (1, 1, -1) gets (1, 1).
    for (uint32_t i = 0; i < points.size(); ++i)
        uv.push_back({i, {(points[i][0] + 1) / 2, (points[i][1] + 1) / 2}});
    LwoWriter w;
    w.tags({"Red", "Blue"})
        .layer(0, "cube")
        .points(points)
        .vmap("TXUV", 2, "uv", uv);
    // Entries hold point, polygon and values. They apply to polygon 0 only, so points 0 and 3 keep
    // the shared coordinates in the other faces.
    if (seams)
        w.vmad("TXUV", 2, "uv", {{0, 0, {0.9f, 0.1f}}, {3, 0, {0.8f, 0.2f}}});
    // Polygons 4 and 5, the -X and +X faces, take tag 1, "Blue".
    w.polygons({{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}})
        .surfaceTags({0, 0, 0, 0, 1, 1})
        .surface(uvSurface("Red", {1, 0, 0}))
        .surface(uvSurface("Blue", {0, 0, 1}));
    return w;
}

std::vector<uint8_t> grid(uint32_t columns, uint32_t rows)
{
    std::vector<LwoVec3> points;
    std::vector<LwoVMapEntry> uv;
    // Widened to size_t so that the product is not computed in 32 bits.
    points.reserve(size_t(columns + 1) * (rows + 1));
    for (uint32_t r = 0; r <= rows; ++r)
        for (uint32_t c = 0; c <= columns; ++c) {
            // The entry takes its index from points.size(), so it has to be added before the point
            // itself.
            uv.push_back({uint32_t(points.size()), {float(c) / float(columns), float(r) / float(rows)}});
            points.push_back({float(c), float(r), 0.0f});
        }
    std::vector<std::vector<uint32_t>> quads;
    std::vector<uint16_t> surfaceOfQuad;
    quads.reserve(size_t(columns) * rows);
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c) {
            // Points are stored row by row, columns + 1 to a row. With 4 columns, r = 1 and c = 2
            // give a = 7 and the quad 7, 8, 13, 12.
            const uint32_t a = r * (columns + 1) + c;
            quads.push_back({a, a + 1, a + columns + 2, a + columns + 1});
            surfaceOfQuad.push_back(uint16_t(r % 2));
        }
    LwoWriter w;
    w.tags({"Red", "Blue"})
        .layer(0, "grid")
        .points(points)
        .vmap("TXUV", 2, "uv", uv)
        .polygons(quads)
        .surfaceTags(surfaceOfQuad)
        .surface(uvSurface("Red", {1, 0, 0}))
        .surface(uvSurface("Blue", {0, 0, 1}));
    return w.bytes();
}

std::vector<uint8_t> emptyLayersWithProjectedSurfaces(uint32_t layers, uint32_t surfaces)
{
    LwoWriter w;
    for (uint32_t i = 0; i < layers; ++i)
        w.chunk("LAYR", LwoBytes());
    // The nested chunks are built once, from the inside out, and the same bytes serve every
    // surface. The file grows with the sum of the counts but the pairs with their product: 100
    // layers and 200 surfaces make 300 chunks and 20000 pairs.
    const LwoBytes block = LwoBytes().subChunk("IMAP", LwoBytes().s0("")).subChunk("PROJ", LwoBytes().u2(1));
    const LwoBytes surface = LwoBytes().s0("").s0("").subChunk("BLOK", block);
    for (uint32_t i = 0; i < surfaces; ++i)
        w.chunk("SURF", surface);
    return w.bytes();
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds()
{
    // Reuses the cube's shape, but its image map sets a projection and an axis and names no UV
    // map. The object also carries an envelope and a clip.
    LwoSurfaceDesc projected;
    projected.name = "Ball";
    LwoImageMapDesc sphere;
    sphere.projection = 4;
    sphere.axis = 2;
    projected.imageMaps.push_back(sphere);
    LwoWriter ball;
    ball.tags({"Ball"})
        .layer(0, "ball")
        .points(cubePoints())
        .polygons({{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}})
        .surfaceTags({0, 0, 0, 0, 0, 0})
        .surface(projected)
        .chunk("ENVL", LwoBytes().vx(1).subChunk("KEY ", LwoBytes().f4(0).f4(1))
                                      .subChunk("SPAN", LwoBytes().id("TCB ").f4(0).f4(0).f4(0)))
        .clip(1, "images/ball.png");
    // One concave polygon of eight corners: outer points at distance 2 alternate with inner ones
    // at (+-0.5, +-0.5). The list starts at point 1, an inner corner.
    LwoSurfaceDesc starSurface;
    starSurface.name = "Star";
    LwoWriter star;
    star.tags({"Star"})
        .layer(0, "star")
        .points({{0, 2, 0}, {0.5f, 0.5f, 0}, {2, 0, 0}, {0.5f, -0.5f, 0}, {0, -2, 0}, {-0.5f, -0.5f, 0},
                 {-2, 0, 0}, {-0.5f, 0.5f, 0}})
        .polygons({{1, 2, 3, 4, 5, 6, 7, 0}})
        .surfaceTags({0})
        .surface(starSurface);
    // The 4 by 3 grid keeps its seed small: 20 points and 12 quads, with both surfaces in use.
    return {{"cube", cube(false).bytes()},
            {"cube_seams", cube(true).bytes()},
            {"ball", ball.bytes()},
            {"star", star.bytes()},
            {"grid", grid(4, 3)}};
}

} // namespace LwoFixtures

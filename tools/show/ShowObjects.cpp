/*
 * Builds three meshes in code, a crate, a star prism and a ball, and hands them with matching
 * materials to a ShowWriter. Each builder works out points and polygons that index them, then
 * passes both through an LwoWriter and returns its bytes. A surface name ties the parts together:
 * the same string stands in the tag list, the surface and the material, so renaming one means
 * renaming all three.
 */
#include "show/ShowObjects.h"

#include "show/LwoWriter.h"
#include "show/stages/StageParts.h"

#include <cmath>

namespace Show {

namespace {

// Gives the surface exactly one image map. The uv argument has to equal the name of a vmap in the
// same object; the star and the ball have no vmap and pass an empty one.
LwoSurfaceDesc surface(const std::string& name, const LwoVec3& colour, const std::string& uv, uint16_t projection = 0)
{
    LwoSurfaceDesc s;
    s.name = name;
    s.colour = colour;
    LwoImageMapDesc map;
    map.vmapName = uv;
    map.projection = projection;
    map.axis = 2;
    s.imageMaps.push_back(map);
    return s;
}

} // namespace

std::vector<uint8_t> crateObject()
{
    const std::vector<LwoVec3> points = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                         {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    // Projects x and y onto 0..1, so point 6 at (1, 1, 1) gets (1, 1). On the faces at x = -1 and
    // x = 1 this would leave u constant, hence the per-polygon values below, which take u from z.
    std::vector<LwoVMapEntry> uv;
    for (uint32_t i = 0; i < points.size(); ++i)
        uv.push_back({i, {(points[i][0] + 1) / 2, (points[i][1] + 1) / 2}});
    // The side faces get their own coordinates along the seam at x = -1.
    const std::vector<LwoVMadEntry> seams = {{0, 4, {0, 0}}, {4, 4, {1, 0}}, {7, 4, {1, 1}}, {3, 4, {0, 1}},
                                             {1, 5, {0, 0}}, {2, 5, {0, 1}}, {6, 5, {1, 1}}, {5, 5, {1, 0}}};
    LwoWriter w;
    // Order matters here: the seam entries name polygons 4 and 5 by position, and the surface tags
    // run parallel to the polygons, giving "Frame" (tag 1) to the two y faces.
    w.tags({"Planks", "Frame"})
        .layer(0, "crate")
        .points(points)
        .vmap("TXUV", 2, "uv", uv)
        .vmad("TXUV", 2, "uv", seams)
        .polygons({{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}})
        .surfaceTags({0, 0, 1, 1, 0, 0})
        .surface(surface("Planks", {0.6f, 0.4f, 0.2f}, "uv"))
        .surface(surface("Frame", {0.35f, 0.22f, 0.1f}, "uv"));
    return w.bytes();
}

std::vector<uint8_t> starPrismObject()
{
    const int tips = 5;
    std::vector<LwoVec3> points;
    for (float z : {-0.3f, 0.3f})
        for (int i = 0; i < 2 * tips; ++i) {
            // Even points are tips and odd ones notches; i = 0 lands at (0, 1), a tip pointing up.
            const float angle = 3.14159265f * float(i) / tips, r = i % 2 ? 0.45f : 1.0f;
            points.push_back({r * std::sin(angle), r * std::cos(angle), z});
        }
    const uint32_t n = 2 * tips;
    std::vector<uint32_t> back, front;
    for (uint32_t i = 0; i < n; ++i) {
        back.push_back(n - 1 - i); // turned to face -z
        front.push_back(n + i);
    }
    std::vector<std::vector<uint32_t>> polygons = {back, front};
    for (uint32_t i = 0; i < n; ++i) {
        // Wraps the last side back to the start: i = 9 gives {9, 0, 10, 19}.
        const uint32_t j = (i + 1) % n;
        polygons.push_back({i, j, n + j, n + i});
    }
    LwoWriter w;
    w.tags({"Gold"})
        .layer(0, "star")
        .points(points)
        .polygons(polygons)
        .surfaceTags(std::vector<uint16_t>(polygons.size(), 0))
        .surface(surface("Gold", {1.0f, 0.8f, 0.2f}, ""));
    return w.bytes();
}

std::vector<uint8_t> ballObject()
{
    const uint32_t rings = 12, segments = 24;
    std::vector<LwoVec3> points = {{0, 1, 0}, {0, -1, 0}};
    // Rings 1 to 11 only, since at a pole all 24 points would coincide; the poles are points 0 and
    // 1.
    for (uint32_t r = 1; r < rings; ++r)
        for (uint32_t s = 0; s < segments; ++s) {
            const float theta = 3.14159265f * float(r) / rings, phi = 6.2831853f * float(s) / segments;
            points.push_back({std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)});
        }
    // Skips the two poles and wraps the segment, so at(1, 24) is 2 again and the ball closes
    // without duplicate points.
    auto at = [&](uint32_t r, uint32_t s) { return 2 + (r - 1) * segments + s % segments; };
    std::vector<std::vector<uint32_t>> polygons;
    for (uint32_t s = 0; s < segments; ++s) {
        polygons.push_back({0, at(1, s + 1), at(1, s)});
        for (uint32_t r = 1; r + 1 < rings; ++r)
            polygons.push_back({at(r, s), at(r, s + 1), at(r + 1, s + 1), at(r + 1, s)});
        polygons.push_back({1, at(rings - 1, s), at(rings - 1, s + 1)});
    }
    LwoWriter w;
    w.tags({"Ball"})
        .layer(0, "ball")
        .points(points)
        .polygons(polygons)
        .surfaceTags(std::vector<uint16_t>(polygons.size(), 0))
        .surface(surface("Ball", {0.9f, 0.2f, 0.2f}, "", 4));
    return w.bytes();
}

void addShowObjects(ShowWriter& writer)
{
    writer.addMesh("crate.lwo", crateObject(), 0x148);
    writer.addMesh("star.lwo", starPrismObject(), 0x148);
    writer.addMesh("ball.lwo", ballObject(), 0x148);
    // The surfaces' materials, found by the surfaces' names.
    writer.addShader(litMaterial("Planks", {0.72f, 0.5f, 0.28f, 1}));
    writer.addShader(litMaterial("Frame", {0.42f, 0.27f, 0.13f, 1}));
    writer.addShader(litMaterial("Gold", {1.0f, 0.78f, 0.25f, 1}));
    writer.addShader(litMaterial("Ball", {0.9f, 0.18f, 0.15f, 1}));
}

} // namespace Show

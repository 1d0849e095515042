// Terrain fixtures: height images made in code, terrains built from them, and a crack
// checker that looks only at the drawn triangles (not at the snapping code).
#pragma once

#include "Img/Image2D.h"
#include "Img/PixelFormat.h"
#include "SG/geometry/Terrain.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace TerrainFixtures {

using Height = std::function<uint32_t(int32_t x, int32_t z)>;

// A width x height image whose pixel (x, z) holds height(x, z).
inline Core::Ref<Img::Image2D> heightImage(int32_t width, int32_t height, int32_t format, const Height& value)
{
    Core::Ref<Img::Image2D> image(new Img::Image2D);
    image->create(width, height, format);
    for (int32_t z = 0; z < height; ++z)
        for (int32_t x = 0; x < width; ++x)
            image->setPixel(x, z, value(x, z));
    return image;
}

inline Core::Ref<Img::Image2D> flatImage(int32_t width, uint32_t level = 0)
{
    return heightImage(width, width, Img::LUMINANCE, [level](int32_t, int32_t) { return level; });
}

// Rolling hills between 20 and 230.
inline Core::Ref<Img::Image2D> hillsImage(int32_t width)
{
    return heightImage(width, width, Img::LUMINANCE, [width](int32_t x, int32_t z) {
        const float u = 6.2831853f * float(x) / float(width), v = 6.2831853f * float(z) / float(width);
        const float h = 0.5f + 0.25f * std::sin(2 * u + 1) * std::cos(3 * v) + 0.2f * std::sin(5 * u + 3 * v);
        return uint32_t(std::lround(20 + 210 * std::fmin(std::fmax(h, 0.0f), 1.0f)));
    });
}

inline Core::Ref<SG::Terrain> terrainOf(const Core::Ref<Img::Image2D>& image, int32_t patchSize,
                                        const Math::Vector3& scale = {1, 1, 1})
{
    Core::Ref<SG::Terrain> terrain(new SG::Terrain);
    terrain->setPatchSize(patchSize);
    terrain->setScale(scale);
    terrain->setHeightMap(image);
    return terrain;
}

// The bytes exportLWO writes for the terrain's current triangles (empty when it refuses).
inline std::vector<uint8_t> exportedBytes(const SG::Terrain& terrain, const std::string& path)
{
    if (terrain.exportLWO(path) != 0)
        return {};
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return bytes;
}

// What the drawn triangles show, in grid units (the positions' x and z are not used, so
// heights and scale do not matter).
struct CrackReport {
    std::vector<std::string> tJunctions; // border vertices one side uses and the other not
    int32_t downward = 0;                // non-degenerate triangles facing down
    int64_t doubledArea = 0;             // sum of the xz areas, twice
    int64_t expectedDoubledArea = 0;     // the drawn patches' area, twice
    int32_t degenerate = 0;
};

inline CrackReport checkCracks(const SG::Terrain& terrain)
{
    CrackReport report;
    const int64_t g = terrain.getGridSize(), span = terrain.getPatchSpan(), count = terrain.getPatchCount();
    const std::vector<uint32_t>& indices = terrain.getIndices();
    const std::vector<SG::TerrainPatch>& patches = terrain.getPatches();
    // Vertices used by each patch's non-degenerate triangles, the patch found from the
    // triangle's centroid.
    std::vector<std::set<uint32_t>> used(patches.size());
    for (size_t k = 0; k + 2 < indices.size(); k += 3) {
        int64_t x[3], z[3];
        for (int c = 0; c < 3; ++c) {
            x[c] = indices[k + c] / g;
            z[c] = indices[k + c] % g;
        }
        // The y of (p1 - p0) x (p2 - p0) with (x, z) as the plane: twice the signed area.
        const int64_t cross = (z[1] - z[0]) * (x[2] - x[0]) - (x[1] - x[0]) * (z[2] - z[0]);
        if (cross == 0) {
            ++report.degenerate;
            continue;
        }
        if (cross < 0)
            ++report.downward;
        report.doubledArea += cross > 0 ? cross : -cross;
        const int64_t column = (x[0] + x[1] + x[2]) / (3 * span), row = (z[0] + z[1] + z[2]) / (3 * span);
        for (int c = 0; c < 3; ++c)
            used[size_t(row * count + column)].insert(indices[k + c]);
    }
    for (int64_t i = 0; i < count; ++i) {
        for (int64_t j = 0; j < count; ++j) {
            const SG::TerrainPatch& p = patches[size_t(i * count + j)];
            if (p.lod < 0)
                continue;
            report.expectedDoubledArea += 2 * span * span;
            // The shared borders with the patch one column and one row higher.
            const std::pair<int64_t, int64_t> sides[] = {{i, j + 1}, {i + 1, j}};
            for (const auto& [ni, nj] : sides) {
                if (ni >= count || nj >= count || patches[size_t(ni * count + nj)].lod < 0)
                    continue;
                const bool alongZ = nj != j; // the border runs along z at X = nj * span
                for (int64_t s = 0; s <= span; ++s) {
                    const int64_t x = alongZ ? nj * span : j * span + s;
                    const int64_t z = alongZ ? i * span + s : ni * span;
                    const uint32_t v = uint32_t(x * g + z);
                    const std::set<uint32_t>& a = used[size_t(i * count + j)];
                    const std::set<uint32_t>& b = used[size_t(ni * count + nj)];
                    if (a.count(v) != b.count(v))
                        report.tJunctions.push_back("patches (" + std::to_string(i) + "," + std::to_string(j) +
                                                    ") and (" + std::to_string(ni) + "," + std::to_string(nj) +
                                                    "): vertex (" + std::to_string(x) + "," + std::to_string(z) + ")");
                }
            }
        }
    }
    return report;
}

} // namespace TerrainFixtures

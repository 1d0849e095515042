// Texture maps generated from image-map projections. A map is made only for a surface that
// has polygons in the layer, and holds one entry per point that those polygons use (never
// one per point of the layer per surface): the maps of all layers together are bounded by
// the polygons and corners in the file, however many layers and surfaces it names.
#include "SG/mesh/lwo/LwoGeometry.h"
#include "SG/mesh/lwo/LwoSteps.h"

#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <utility>

namespace {

constexpr uint16_t kPlanar = 1, kCubic = 2, kCylindrical = 3, kSpherical = 4;
constexpr uint16_t kAxisX = 1, kAxisY = 2, kAxisZ = 3;
constexpr float kTwoPi = 6.283185f;

lwoBlock* projectedBlock(lwoSurface& surface)
{
    for (lwoBlock& block : surface.blocks)
        if (block.type == lwoId("IMAP") && block.imageMap.projection >= kPlanar &&
            block.imageMap.projection <= kSpherical)
            return &block;
    return nullptr;
}

// -atan2(a, b) in [0, 2pi); 0 when both are 0.
float angleOf(float a, float b)
{
    if (a == 0 && b == 0)
        return 0;
    float angle = -std::atan2(a, b);
    if (angle < 0)
        angle += kTwoPi;
    return angle < kTwoPi ? angle : 0.0f;
}

struct Projection {
    uint16_t axis;
    lwoVec centre, size; // size components of 0 count as 1

    lwoVec offset(const lwoVec& p) const { return p - centre; }

    void planar(const lwoVec& p, uint16_t onAxis, float uv[2]) const
    {
        const lwoVec d = offset(p);
        const float x = d.x / size.x + 0.5f, y = d.y / size.y + 0.5f, z = d.z / size.z + 0.5f;
        switch (onAxis) {
        case kAxisX: uv[0] = z; uv[1] = y; break;
        case kAxisY: uv[0] = x; uv[1] = z; break;
        case kAxisZ: uv[0] = x; uv[1] = y; break;
        default: uv[0] = uv[1] = 0; break;
        }
    }

    void cylindrical(const lwoVec& p, float uv[2]) const
    {
        const lwoVec d = offset(p);
        float angle, h;
        if (axis == kAxisX) { // the two coordinates across the axis, as for Y and Z
            angle = angleOf(-d.z, -d.y);
            h = d.x / size.x;
        } else if (axis == kAxisY) {
            angle = angleOf(-d.x, d.z);
            h = d.y / size.y;
        } else {
            angle = angleOf(-d.x, -d.y);
            h = d.z / size.z;
        }
        float v = h + 0.5f;
        if (v < 0)
            v -= std::floor(v); // raised by whole turns into [0, 1)
        uv[0] = 1 - angle / kTwoPi;
        uv[1] = v;
    }

    void spherical(const lwoVec& p, float uv[2]) const
    {
        const lwoVec d = offset(p);
        float a, b, c;
        if (axis == kAxisX) {
            a = -d.z; b = -d.x; c = -d.y;
        } else if (axis == kAxisY) {
            a = -d.x; b = -d.y; c = -d.z;
        } else {
            a = -d.x; b = d.z; c = -d.y;
        }
        const float longitude = angleOf(a, c);
        float latitude;
        if (a == 0 && c == 0)
            latitude = b == 0 ? 0.0f : (b > 0 ? 1.5707963f : -1.5707963f);
        else
            latitude = std::atan(b / std::sqrt(a * a + c * c));
        uv[0] = 1 - longitude / kTwoPi;
        uv[1] = 0.5f - latitude / 3.1415925f;
    }
};

// Cubic maps project each polygon along the dominant axis of its first three corners.
uint16_t dominantAxis(const lwoLayer& layer, const uint32_t* corners)
{
    const lwoVec p0 = lwoPointAt(layer, corners[0]);
    const lwoVec n = (lwoPointAt(layer, corners[1]) - p0).cross(lwoPointAt(layer, corners[2]) - p0).normalised();
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    if (ay > ax && ay > az)
        return kAxisY;
    if (ay <= ax && ax > az)
        return kAxisX;
    return kAxisZ;
}

// The polygons of each surface the layer's polygons use, by position: offsets into one
// array, surfaces numbered in order of first use. Surfaces that no polygon of the layer
// uses have no number, and get no map.
struct PolygonsBySurface {
    std::unordered_map<const lwoSurface*, uint32_t> index;
    std::vector<uint32_t> offsets, polygons;

    explicit PolygonsBySurface(const lwoLayer& layer)
    {
        for (const lwoPolygon& polygon : layer.polygons) {
            if (!polygon.surface)
                continue;
            const auto [slot, made] = index.try_emplace(polygon.surface, uint32_t(index.size()));
            if (made)
                offsets.push_back(0);
            ++offsets[slot->second];
        }
        offsets.push_back(0);
        uint32_t total = 0;
        for (uint32_t& offset : offsets)
            total += std::exchange(offset, total);
        polygons.resize(total);
        std::vector<uint32_t> fill(offsets.begin(), offsets.end() - 1);
        for (uint32_t q = 0; q < layer.polygons.size(); ++q)
            if (const lwoSurface* surface = layer.polygons[q].surface)
                polygons[fill[index.at(surface)]++] = q;
    }
};

const char* namePattern(uint16_t projection)
{
    switch (projection) {
    case kPlanar: return "planar_uv_%d";
    case kCubic: return "cubic_uv_%d";
    case kCylindrical: return "cylinder_uv_%d";
    default: return "sphere_uv_%d";
    }
}

} // namespace

void lwoMakeProjectionMaps(lwoLayer& layer)
{
    const PolygonsBySurface bySurface(layer);
    if (bySurface.index.empty())
        return;
    constexpr uint32_t none = ~0u;
    std::vector<uint32_t> entryOfPoint;
    for (const auto& surface : *layer.surfaces) {
        const auto used = bySurface.index.find(surface.get());
        lwoBlock* block = used == bySurface.index.end() ? nullptr : projectedBlock(*surface);
        if (!block)
            continue;
        const uint32_t s = used->second;
        entryOfPoint.resize(layer.points.count, none);
        lwoImageMap& image = block->imageMap;
        const lwoTextureMap& t = image.textureMap;
        auto one = [](float v) { return v == 0 ? 1.0f : v; };
        const Projection projection{image.axis,
                                    {t.centre.v[0], t.centre.v[1], t.centre.v[2]},
                                    {one(t.size.v[0]), one(t.size.v[1]), one(t.size.v[2])}};

        auto map = std::make_shared<lwoVMap>();
        map->type = lwoId("TXUV");
        map->dimension = 2;
        char name[32];
        std::snprintf(name, sizeof name, namePattern(image.projection), int(layer.vmaps.size() + 1));
        map->name = name;
        image.textureMapName = map->name;

        // One entry per point the surface's polygons use, in order of first use.
        const uint32_t* first = bySurface.polygons.data() + bySurface.offsets[s];
        const uint32_t* last = bySurface.polygons.data() + bySurface.offsets[s + 1];
        for (const uint32_t* q = first; q != last; ++q) {
            const lwoPolygon& polygon = layer.polygons[*q];
            const uint32_t* corners = layer.corners(polygon);
            for (uint16_t c = 0; c < polygon.count; ++c)
                if (entryOfPoint[corners[c]] == none) {
                    entryOfPoint[corners[c]] = map->count++;
                    map->points.push_back(corners[c]);
                }
        }
        map->values.assign(size_t(map->count) * 2, 0.0f);
        float* values = map->values.data();
        if (image.projection == kCubic) {
            for (const uint32_t* q = first; q != last; ++q) {
                const lwoPolygon& polygon = layer.polygons[*q];
                if (polygon.count < 3)
                    continue;
                const uint32_t* corners = layer.corners(polygon);
                const uint16_t axis = dominantAxis(layer, corners);
                for (uint16_t c = 0; c < polygon.count; ++c)
                    projection.planar(lwoPointAt(layer, corners[c]), axis,
                                      values + size_t(entryOfPoint[corners[c]]) * 2);
            }
        } else {
            for (uint32_t e = 0; e < map->count; ++e) {
                const lwoVec p = lwoPointAt(layer, map->points[e]);
                float* uv = values + size_t(e) * 2;
                if (image.projection == kPlanar)
                    projection.planar(p, image.axis, uv);
                else if (image.projection == kCylindrical)
                    projection.cylindrical(p, uv);
                else
                    projection.spherical(p, uv);
            }
        }
        for (uint32_t point : map->points)
            entryOfPoint[point] = none;
        layer.vmaps.push_back(std::move(map));
    }
}

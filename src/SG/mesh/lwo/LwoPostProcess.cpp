#include "SG/mesh/lwo/LwoGeometry.h"
#include "SG/mesh/lwo/LwoReader.h"
#include "SG/mesh/lwo/LwoSteps.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <unordered_map>

namespace {

bool cornersValid(const lwoLayer& layer)
{
    const uint32_t count = layer.points.count;
    return std::all_of(layer.cornerPoints.begin(), layer.cornerPoints.end(),
                       [count](uint32_t point) { return point < count; });
}

// Step 1. (P1 - P0) x (PL - P0) gives the plane unless it is zero or faces away from the
// polygon's Newell normal (corner 0 reflex), where the Newell normal stands instead.
void computePlanes(lwoLayer& layer)
{
    for (lwoPolygon& polygon : layer.polygons) {
        if (polygon.count <= 2)
            continue;
        const uint32_t* corners = layer.corners(polygon);
        const lwoVec p0 = lwoPointAt(layer, corners[0]);
        lwoVec n = (lwoPointAt(layer, corners[1]) - p0).cross(lwoPointAt(layer, corners[polygon.count - 1]) - p0);
        if (polygon.count > 3 || n.dot(n) == 0) {
            const lwoVec newell = lwoNewellNormal(layer, polygon);
            if (n.dot(n) == 0 || n.dot(newell) < 0)
                n = newell;
        }
        polygon.twiceArea = n.length();
        n = n.normalised();
        polygon.normal[0] = n.x;
        polygon.normal[1] = n.y;
        polygon.normal[2] = n.z;
        polygon.d = -n.dot(p0);
    }
}

// Step 2: area-weighted point normals.
void computePointNormals(lwoLayer& layer)
{
    std::vector<float>& normals = layer.points.normals;
    std::fill(normals.begin(), normals.end(), 0.0f);
    for (const lwoPolygon& polygon : layer.polygons) {
        const uint32_t* corners = layer.corners(polygon);
        for (uint16_t i = 0; i < polygon.count; ++i)
            for (int k = 0; k < 3; ++k)
                normals[size_t(corners[i]) * 3 + size_t(k)] += polygon.normal[k] * polygon.twiceArea;
    }
    for (size_t i = 0; i < normals.size(); i += 3) {
        const lwoVec n = lwoVec{normals[i], normals[i + 1], normals[i + 2]}.normalised();
        normals[i] = n.x;
        normals[i + 1] = n.y;
        normals[i + 2] = n.z;
    }
}

// Step 3. A tag's surface is the first surface of its name, found through an index.
void resolveTags(lwoLayer& layer)
{
    if (layer.polygonTags.empty())
        return; // spares the index of every surface in layers that tag nothing
    const lwoTagList& tags = *layer.tags;
    std::unordered_map<std::string_view, lwoSurface*> surfaceByName;
    for (const auto& surface : *layer.surfaces)
        surfaceByName.emplace(surface->name, surface.get());
    std::vector<lwoSurface*> surfaceOfTag(tags.size());
    for (size_t i = 0; i < tags.size(); ++i) {
        const auto found = surfaceByName.find(tags[i]);
        surfaceOfTag[i] = found == surfaceByName.end() ? nullptr : found->second;
    }
    for (const lwoPolygonTag& tag : layer.polygonTags) {
        if (tag.polygon >= layer.polygons.size() || tag.tag >= tags.size())
            continue;
        lwoPolygon& polygon = layer.polygons[tag.polygon];
        switch (tag.type) {
        case lwoId("SURF"): polygon.surface = surfaceOfTag[tag.tag]; break;
        case lwoId("SMGP"): polygon.smoothingGroup = tag.tag; break;
        case lwoId("PART"): polygon.part = tag.tag; break;
        default: break;
        }
    }
}

// The map a surface's polygons are painted through: of its image-map blocks, the first
// whose texture-map name names one of `maps`, the first map of that name. Null when none.
template <typename Map>
Map* mapOfSurface(const lwoSurface& surface, const std::unordered_map<std::string_view, Map*>& byName)
{
    for (const lwoBlock& block : surface.blocks) {
        if (block.type != lwoId("IMAP"))
            continue;
        const auto found = byName.find(block.imageMap.textureMapName);
        if (found != byName.end())
            return found->second;
    }
    return nullptr;
}

template <typename Map>
std::unordered_map<const lwoSurface*, Map*> mapsOfSurfaces(const lwoLayer& layer,
                                                           const std::vector<std::shared_ptr<Map>>& maps)
{
    std::unordered_map<std::string_view, Map*> byName;
    for (const auto& map : maps)
        byName.emplace(map->name, map.get());
    std::unordered_map<const lwoSurface*, Map*> result;
    for (const auto& surface : *layer.surfaces)
        result.emplace(surface.get(), mapOfSurface(*surface, byName));
    return result;
}

void setPointMaps(lwoLayer& layer)
{
    lwoPoints& p = layer.points;
    for (const auto& map : layer.vmaps) {
        switch (map->type) {
        case lwoId("TXUV"): p.txuv = map.get(); break;
        case lwoId("MNVW"): p.mnvw = map.get(); break;
        case lwoId("WGHT"): p.wght = map.get(); break;
        case lwoId("PICK"): p.pick = map.get(); break;
        case lwoId("RGB "): p.rgb = map.get(); break;
        case lwoId("RGBA"): p.rgba = map.get(); break;
        case lwoId("MORF"): p.morf = map.get(); break;
        case lwoId("SPOT"): p.spot = map.get(); break;
        default: break;
        }
    }
}

// Step 5. Each corner's entry is the first entry of its polygon's map for the corner's point,
// found through a point-indexed table filled for one map at a time.
void assignTextureMaps(lwoLayer& layer)
{
    if (layer.points.count == 0 || layer.vmaps.empty())
        return;
    const auto surfaceMaps = mapsOfSurfaces(layer, layer.vmaps);
    std::unordered_map<const lwoVMap*, std::vector<uint32_t>> polygonsOfMap;
    for (uint32_t q = 0; q < layer.polygons.size(); ++q) {
        lwoPolygon& polygon = layer.polygons[q];
        if (!polygon.surface)
            continue;
        polygon.textureMap = surfaceMaps.at(polygon.surface);
        if (polygon.textureMap)
            polygonsOfMap[polygon.textureMap].push_back(q);
    }
    constexpr uint32_t none = ~0u;
    std::vector<uint32_t> firstEntry(layer.points.count, none);
    for (const auto& [map, polygons] : polygonsOfMap) {
        for (uint32_t e = 0; e < map->count; ++e)
            if (map->points[e] < layer.points.count && firstEntry[map->points[e]] == none)
                firstEntry[map->points[e]] = e;
        for (uint32_t q : polygons) {
            const lwoPolygon& polygon = layer.polygons[q];
            for (uint32_t c = polygon.firstCorner; c < polygon.firstCorner + polygon.count; ++c) {
                const uint32_t e = firstEntry[layer.cornerPoints[c]];
                layer.cornerEntries[c] = e == none ? 0 : e;
            }
        }
        for (uint32_t e = 0; e < map->count; ++e)
            if (map->points[e] < layer.points.count)
                firstEntry[map->points[e]] = none;
    }
    setPointMaps(layer);
}

// Step 6. A polygon's entries come from its surface's discontinuous map; each map's entries
// are indexed by polygon (list order kept within a polygon). An entry finds its corner
// through a point-indexed table filled for one polygon at a time, so a polygon's many
// entries cost one look-up each whatever its corner count.
void assignDiscontinuousEntries(lwoLayer& layer)
{
    if (layer.polygons.empty() || layer.vmads.empty())
        return;
    const auto surfaceMaps = mapsOfSurfaces(layer, layer.vmads);
    std::unordered_map<const lwoVMad*, std::vector<uint32_t>> entriesByPolygon; // entry positions
    layer.cornerVMadEntries.assign(layer.cornerPoints.size(), nullptr);
    constexpr uint16_t none = 0xFFFF; // corner counts stay below 1024
    std::vector<uint16_t> cornerOfPoint(layer.points.count, none);
    for (uint32_t q = 0; q < layer.polygons.size(); ++q) {
        const lwoPolygon& polygon = layer.polygons[q];
        lwoVMad* map = polygon.surface ? surfaceMaps.at(polygon.surface) : nullptr;
        if (!map)
            continue;
        auto [slot, made] = entriesByPolygon.try_emplace(map);
        std::vector<uint32_t>& order = slot->second;
        if (made) {
            order.resize(map->entries.size());
            for (uint32_t i = 0; i < order.size(); ++i)
                order[i] = i;
            std::stable_sort(order.begin(), order.end(), [map](uint32_t a, uint32_t b) {
                return map->entries[a].polygon < map->entries[b].polygon;
            });
        }
        auto it = std::lower_bound(order.begin(), order.end(), q,
                                   [map](uint32_t e, uint32_t p) { return map->entries[e].polygon < p; });
        if (it == order.end() || map->entries[*it].polygon != q)
            continue;
        const uint32_t* corners = layer.corners(polygon);
        for (uint16_t c = polygon.count; c-- > 0;) // the first corner of a point wins
            cornerOfPoint[corners[c]] = c;
        // Entries naming no corner are passed over; only attached ones end the scan.
        uint32_t attached = 0;
        for (; it != order.end() && map->entries[*it].polygon == q && attached <= polygon.count; ++it) {
            lwoVMadEntry& entry = map->entries[*it];
            if (entry.point < cornerOfPoint.size() && cornerOfPoint[entry.point] != none) {
                layer.cornerVMadEntries[polygon.firstCorner + cornerOfPoint[entry.point]] = &entry;
                ++attached;
            }
        }
        for (uint16_t c = 0; c < polygon.count; ++c)
            cornerOfPoint[corners[c]] = none;
    }
}

// Step 8.
void computeBoundingBox(lwoLayer& layer)
{
    const std::vector<float>& p = layer.points.positions;
    if (p.empty())
        return;
    float* box = layer.boundingBox;
    for (int k = 0; k < 3; ++k)
        box[k] = box[k + 3] = p[size_t(k)];
    for (size_t i = 3; i < p.size(); i += 3)
        for (size_t k = 0; k < 3; ++k) {
            box[k] = std::min(box[k], p[i + k]);
            box[k + 3] = std::max(box[k + 3], p[i + k]);
        }
}

// Step 9: polygons of transparent surfaces after all others, order kept.
void transparentLast(lwoLayer& layer)
{
    std::stable_partition(layer.polygons.begin(), layer.polygons.end(), [](const lwoPolygon& polygon) {
        return !polygon.surface ||
               (polygon.surface->transparency.value == 0 && polygon.surface->additiveTransparency.value == 0);
    });
}

} // namespace

int lwoPostProcessLayer(lwoLayer& layer, const std::string& objectName, int position)
{
    if (!layer.tags)
        layer.tags = std::make_shared<lwoTagList>();
    if (!layer.surfaces)
        layer.surfaces = std::make_shared<lwoSurfaceList>();
    if (!cornersValid(layer))
        return lwoFailure;
    layer.cornerEntries.assign(layer.cornerPoints.size(), 0);
    computePlanes(layer);
    computePointNormals(layer);
    resolveTags(layer);
    lwoMakeProjectionMaps(layer);
    assignTextureMaps(layer);
    assignDiscontinuousEntries(layer);
    lwoTriangulate(layer);
    computeBoundingBox(layer);
    transparentLast(layer);
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ":%d", position);
    layer.name = objectName + suffix;
    return lwoSuccess;
}

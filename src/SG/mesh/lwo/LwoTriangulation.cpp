// Triangulation of the polygons of a layer: the fan from corner 0 where it covers the
// polygon, ear clipping where a fan triangle would fold over (concave polygons).
#include "SG/mesh/lwo/LwoGeometry.h"
#include "SG/mesh/lwo/LwoSteps.h"

#include <cmath>

namespace {

// Twice the signed area of the projected triangle a, b, c (positive: turns like the polygon).
float orient(const float* p, uint32_t a, uint32_t b, uint32_t c)
{
    const float ax = p[2 * a], ay = p[2 * a + 1];
    return (p[2 * b] - ax) * (p[2 * c + 1] - ay) - (p[2 * b + 1] - ay) * (p[2 * c] - ax);
}

// Zero counts as outside, so a vertex on an edge or at the same place as a corner does not block
// the ear.
bool strictlyInside(const float* p, uint32_t a, uint32_t b, uint32_t c, uint32_t x)
{
    return orient(p, a, b, x) > 0 && orient(p, b, c, x) > 0 && orient(p, c, a, x) > 0;
}

// Clips ears off a ring of corner numbers linked through previous_ and next_. The outline must
// turn positive and have at least three corners. Links and flags live in the caller's scratch, and
// flags_ holds a reflex and an ear bit per vertex.
class EarClipper {
public:
    EarClipper(const float* projected, uint32_t count, lwoTriangulationScratch& s)
        : p_(projected), previous_(s.previous), next_(s.next), flags_(s.reflex), remaining_(count)
    {
        previous_.resize(count);
        next_.resize(count);
        flags_.assign(count, 0);
        for (uint32_t i = 0; i < count; ++i) {
            previous_[i] = i == 0 ? count - 1 : i - 1;
            next_[i] = i + 1 == count ? 0 : i + 1;
        }
        // Ear tests read the reflex bits of other vertices, so these must be set for the whole
        // ring first.
        for (uint32_t i = 0; i < count; ++i)
            updateReflex(i);
        updateAllEars(0);
    }

    // Appends count - 2 triangles: each pass cuts one vertex off, and the last three form the
    // final one.
    void run(std::vector<uint32_t>& triangles)
    {
        uint32_t v = 0;
        int fullUpdates = 0;
        while (remaining_ > 3) {
            uint32_t ear = findEar(v);
            // A clip refreshes only its two neighbours, so a farther vertex can still be marked
            // blocked by one that has since left or turned convex. A full update is costly, hence
            // four at most.
            if (ear == kNone && fullUpdates < 4) { // a blocker may have turned convex
                ++fullUpdates;
                updateAllEars(v);
                ear = findEar(v);
            }
            if (ear == kNone)
                ear = v; // nothing left to clip cleanly (self-overlapping outline)
            const uint32_t a = previous_[ear], b = next_[ear];
            triangles.insert(triangles.end(), {a, ear, b});
            next_[a] = b;
            previous_[b] = a;
            --remaining_;
            // Only a and b have new neighbours. Each one's reflex bit is set before its ear test,
            // which reads it.
            updateReflex(a);
            updateReflex(b);
            updateEar(a);
            updateEar(b);
            v = b;
        }
        triangles.insert(triangles.end(), {previous_[v], v, next_[v]});
    }

private:
    static constexpr uint32_t kNone = ~0u;
    static constexpr uint8_t kReflex = 1, kEar = 2;

    void updateReflex(uint32_t i)
    {
        // A straight corner gives 0 and counts as convex, so it can be clipped as a flat triangle.
        const bool reflex = orient(p_, previous_[i], i, next_[i]) < 0;
        flags_[i] = uint8_t((flags_[i] & ~kReflex) | (reflex ? kReflex : 0));
    }

    void updateEar(uint32_t i)
    {
        bool ear = !(flags_[i] & kReflex);
        const uint32_t a = previous_[i], b = next_[i];
        // Walks the ring from beyond b round to a. Convex vertices are skipped, since a simple
        // outline that enters the triangle has a reflex vertex inside it.
        for (uint32_t j = next_[b]; ear && j != a; j = next_[j])
            ear = !(flags_[j] & kReflex) || !strictlyInside(p_, a, i, b, j);
        flags_[i] = uint8_t((flags_[i] & ~kEar) | (ear ? kEar : 0));
    }

    void updateAllEars(uint32_t from) // from: a vertex still in the ring
    {
        for (uint32_t k = 0, j = from; k < remaining_; ++k, j = next_[j])
            updateEar(j);
    }

    uint32_t findEar(uint32_t from) const
    {
        uint32_t j = from;
        for (uint32_t k = 0; k < remaining_; ++k, j = next_[j])
            if (flags_[j] & kEar)
                return j;
        return kNone;
    }

    const float* p_;
    std::vector<uint32_t>& previous_;
    std::vector<uint32_t>& next_;
    std::vector<uint8_t>& flags_;
    uint32_t remaining_;
};

} // namespace

void lwoTriangulatePolygon(const float* positions, uint32_t count, const float normal[3],
                           std::vector<uint32_t>& triangles, lwoTriangulationScratch& scratch)
{
    triangles.clear();
    // Project along the normal's dominant axis, mirrored so that the polygon turns positive.
    const float ax = std::fabs(normal[0]), ay = std::fabs(normal[1]), az = std::fabs(normal[2]);
    const int axis = ax >= ay && ax >= az ? 0 : (ay >= az ? 1 : 2);
    // u and v follow axis in cyclic order, which keeps the turning sense for a positive normal; a
    // negative one swaps them. Normal (0, 0, -1) gives axis 2, u 0, v 1 and mirrored, so each
    // corner is stored as (y, x).
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    const bool mirrored = normal[axis] < 0;
    std::vector<float>& p = scratch.projected;
    p.resize(size_t(count) * 2);
    for (uint32_t i = 0; i < count; ++i) {
        p[2 * i] = positions[3 * i + (mirrored ? v : u)];
        p[2 * i + 1] = positions[3 * i + (mirrored ? u : v)];
    }
    // The dominant component is 0 only when the whole normal is; with no side to test against, the
    // fan is taken unchecked.
    bool fan = normal[axis] == 0;
    if (!fan) {
        fan = true;
        // Corners (4,0), (1,1), (0,4), (0,0) give -3 * 4 - 1 * -4 = -8 for the first triangle and
        // go to the clipper. The same outline begun at (0,0) gives 4 and 4 and stays a fan.
        for (uint32_t i = 1; fan && i + 1 < count; ++i)
            fan = orient(p.data(), 0, i, i + 1) >= 0;
    }
    if (fan) {
        for (uint32_t i = 1; i + 1 < count; ++i)
            triangles.insert(triangles.end(), {0, i, i + 1});
        return;
    }
    EarClipper(p.data(), count, scratch).run(triangles);
}

void lwoTriangulate(lwoLayer& layer)
{
    // A triangle, a quad and a pentagon count as 1 + 2 + 3 = 6 polygons and 3 + 6 + 9 = 18
    // corners.
    size_t polygonCount = 0, cornerCount = 0;
    bool split = false;
    for (const lwoPolygon& polygon : layer.polygons) {
        const size_t triangles = polygon.count > 3 ? polygon.count - 2u : 1u;
        split = split || polygon.count > 3;
        polygonCount += triangles;
        cornerCount += polygon.count > 3 ? 3 * triangles : polygon.count;
    }
    if (!split)
        return;

    const bool withVMads = !layer.cornerVMadEntries.empty();
    std::vector<lwoPolygon> polygons;
    std::vector<uint32_t> points, entries;
    std::vector<lwoVMadEntry*> vmads;
    polygons.reserve(polygonCount);
    points.reserve(cornerCount);
    entries.reserve(cornerCount);
    if (withVMads)
        vmads.reserve(cornerCount);

    auto addCorner = [&](uint32_t corner, uint32_t polygonIndex, bool renumber) {
        points.push_back(layer.cornerPoints[corner]);
        entries.push_back(layer.cornerEntries[corner]);
        if (withVMads) {
            lwoVMadEntry* entry = layer.cornerVMadEntries[corner];
            if (entry && renumber)
                entry->polygon = polygonIndex;
            vmads.push_back(entry);
        }
    };

    auto addTriangle = [&](const lwoPolygon& polygon, uint32_t a, uint32_t b, uint32_t c) {
        lwoPolygon triangle = polygon;
        triangle.count = 3;
        triangle.cut = true;
        // Taken before the corners are added, as is position below, so both name the slots the
        // triangle is about to fill.
        triangle.firstCorner = uint32_t(points.size());
        const uint32_t position = uint32_t(polygons.size());
        for (uint32_t k : {a, b, c})
            addCorner(polygon.firstCorner + k, position, true);
        polygons.push_back(triangle);
    };

    lwoTriangulationScratch scratch;
    std::vector<float> positions;
    std::vector<uint32_t> triangles;
    for (const lwoPolygon& polygon : layer.polygons) {
        if (polygon.count <= 3) {
            lwoPolygon copy = polygon;
            copy.firstCorner = uint32_t(points.size());
            for (uint32_t c = 0; c < polygon.count; ++c)
                addCorner(polygon.firstCorner + c, 0, false);
            polygons.push_back(copy);
            continue;
        }
        // The layer's arrays stay in place until the end, so this pointer holds while triangles
        // are added.
        const uint32_t* corners = layer.corners(polygon);
        if (polygon.count == 4) { // the common quad: its fan when neither half turns over
            const lwoVec n{polygon.normal[0], polygon.normal[1], polygon.normal[2]};
            const lwoVec p0 = lwoPointAt(layer, corners[0]);
            const lwoVec e1 = lwoPointAt(layer, corners[1]) - p0, e2 = lwoPointAt(layer, corners[2]) - p0,
                         e3 = lwoPointAt(layer, corners[3]) - p0;
            // Fails when corner 1 or 3 is reflex, and the quad then takes the general route. A
            // zero normal passes both tests.
            if (e1.cross(e2).dot(n) >= 0 && e2.cross(e3).dot(n) >= 0) {
                addTriangle(polygon, 0, 1, 2);
                addTriangle(polygon, 0, 2, 3);
                continue;
            }
        }
        positions.resize(size_t(polygon.count) * 3);
        for (uint32_t c = 0; c < polygon.count; ++c)
            for (uint32_t k = 0; k < 3; ++k)
                positions[3 * c + k] = layer.points.positions[size_t(corners[c]) * 3 + k];
        lwoTriangulatePolygon(positions.data(), polygon.count, polygon.normal, triangles, scratch);
        for (size_t t = 0; t < triangles.size(); t += 3)
            addTriangle(polygon, triangles[t], triangles[t + 1], triangles[t + 2]);
    }
    // The new firstCorner values index the new corner arrays, so all four are replaced together.
    layer.polygons = std::move(polygons);
    layer.cornerPoints = std::move(points);
    layer.cornerEntries = std::move(entries);
    layer.cornerVMadEntries = std::move(vmads);
}

// Post-processing of parsed LWO2 layers: planes, triangulation of concave polygons,
// projection maps at hand-worked points, and the indexed first-match lookups against naive
// scans on random small objects.
#include "SG/mesh/lwo/LwoReader.h"
#include "SG/mesh/lwo/LwoSteps.h"
#include "SG/support/LwoFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using Show::LwoBytes;
using Show::LwoImageMapDesc;
using Show::LwoSurfaceDesc;
using Show::LwoVec3;
using Show::LwoWriter;

namespace {

// Writes the object out and reads it back, expecting success. The byte buffer ends with this call
// while the tests go on using the object, so the object must not point into it. The check is an
// EXPECT because gtest's ASSERT macros work only in functions that return void.
lwoObjectPtr parse(const LwoWriter& writer)
{
    const std::vector<uint8_t> bytes = writer.bytes();
    int code = 0;
    lwoObjectPtr object = lwoLoadFromMemory("test.lwo", bytes.data(), bytes.size(), &code);
    EXPECT_EQ(code, lwoSuccess);
    return object;
}

// Half the cross product of two sides, projected on the given unit normal. The result is negative
// when the triangle turns against that normal, so a turned-over triangle shows up instead of
// adding to the area.
float triangleArea(const lwoLayer& layer, const lwoPolygon& t, const float normal[3])
{
    const uint32_t* c = layer.corners(t);
    auto p = [&](int i) { return &layer.points.positions[size_t(c[i]) * 3]; };
    const float e1[3] = {p(1)[0] - p(0)[0], p(1)[1] - p(0)[1], p(1)[2] - p(0)[2]};
    const float e2[3] = {p(2)[0] - p(0)[0], p(2)[1] - p(0)[1], p(2)[2] - p(0)[2]};
    const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    return 0.5f * (n[0] * normal[0] + n[1] * normal[1] + n[2] * normal[2]); // signed
}

TEST(LwoPostProcess, CubePlanesNormalsAndFans)
{
    lwoObjectPtr object = parse(LwoFixtures::cube());
    const lwoLayer& layer = *object->layers[0];
    ASSERT_EQ(layer.polygons.size(), 12u);
    const float expected[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    for (size_t t = 0; t < 12; ++t) {
        const lwoPolygon& p = layer.polygons[t];
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(p.normal[k], expected[t / 2][k]) << t;
        EXPECT_EQ(p.d, -1.0f);
        // Two sides of length 2 meet at a right angle in the quad's first corner, so their cross
        // product has length 4. Both triangles of the fan carry the quad's values.
        EXPECT_EQ(p.twiceArea, 4.0f);
    }
    // Fans of the first quad (0, 3, 2, 1).
    EXPECT_EQ(std::vector<uint32_t>(layer.cornerPoints.begin(), layer.cornerPoints.begin() + 6),
              (std::vector<uint32_t>{0, 3, 2, 0, 2, 1}));
    const float s = 1 / std::sqrt(3.0f);
    EXPECT_NEAR(layer.points.normals[0], -s, 1e-6f); // point 0 at (-1, -1, -1)
    // Three perpendicular sides meet at each corner and count alike, so each component of the
    // normal has size 1 / sqrt(3). Index 20 is 3 * 6 + 2, the z of point 6.
    EXPECT_NEAR(layer.points.normals[20], s, 1e-6f); // point 6 at (1, 1, 1)
    // The box holds its three minima first and its three maxima after them.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(layer.boundingBox[k], -1.0f);
        EXPECT_EQ(layer.boundingBox[k + 3], 1.0f);
    }
    EXPECT_EQ(layer.points.txuv, layer.vmaps[0].get());
}

// A chevron pointing up, notch N at the origin: N, R, T, L turn counter-clockwise.
const std::vector<LwoVec3> kChevron = {{0, 0, 0}, {1, -1, 0}, {0, 2, 0}, {-1, -1, 0}};

TEST(LwoPostProcess, ReflexFirstCornerTakesNewellPlaneAndConcaveFansAreClipped)
{
    // From the notch the fan covers the chevron; from R it would fold over the notch.
    LwoWriter w;
    // The two polygons are the same outline started at N and at R. From N the fan (N, R, T), (N,
    // T, L) has two triangles of area 1.
    w.layer(0, "").points(kChevron).polygons({{0, 1, 2, 3}, {1, 2, 3, 0}});
    lwoObjectPtr object = parse(w);
    const lwoLayer& layer = *object->layers[0];
    ASSERT_EQ(layer.polygons.size(), 4u);
    // The first chevron's (P1 - P0) x (PL - P0) points down: the Newell normal (twice the
    // area, 4) stands instead. The second's points up and stays (length 2).
    for (size_t t = 0; t < 4; ++t) {
        const lwoPolygon& p = layer.polygons[t];
        EXPECT_EQ(p.normal[2], 1.0f);
        EXPECT_EQ(p.twiceArea, t < 2 ? 4.0f : 2.0f);
        // A plain fan from R would have signed areas 3 and -1, which also add up to 2. So this
        // check, not the sum below, shows that the triangles go around the notch.
        EXPECT_GT(triangleArea(layer, p, p.normal), 0.0f);
    }
    EXPECT_EQ(std::vector<uint32_t>(layer.cornerPoints.begin(), layer.cornerPoints.begin() + 6),
              (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    // Which corners the second chevron's triangles use is left open; only their signs and their
    // total are fixed.
    float second = 0;
    for (size_t t = 2; t < 4; ++t)
        second += triangleArea(layer, layer.polygons[t], layer.polygons[t].normal);
    EXPECT_FLOAT_EQ(second, 2.0f);
}

// Random star-shaped outlines (corners at rising angles, random radii), started at any
// corner: count - 2 triangles, none turned over, together covering the outline's area.
TEST(LwoPostProcess, TriangulationCoversConcaveOutlines)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> radius(0.2f, 2.0f);
    // Scratch and output are shared by the 300 rounds, so leftovers of a larger polygon must not
    // leak into a smaller one; the exact size check below would show them.
    lwoTriangulationScratch scratch;
    std::vector<uint32_t> triangles;
    for (int round = 0; round < 300; ++round) {
        const uint32_t count = 3 + uint32_t(random() % 40);
        std::vector<float> positions;
        for (uint32_t i = 0; i < count; ++i) {
            const float angle = 6.2831853f * float(i) / float(count), r = radius(random);
            positions.insert(positions.end(), {r * std::cos(angle), 0.0f, r * std::sin(angle)});
        }
        // Rotates by whole points of three floats, so that the outline can also start at a reflex
        // corner, where a simple fan fails.
        std::rotate(positions.begin(), positions.begin() + 3 * (random() % count), positions.end());
        float area = 0;
        for (uint32_t i = 0; i < count; ++i) { // shoelace in (z, x), which turns around +y
            const uint32_t j = (i + 1) % count;
            area += 0.5f * (positions[3 * i + 2] * positions[3 * j] - positions[3 * j + 2] * positions[3 * i]);
        }
        // Rising angles in x and z turn around -y, so the shoelace sum is negative here and the
        // normal becomes (0, -1, 0). Taking the sign from the sum keeps the test right if the
        // outline is built the other way round.
        const float normal[3] = {0, area < 0 ? -1.0f : 1.0f, 0};
        lwoTriangulatePolygon(positions.data(), count, normal, triangles, scratch);
        ASSERT_EQ(triangles.size(), 3 * size_t(count - 2));
        float covered = 0;
        for (size_t t = 0; t < triangles.size(); t += 3) {
            const float* a = &positions[3 * triangles[t]];
            const float* b = &positions[3 * triangles[t + 1]];
            const float* c = &positions[3 * triangles[t + 2]];
            // The y component of (b - a) x (c - a), times the normal's y: twice the area, positive
            // when the triangle turns the same way as the outline.
            const float twice = ((b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2])) * normal[1];
            // Nearly flat triangles may come out slightly negative through rounding.
            EXPECT_GE(twice, -1e-5f) << "round " << round;
            covered += 0.5f * twice;
        }
        // No triangle is turned over beyond rounding, so nothing can cancel an excess from
        // overlapping triangles. The tolerance grows with the corner count because each triangle
        // adds its own rounding error.
        EXPECT_NEAR(covered, std::fabs(area), 1e-4f * count) << "round " << round;
    }
}

// One hand-worked projection. The name becomes part of the gtest name, so it must be unique and
// made of letters and digits; "SphericalLonePoint" also selects the one-corner layout in the test.
struct ProjectionCase {
    const char* name;
    // The projection is 1 planar, 2 cubic, 3 cylindrical or 4 spherical, and also indexes the
    // table of map names in the test. The axis is 1, 2 or 3 for x, y, z; the cubic case leaves it
    // 0, as the polygon's normal picks the plane.
    uint16_t projection, axis;
    // Planar coordinates are (position - centre) / size + 0.5. In PlanarZ, x = 2 with centre 1 and
    // size 2 gives u = 1, and y = 1 with size 0 taken as 1 gives v = 1.5.
    LwoVec3 centre, size;
    LwoVec3 point; // of a polygon corner
    float u, v;
    // gtest finds this through the argument type; without it a failing case would be printed as
    // raw bytes.
    friend void PrintTo(const ProjectionCase& c, std::ostream* os) { *os << c.name; }
};

// Each object: a quad facing +Y (corner 3 beyond the first three), a two-corner line and a
// one-corner point; the hand-worked point is corner 3 of the quad or the single point.
const ProjectionCase kProjections[] = {
    {"PlanarZ", 1, 3, {1, 0, 0}, {2, 0, 4}, {2, 1, 0}, 1.0f, 1.5f}, // size 0 counts as 1
    {"PlanarX", 1, 1, {0, 0, 0}, {1, 1, 2}, {0, 0.25f, 1}, 1.0f, 0.75f},
    {"CubicFourthCorner", 2, 0, {0, 0, 0}, {4, 4, 4}, {2, 0, 1}, 1.0f, 0.75f}, // quad faces +Y: (X', Z')
    {"CylindricalY", 3, 2, {0, 0, 0}, {1, 1, 1}, {1, 0, 0}, 0.75f, 0.5f},
    {"CylindricalWrapsV", 3, 2, {0, 0, 0}, {1, 2, 1}, {0, -3, 1}, 1.0f, 0.0f},
    {"SphericalPole", 4, 2, {0, 0, 0}, {1, 1, 1}, {0, 1, 0}, 1.0f, 1.0f},
    {"SphericalEquator", 4, 2, {0, 0, 0}, {1, 1, 1}, {1, 0, 0}, 0.75f, 0.5f},
    {"SphericalLonePoint", 4, 3, {0, 0, 0}, {1, 1, 1}, {-1, 0, 0}, 0.25f, 0.5f},
};

class LwoProjectionTest : public testing::TestWithParam<ProjectionCase> {};

TEST_P(LwoProjectionTest, MapsCornersAsWorkedByHand)
{
    const ProjectionCase& c = GetParam();
    LwoSurfaceDesc surface;
    surface.name = "S";
    LwoImageMapDesc unprojected; // PROJ 0 makes no map and does not stop the search
    surface.imageMaps.push_back(unprojected);
    LwoImageMapDesc map;
    map.projection = c.projection;
    map.axis = c.axis;
    map.centre = c.centre;
    map.size = c.size;
    surface.imageMaps.push_back(map);
    const bool lone = std::string(c.name) == "SphericalLonePoint";
    std::vector<LwoVec3> points = {{-1, 0, 1}, {1, 0, 1}, {1, 0, -1}, c.point, {5, 5, 5}};
    LwoWriter w;
    w.tags({"S"}).layer(0, "").points(points);
    // In the lone case point 3 is a polygon by itself, with no plane to lean on. Otherwise it is
    // the quad's last corner, which the first triangle of the fan does not contain.
    if (lone)
        w.polygons({{3}, {4, 0}});
    else
        w.polygons({{0, 1, 2, 3}, {4, 0}, {4}});
    // The lone case has just polygons 0 and 1, so its third entry names a polygon that does not
    // exist and must be passed over.
    w.polygonTags("SURF", {{0, 0}, {1, 0}, {2, 0}}).surface(surface);
    lwoObjectPtr object = parse(w);
    const lwoLayer& layer = *object->layers[0];
    ASSERT_EQ(layer.vmaps.size(), 1u);
    const lwoVMap& generated = *layer.vmaps[0];
    const char* names[] = {"", "planar_uv_1", "cubic_uv_1", "cylinder_uv_1", "sphere_uv_1"};
    EXPECT_EQ(generated.name, names[c.projection]);
    // The generated name is written back into the block that asked for the projection. That is
    // block 1, because the unprojected map comes first.
    EXPECT_EQ(layer.surfaces->at(0)->blocks[1].imageMap.textureMapName, generated.name);
    // The corner at the worked point, wherever triangulation put it.
    bool found = false;
    for (const lwoPolygon& p : layer.polygons) {
        // The line and the one-corner polygon share the surface and must get the map as well.
        EXPECT_EQ(p.textureMap, &generated);
        for (uint16_t k = 0; k < p.count; ++k)
            if (layer.corners(p)[k] == 3) {
                // cornerEntries runs parallel to the corner list and holds, for each corner, the
                // index of its entry in the polygon's map.
                const uint32_t e = layer.cornerEntries[p.firstCorner + k];
                EXPECT_EQ(generated.points[e], 3u);
                EXPECT_NEAR(generated.value(e, 0), c.u, 1e-5f);
                // Cylindrical v drops whole turns: in CylindricalWrapsV, -3 / 2 + 0.5 = -1 becomes
                // 0. Planar values are kept as they are, such as the 1.5 of PlanarZ.
                EXPECT_NEAR(generated.value(e, 1), c.v, 1e-5f);
                found = true;
            }
    }
    // Without this, a triangulation that lost corner 3 would pass with nothing compared.
    EXPECT_TRUE(found);
    // This also covers corners with no worked value, such as those of the line, where a missing
    // normal or a zero length could give NaN.
    for (float value : generated.values)
        EXPECT_TRUE(std::isfinite(value));
}

INSTANTIATE_TEST_SUITE_P(Maps, LwoProjectionTest, testing::ValuesIn(kProjections),
                         [](const testing::TestParamInfo<ProjectionCase>& p) { return p.param.name; });

// Three surfaces project planar; layer 0 has polygons on A and C, layer 1 on B. A layer
// gets a map for each surface its polygons use, numbered on from the maps it holds (layer
// 1 holds layer 0's two while it is processed), and none for the others.
TEST(LwoPostProcess, ProjectionMapsOnlyForSurfacesWithPolygonsInTheLayer)
{
    LwoWriter w;
    w.tags({"A", "B", "C"});
    w.layer(0, "").points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    // Pairs of polygon and tag: polygon 0 is on A and polygon 1 on C, so B has no polygon in this
    // layer. Polygon numbers start again at 0 in layer 1.
    w.polygons({{0, 1, 2}, {1, 3, 2}}).polygonTags("SURF", {{0, 0}, {1, 2}});
    w.layer(1, "").points({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}});
    w.polygons({{0, 1, 2}}).polygonTags("SURF", {{0, 1}});
    for (const char* name : {"A", "B", "C"}) {
        LwoSurfaceDesc surface;
        surface.name = name;
        LwoImageMapDesc planar;
        planar.projection = 1;
        planar.axis = 3;
        surface.imageMaps.push_back(planar);
        w.surface(surface);
    }
    lwoObjectPtr object = parse(w);
    ASSERT_TRUE(object);
    const lwoLayer& first = *object->layers[0];
    const lwoLayer& second = *object->layers[1];
    ASSERT_EQ(first.vmaps.size(), 2u);
    EXPECT_EQ(first.vmaps[0]->name, "planar_uv_1");
    // A generated map has one entry per corner, in polygon order, not one per point; layer 0 has
    // four points, but each of its maps has three entries.
    EXPECT_EQ(first.vmaps[0]->points, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(first.vmaps[1]->name, "planar_uv_2");
    EXPECT_EQ(first.vmaps[1]->points, (std::vector<uint32_t>{1, 3, 2}));
    EXPECT_EQ(first.polygons[0].textureMap, first.vmaps[0].get());
    EXPECT_EQ(first.polygons[1].textureMap, first.vmaps[1].get());
    ASSERT_EQ(second.vmaps.size(), 1u);
    EXPECT_EQ(second.vmaps[0]->name, "planar_uv_3");
    EXPECT_EQ(second.vmaps[0]->points, (std::vector<uint32_t>{0, 1, 2}));
    // Entry 1 belongs to point 1 at x = 2, and the size counts as 1: 2 / 1 + 0.5 = 2.5.
    EXPECT_FLOAT_EQ(second.vmaps[0]->value(1, 0), 2.5f); // x / size + 0.5
    EXPECT_EQ(second.polygons[0].textureMap, second.vmaps[0].get());
}

TEST(LwoPostProcess, TransparentSurfacesLastAndPolygonsWithoutSurfaceStay)
{
    LwoSurfaceDesc glass, add, solid;
    glass.name = "Glass";
    glass.transparency = 0.5f;
    add.name = "Add";
    add.additiveTransparency = 1;
    solid.name = "Solid";
    LwoWriter w;
    // Two ways to have no surface: polygon 3 is tagged "Nothing", which no surface bears, and
    // polygon 4 has no tag. Both must stay, among the opaque ones.
    w.tags({"Glass", "Solid", "Add", "Nothing"})
        .layer(0, "")
        .points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})
        .polygons({{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {2, 1, 0}, {1, 2, 0}})
        .surfaceTags({0, 1, 2, 3})
        .surface(glass)
        .surface(solid)
        .surface(add);
    lwoObjectPtr object = parse(w);
    const lwoLayer& layer = *object->layers[0];
    std::vector<std::string> order;
    for (const lwoPolygon& p : layer.polygons)
        order.push_back(p.surface ? p.surface->name : "-");
    // Within each group the file order holds, so Glass (polygon 0) comes before Add (polygon 2),
    // whatever their kind of transparency.
    EXPECT_EQ(order, (std::vector<std::string>{"Solid", "-", "-", "Glass", "Add"}));
}

// Random small objects of triangles: the indexed lookups give what naive first-match scans give.
TEST(LwoPostProcess, IndexedLookupsMatchNaiveScans)
{
    std::mt19937 random(11);
    auto pick = [&](uint32_t n) { return uint32_t(random() % n); };
    for (int round = 0; round < 60; ++round) {
        // Small ranges make repeated points, repeated tags and repeated map entries frequent, and
        // these are where first-match and last-match rules differ.
        const uint32_t points = 3 + pick(12), polygons = 1 + pick(20);
        std::vector<LwoVec3> positions;
        for (uint32_t i = 0; i < points; ++i)
            positions.push_back({float(pick(5)), float(pick(5)), float(pick(5))});
        std::vector<std::vector<uint32_t>> triangles;
        for (uint32_t q = 0; q < polygons; ++q)
            triangles.push_back({pick(points), pick(points), pick(points)});
        const std::vector<std::string> names = {"A", "B", "A", "C"}; // "A" twice: the first wins
        const std::vector<std::string> maps = {"m0", "m1", "m0"};
        std::vector<std::pair<uint32_t, uint16_t>> tags;
        // More entries than polygons, so some polygon is tagged twice or an entry misses. Polygon
        // numbers reach two past the end, and tag 4 is one past the four names.
        for (uint32_t i = 0; i < polygons + 5; ++i)
            tags.emplace_back(pick(polygons + 2), uint16_t(pick(5)));
        LwoWriter w;
        w.tags({"A", "B", "C", "D"}).layer(0, "").points(positions);
        for (const std::string& name : maps) {
            std::vector<Show::LwoVMapEntry> entries;
            // Twice as many entries as points, so points repeat; the number can also be one past
            // the last point. The value e tells repeated entries apart.
            for (uint32_t e = 0; e < 2 * points; ++e)
                entries.push_back({pick(points + 1), {float(e), float(round)}});
            w.vmap("TXUV", 2, name, entries);
            std::vector<Show::LwoVMadEntry> vmad;
            for (uint32_t e = 0; e < 3 * polygons; ++e)
                vmad.push_back({pick(points), pick(polygons + 1), {float(e), 0}});
            w.vmad("TXUV", 2, name, vmad);
        }
        w.polygons(triangles).polygonTags("SURF", tags);
        for (size_t s = 0; s < names.size(); ++s) {
            LwoSurfaceDesc surface;
            surface.name = names[s];
            for (int b = 0; b < 2; ++b) {
                LwoImageMapDesc block;
                // "none" matches no map, so the search has to go on to the next block, or end
                // without a map when both blocks miss.
                block.vmapName = pick(3) == 0 ? "none" : maps[pick(3)];
                surface.imageMaps.push_back(block);
            }
            w.surface(surface);
        }
        lwoObjectPtr object = parse(w);
        const lwoLayer& layer = *object->layers[0];

        std::vector<const lwoSurface*> surfaceOf(polygons, nullptr);
        // The last valid tag of a polygon stands, even if it is "D", a name without a surface,
        // after one that had a surface. Entries out of range leave the earlier choice alone.
        for (const auto& [q, tag] : tags)
            if (q < polygons && tag < 4)
                surfaceOf[q] = lwoGetSurfaceByName(layer, (*layer.tags)[tag]);
        // These polygons are already triangles and no surface is transparent, so splitting and
        // sorting leave polygon q at index q.
        for (uint32_t q = 0; q < polygons; ++q) {
            const lwoPolygon& p = layer.polygons[q];
            ASSERT_EQ(p.surface, surfaceOf[q]) << round << " " << q;
            const lwoVMap* map = nullptr;
            const lwoVMad* vmad = nullptr;
            static const std::vector<lwoBlock> noBlocks;
            // Blocks are tried in order, and within a block the maps in the layer's order. The
            // guards keep the first hit, so of the two maps named "m0" the one listed first is
            // expected.
            for (const lwoBlock& block : p.surface ? p.surface->blocks : noBlocks) {
                for (const auto& m : layer.vmaps)
                    if (!map && m->name == block.imageMap.textureMapName)
                        map = m.get();
                for (const auto& m : layer.vmads)
                    if (!vmad && m->name == block.imageMap.textureMapName)
                        vmad = m.get();
            }
            EXPECT_EQ(p.textureMap, map);
            // Entries go to the first corner of their point; the scan stops once more
            // entries than corners have been attached (entries of other points pass).
            std::vector<const lwoVMadEntry*> attached(3, nullptr);
            uint32_t attachedCount = 0;
            // Both arms of the conditional below are const lvalues of one type, so the loop walks
            // the map's own entries. A copy would leave the addresses kept in attached dangling
            // and unlike those vmadEntry returns.
            static const std::vector<lwoVMadEntry> noEntries;
            for (const lwoVMadEntry& entry : vmad ? vmad->entries : noEntries) {
                if (entry.polygon != q)
                    continue;
                // For a triangle (2, 2, 5), entries of point 2 go to corner 0 only and corner 1
                // stays without one. A later entry for the same corner replaces the earlier.
                for (int k = 0; k < 3; ++k)
                    if (layer.corners(p)[k] == entry.point) {
                        attached[size_t(k)] = &entry;
                        ++attachedCount;
                        break;
                    }
                // The fourth attached entry still counts and may replace an earlier one; the scan
                // ends only after it.
                if (attachedCount > 3)
                    break;
            }
            for (uint32_t k = 0; k < 3; ++k) {
                EXPECT_EQ(layer.vmadEntry(p, k), attached[k]) << round << " " << q << " " << k;
                if (!map)
                    continue;
                // Walking down from the last entry leaves the lowest matching index in first. A
                // point with no entry in the map keeps index 0, so its corner is expected to use
                // the map's first entry.
                uint32_t first = 0;
                for (uint32_t e = map->count; e-- > 0;)
                    if (map->points[e] == layer.corners(p)[k])
                        first = e;
                EXPECT_EQ(layer.cornerEntries[p.firstCorner + k], first);
            }
        }
    }
}

} // namespace

// The terrain without GL: its grid and smoothing, patches and neighbours, the distance
// selection, crack fixing checked from the drawn triangles alone, the camera cache, the
// stream part and hostile input.
#include "SG/support/SGFixture.h"
#include "SG/support/TerrainFixtures.h"

#include "Core/stream/Stream.h"
#include "Img/Image1D.h"
#include "Img/ImageLibrary.h"
#include "Rend/programs/Shader.h"
#include "Rend/programs/ShaderLibrary.h"
#include "SG/geometry/Terrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>

using Math::Vector3;
using TerrainFixtures::checkCracks;
using TerrainFixtures::flatImage;
using TerrainFixtures::terrainOf;

namespace {

// Built by a lambda because identity() fills the matrix it is handed; this way the shared constant
// can still be const.
const Math::Matrix4 kIdentity = [] {
    Math::Matrix4 m;
    return Math::Matrix4::identity(m);
}();
const Vis::Frustum kEverything; // zero planes: every sphere inside

// Patches are stored row by row, rows along z and columns along x: with 4 patches a side, (1, 2)
// is entry 6. Vertices run the other way round, z fastest, so the two kinds of index must not be
// mixed. A result of -1 marks a patch that is not drawn.
int32_t patchAt(const SG::Terrain& t, int32_t row, int32_t column)
{
    return t.getPatches()[size_t(row * t.getPatchCount() + column)].lod;
}

// Writes the levels straight into the patches, bypassing selectLOD, so that buildIndices can be
// tested on a layout no camera need produce. The levels come in patch order, and one is needed per
// patch; on a size mismatch the assertion leaves this helper before anything is written.
void setLevels(SG::Terrain& t, const std::vector<int32_t>& levels)
{
    ASSERT_EQ(levels.size(), t.getPatches().size());
    for (size_t k = 0; k < levels.size(); ++k)
        t.getPatches()[k].lod = levels[k];
}

// Judges the result of buildIndices by three measures together, since none is enough alone:
// T-junctions show borders that do not meet, the downward count must be zero, and the covered area
// must match exactly, as a hole would lower it and an overlap raise it.
void expectNoCracks(const SG::Terrain& t, const std::string& what)
{
    const TerrainFixtures::CrackReport report = checkCracks(t);
    EXPECT_TRUE(report.tJunctions.empty()) << what << ": " << report.tJunctions.size() << " T-junctions, first "
                                           << (report.tJunctions.empty() ? "" : report.tJunctions[0]);
    EXPECT_EQ(report.downward, 0) << what;
    EXPECT_EQ(report.doubledArea, report.expectedDoubledArea) << what;
}

// ---- grid ------------------------------------------------------------------------------

struct PixelCase {
    const char* name;
    int32_t format;
    // The same value is given to every pixel of the map.
    uint32_t pixel;
    float height; // in steps of scale.y
    // GoogleTest finds this by argument lookup and prints the case's name instead of a dump of its
    // bytes.
    friend void PrintTo(const PixelCase& c, std::ostream* os) { *os << c.name; }
};

class TerrainHeights : public testing::TestWithParam<PixelCase> {};

// With a vertical scale of 0.5 the byte 0x9A, 154, must give a height of exactly 77. The
// comparison is exact, so the smoothing may not introduce even a rounding error on a constant map.
TEST_P(TerrainHeights, TheLowByteOfEachPixelIsTheHeight)
{
    const PixelCase& c = GetParam();
    // A constant map stays constant through the smoothing.
    const auto image = TerrainFixtures::heightImage(5, 5, c.format, [&](int32_t, int32_t) { return c.pixel; });
    const auto terrain = terrainOf(image, 9, {2, 0.5f, 3});
    ASSERT_EQ(terrain->getGridSize(), 5);
    for (const SG::MeshVertex& v : terrain->getVertices())
        EXPECT_EQ(v.position.y, 0.5f * c.height);
}

// The bytes within a multi-byte pixel differ from one another, so reading the wrong channel gives
// a wrong height: 0x405060 must yield 0x60, 96, and neither 0x50 nor 0x40.
const PixelCase kPixels[] = {
    {"OneByte", Img::LUMINANCE, 0x9A, 0x9A},
    {"GreyRGBTakesBlue", Img::RGB, 0x405060, 0x60},
    {"RGBAtakesAlpha", Img::RGBA, 0x102030C8, 0xC8},
};
INSTANTIATE_TEST_SUITE_P(Terrain, TerrainHeights, testing::ValuesIn(kPixels), caseName<PixelCase>);

TEST(Terrain, GridPositionsAndTextureCoordinates)
{
    const auto terrain = terrainOf(flatImage(5, 10), 9, {2, 0.5f, 3});
    ASSERT_EQ(terrain->getVertices().size(), 25u);
    for (int32_t x = 0; x < 5; ++x) {
        for (int32_t z = 0; z < 5; ++z) {
            // Vertices lie column by column: z runs fastest, and a step in x skips a whole column
            // of 5.
            const SG::MeshVertex& v = terrain->getVertices()[size_t(x * 5 + z)];
            // The grid is centred on the origin: x indices 0 to 4 become -4 to 4 at scale 2, and z
            // becomes -6 to 6 at scale 3.
            EXPECT_EQ(v.position.x, 2.0f * float(x - 2));
            EXPECT_EQ(v.position.z, 3.0f * float(z - 2));
            // The divisor is the grid size and not the number of cells, so the last column has u =
            // 0.8 and 1 is not reached.
            EXPECT_FLOAT_EQ(v.u, float(x) / 5);
            EXPECT_FLOAT_EQ(v.v, float(z) / 5);
        }
    }
    // The node's sphere encloses every height a pixel can give.
    const Vis::BoundingSphere& s = terrain->getBoundingSphere();
    // The map is flat, yet the top corners are at 127.5, which is 255 * 0.5: the sphere has to
    // allow for the full byte range, not just the heights present. The factor 1.0001 absorbs
    // rounding in the radius.
    for (const Vector3& corner : {Vector3(-4, 0, -6), Vector3(4, 127.5f, 6), Vector3(-4, 127.5f, 6)})
        EXPECT_LE(s.getCenter().distance(corner), s.getRadius() * 1.0001f);
}

// One raised pixel reaches, pass by pass, the vertices whose neighbours it already reached:
// along the vertex order (the vertex itself not taking part, on across a column's end),
// then across columns. Compared with which heights actually left 0.
TEST(Terrain, OneRaisedPixelChangesExactlyWhatTheSmoothingsReach)
{
    const int32_t g = 12, count = g * g;
    const int32_t px = 3, pz = g - 1; // the last row of column 3: the run goes on into column 4
    const auto image = TerrainFixtures::heightImage(g, g, Img::LUMINANCE,
                                                    [&](int32_t x, int32_t z) { return x == px && z == pz ? 255u : 0u; });
    const auto terrain = terrainOf(image, 9);

    // A model of the smoothing that tracks which vertices are touched and ignores by how much. The
    // raised pixel is vertex 3 * 12 + 11 = 47.
    std::vector<char> reach(size_t(count), 0);
    reach[size_t(px * g + pz)] = 1;
    // Updating in place matters: a vertex sees the new values of those before it, so one pass
    // carries the mark forward all the way to vertex 141, while backwards it gains two vertices a
    // pass, from 47 to 45, 43, 41 and 39. The first two and last two vertices are never written,
    // as their neighbours would lie outside the array.
    for (int pass = 0; pass < 4; ++pass)
        for (int32_t u = 2; u < count - 2; ++u)
            reach[size_t(u)] = reach[size_t(u - 2)] | reach[size_t(u - 1)] | reach[size_t(u + 1)] | reach[size_t(u + 2)];
    // The same in-place scheme with a stride of one column. The first and last columns are read
    // but not written, because they lack a neighbour on one side.
    for (int pass = 0; pass < 4; ++pass)
        for (int32_t u = g; u < count - g; ++u)
            reach[size_t(u)] = reach[size_t(u - g)] | reach[size_t(u + g)];

    std::vector<char> changed(size_t(count), 0);
    for (int32_t u = 0; u < count; ++u)
        changed[size_t(u)] = terrain->getVertices()[size_t(u)].position.y != 0;
    // Equality works in both directions: it fails if the smoothing stops short and also if it
    // spreads too far.
    EXPECT_EQ(changed, reach);
    // Vertex 48 follows 47 in memory but lies at the opposite end of the grid in z, so this pins
    // down the run across the column's end.
    EXPECT_TRUE(changed[size_t((px + 1) * g)]) << "the first vertex of the next column";
}

// ---- patches ---------------------------------------------------------------------------

TEST(Terrain, PatchesNeighboursAndBounds)
{
    // Two raised lines, at x = 8 and z = 8, start exactly where the second column and second row
    // of patches begin.
    const auto image = TerrainFixtures::heightImage(33, 33, Img::LUMINANCE,
                                                    [](int32_t x, int32_t z) { return uint32_t(x == 8 || z == 8 ? 200 : 0); });
    const auto terrain = terrainOf(image, 9);
    // A patch size of 9 counts vertices, so a patch spans 8 cells, and the 32 cells of a 33-wide
    // grid give 4 patches a side.
    ASSERT_EQ(terrain->getPatchCount(), 4);
    ASSERT_EQ(terrain->getPatches().size(), 16u);
    EXPECT_EQ(terrain->getPatchSpan(), 8);
    const auto& p = terrain->getPatches();
    for (int32_t i = 0; i < 4; ++i) {
        for (int32_t j = 0; j < 4; ++j) {
            const SG::TerrainPatch& patch = p[size_t(i * 4 + j)];
            // Neighbours are pointers into the patch array itself, null at the terrain's rim.
            // Growing or reordering that array after they are set would leave them stale.
            EXPECT_EQ(patch.zMinus, i > 0 ? &p[size_t((i - 1) * 4 + j)] : nullptr);
            EXPECT_EQ(patch.zPlus, i < 3 ? &p[size_t((i + 1) * 4 + j)] : nullptr);
            EXPECT_EQ(patch.xMinus, j > 0 ? &p[size_t(i * 4 + j - 1)] : nullptr);
            EXPECT_EQ(patch.xPlus, j < 3 ? &p[size_t(i * 4 + j + 1)] : nullptr);
            EXPECT_EQ(patch.lod, 0);
        }
    }
    // Patch (0, 0) spans grid 0..7 without its far row and column: x and z -16 .. -9.
    const Vis::BoundingSphere& first = p[0].bounds;
    // Grid 0 to 7 is -16 to -9 once centred, and the middle of that is -12.5. Including the far
    // column would have moved it to -12.
    EXPECT_EQ(first.getCenter().x, -12.5f);
    EXPECT_EQ(first.getCenter().z, -12.5f);
    EXPECT_EQ(p[0].centre.x, -12.5f);
    // Its heights stay below those of the raised lines it leaves out.
    const float raised = p[1].bounds.getCenter().y;
    EXPECT_LT(first.getCenter().y, raised);
}

// Grids whose cell count is not a multiple of the span. For 34 vertices, 33 / 8 gives 4 patches,
// which end at column 32. For 8 vertices, 7 / 8 gives none, yet the vertices are still built and a
// refresh has to cope with an empty patch list.
TEST(Terrain, WidthsOffTheSpan)
{
    const auto wide = terrainOf(flatImage(34), 9);
    EXPECT_EQ(wide->getPatchCount(), 4);
    wide->refresh(kEverything, {0, 1000, 0}, {}, kIdentity);
    // Dividing an index by the grid size recovers its x column.
    for (uint32_t index : wide->getIndices())
        EXPECT_LT(index / 34, 33u) << "column 33 is in no patch";

    const auto narrow = terrainOf(flatImage(8), 9);
    EXPECT_EQ(narrow->getPatchCount(), 0);
    EXPECT_EQ(narrow->getVertices().size(), 64u);
    narrow->refresh(kEverything, {}, {}, kIdentity);
    EXPECT_TRUE(narrow->getIndices().empty());
}

// ---- selection -------------------------------------------------------------------------

TEST(Terrain, ThresholdsAndLevels)
{
    // Level n samples the patch at a step of 2^n, down to two cells a side: a span of 8 allows
    // steps 1, 2 and 4, hence 3 levels, and a span of 16 allows 4. Patch size 10, whose span of 9
    // is no power of two, gets 8 levels.
    const auto nine = terrainOf(flatImage(33), 9);
    EXPECT_EQ(nine->getLodLevels(), 3);
    // Thresholds are squared distances, so no root is needed in the selection. These are 9, 18 and
    // 36 squared; for patch size 17 they are 17, 34, 68 and 85 squared.
    EXPECT_EQ(nine->getLodThresholds(), (std::vector<int64_t>{81, 324, 1296}));
    const auto seventeen = terrainOf(flatImage(33), 17);
    EXPECT_EQ(seventeen->getLodLevels(), 4);
    EXPECT_EQ(seventeen->getLodThresholds(), (std::vector<int64_t>{289, 1156, 4624, 7225}));
    const auto other = terrainOf(flatImage(33), 10);
    EXPECT_EQ(other->getLodLevels(), 8);
    EXPECT_EQ(other->getLodThresholds().back(), 100 * 121);
    // Scale 100 with patchSize 257: far past int32, still rising.
    const auto huge = terrainOf(flatImage(3), 257, {100, 1, 100});
    const auto& t = huge->getLodThresholds();
    ASSERT_EQ(t.size(), 8u);
    EXPECT_GT(t.back(), int64_t(INT32_MAX));
    // Thresholds have to rise strictly, or a level between two equal ones could never be chosen; a
    // wrapped multiplication would show up here as a fall.
    for (size_t n = 1; n < t.size(); ++n)
        EXPECT_GT(t[n], t[n - 1]);
}

struct DistanceCase {
    const char* name;
    float distance;
    // scaledLod is the level once terrain and eye height are both doubled, which doubles the world
    // distance.
    int32_t lod, scaledLod;
    friend void PrintTo(const DistanceCase& c, std::ostream* os) { *os << c.name; }
};

class TerrainDistance : public testing::TestWithParam<DistanceCase> {};

// The eye straight above patch (1, 2)'s centre, the terrain where the world matrix puts
// it: identity, moved 1,000 units, or scaled by 2 (the eye twice as far: thresholds are
// compared with world distances).
TEST_P(TerrainDistance, LevelFromTheSquaredDistance)
{
    const DistanceCase& c = GetParam();
    const auto terrain = terrainOf(flatImage(33), 9);
    // Entry 6 is row 1, column 2 of the 4 by 4 patches.
    const Vector3 centre = terrain->getPatches()[6].bounds.getCenter();
    Math::Matrix4 moved, scaled;
    Math::Matrix4::translation(moved, {1000, -20, 1000});
    Math::Matrix4::scaling(scaled, {2, 2, 2});

    // The eye is given in world space, so it is placed above the transformed centre in each of the
    // three calls, and the offset added is the world distance itself.
    terrain->selectLOD(kEverything, centre + Vector3(0, c.distance, 0), kIdentity);
    EXPECT_EQ(patchAt(*terrain, 1, 2), c.lod);
    terrain->selectLOD(kEverything, moved * centre + Vector3(0, c.distance, 0), moved);
    EXPECT_EQ(patchAt(*terrain, 1, 2), c.lod) << "moved";
    terrain->selectLOD(kEverything, scaled * centre + Vector3(0, 2 * c.distance, 0), scaled);
    EXPECT_EQ(patchAt(*terrain, 1, 2), c.scaledLod) << "scaled";
}

// Against thresholds 81, 324 and 1296, the level is the number of thresholds passed less one, and
// not below 0. Ten squared is 100, past the first alone, so level 0; twenty gives 400 and level 1;
// forty gives 1600 and level 2. Scaled, 8.9 becomes 17.8, whose square of about 317 is still under
// 324.
const DistanceCase kDistances[] = {
    {"Ten", 10, 0, 1}, {"Twenty", 20, 1, 2}, {"Forty", 40, 2, 2}, {"BelowTheFirst", 8.9f, 0, 0}, {"Far", 1e6f, 2, 2},
};
INSTANTIATE_TEST_SUITE_P(Terrain, TerrainDistance, testing::ValuesIn(kDistances), caseName<DistanceCase>);

// Wherever the eye is and whatever the world matrix does to the terrain, a selection
// indexes no more triangles than frameCost counts, and that count is far below the grid's.
struct SelectionCase {
    const char* name;
    Math::Matrix4 worldFromTerrain;
};

// Returns the matrix by value so that it can be written inside an expression or a table.
Math::Matrix4 scaledBy(const Vector3& scale)
{
    Math::Matrix4 m;
    return Math::Matrix4::scaling(m, scale);
}

TEST(Terrain, NoSelectionIndexesMoreThanItsCost)
{
    const auto terrain = terrainOf(TerrainFixtures::hillsImage(257), 9);
    terrain->setShader(Core::Ref<Rend::Shader>(new Rend::Shader("ground")));
    const double counted = terrain->frameCost().triangles;
    // Keeps the comparison below meaningful: the full grid has 131072 triangles, and a cost near
    // that would bound any selection trivially. The limit here is 16384.
    EXPECT_LT(counted, 2.0 * 256 * 256 / 8) << "the levels count";
    Math::Matrix4 rotated, sheared = kIdentity;
    Math::Matrix4::rotationYXZ(rotated, 0.3f, 1.1f, -0.4f);
    sheared.at(0, 2) = 5; // x leans with z
    const SelectionCase cases[] = {{"Identity", kIdentity},          {"Shrunk", scaledBy({0.001f, 0.001f, 0.001f})},
                                   {"Flattened", scaledBy({1, 0.001f, 1})}, {"Enlarged", scaledBy({3, 3, 3})},
                                   {"Rotated", rotated},             {"Sheared", sheared}};
    // A fixed seed makes the sequence of eyes repeatable from run to run.
    std::mt19937 random(11);
    // The grid reaches 128 units from its middle, so some eyes stand beyond its edge.
    std::uniform_real_distribution<float> across(-140, 140), above(0, 40);
    for (const SelectionCase& c : cases)
        for (int eye = 0; eye < 40; ++eye) {
            // The first eye is always above the middle of the terrain, where fine levels are
            // needed on all sides; the others are random.
            const Vector3 local = eye == 0 ? Vector3(0, 30, 0) : Vector3(across(random), above(random), across(random));
            // The eye goes through the same matrix as the terrain, so it keeps its place relative
            // to the ground under every transform.
            terrain->selectLOD(kEverything, c.worldFromTerrain * local, c.worldFromTerrain);
            terrain->buildIndices();
            ASSERT_LE(double(terrain->getIndices().size() / 3), counted) << c.name << " eye " << eye;
        }
}

TEST(Terrain, SingularWorldMatrixSelectsTheCoarsestLevel)
{
    const auto terrain = terrainOf(flatImage(33), 9);
    terrain->selectLOD(kEverything, {0, 0, 0}, scaledBy({1, 0, 1}));
    for (const SG::TerrainPatch& p : terrain->getPatches())
        EXPECT_EQ(p.lod, 2);
}

TEST(Terrain, PatchesOutsideTheFrustumAreNotDrawn)
{
    const auto terrain = terrainOf(flatImage(33), 9);
    Vis::Frustum frustum; // keeps x >= 0 only (patch spheres reach 0.6 of their diagonal)
    // With this one plane set, nothing else culls: a patch is dropped when its sphere lies wholly
    // at negative x.
    frustum.setPlane(Vis::Frustum::Left, Math::Plane(1, 0, 0, 0));
    terrain->selectLOD(frustum, {0, 0, 0}, kIdentity);
    for (int32_t i = 0; i < 4; ++i) {
        // Column 0 is centred at x = -12.5 and its sphere reaches about 6 units, so it is outside.
        // Column 1, centred at -4.5, straddles the plane, which is why the inner columns are not
        // checked.
        EXPECT_EQ(patchAt(*terrain, i, 0), -1);
        EXPECT_GE(patchAt(*terrain, i, 3), 0);
    }
    // The same frustum with the terrain moved 1,000 units along +x: all of it inside.
    Math::Matrix4 moved;
    Math::Matrix4::translation(moved, {1000, 0, 0});
    // The plane stays in world space while the terrain moves, so its lowest x is now 984. The
    // patches culled by the previous selection must come back.
    terrain->selectLOD(frustum, {1000, 0, 0}, moved);
    for (const SG::TerrainPatch& p : terrain->getPatches())
        EXPECT_GE(p.lod, 0);
}

TEST(Terrain, DistantEyesGetTheCoarsestLevelWithoutOverflow)
{
    const auto terrain = terrainOf(flatImage(33), 9);
    // 46341 is the smallest whole number whose square exceeds int32, 1e30 squared overflows a
    // float to infinity, and the last is infinite from the start. Each must end at the coarsest
    // level instead of wrapping round to a near one.
    for (float far : {46341.0f, 1e7f, 1e30f, std::numeric_limits<float>::infinity()}) {
        terrain->selectLOD(kEverything, {far, 0, 0}, kIdentity);
        EXPECT_EQ(patchAt(*terrain, 0, 0), 2) << far;
    }
}

// Each level's triangle count and the (a, d, c), (c, b, a) order of the first cell.
TEST(Terrain, TrianglesPerLevel)
{
    const auto terrain = terrainOf(flatImage(9), 9);
    for (int32_t lod = 0; lod < 3; ++lod) {
        setLevels(*terrain, {lod});
        terrain->buildIndices();
        // Levels 0, 1 and 2 have 8, 4 and 2 cells a side, so 128, 32 and 8 triangles. The single
        // patch has no neighbours, so no border is altered.
        const uint32_t cells = 8u >> lod, step = 1u << lod;
        ASSERT_EQ(terrain->getIndices().size(), 6u * cells * cells) << lod;
        // b is one step along x, which is 9 vertices per grid column, and d one step along z. At
        // level 1 this gives a = 0, b = 18, c = 20, d = 2. The order a, d, c makes the triangle
        // face up.
        const uint32_t a = 0, b = step * 9, c = step * 9 + step, d = step;
        EXPECT_EQ(std::vector<uint32_t>(terrain->getIndices().begin(), terrain->getIndices().begin() + 6),
                  (std::vector<uint32_t>{a, d, c, c, b, a}))
            << lod;
    }
}

// ---- cracks ----------------------------------------------------------------------------

struct LayoutCase {
    const char* name;
    std::vector<int32_t> levels; // 3 x 3 patches, row by row (rows along z)
    friend void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }
};

// The grid of 25 gives 3 by 3 patches, the smallest layout with a patch that has neighbours on all
// four sides.
class TerrainLayouts : public testing::TestWithParam<LayoutCase> {};

TEST_P(TerrainLayouts, NoCracksNoHolesNoOverlap)
{
    const auto terrain = terrainOf(flatImage(25), 9);
    setLevels(*terrain, GetParam().levels);
    terrain->buildIndices();
    expectNoCracks(*terrain, GetParam().name);
}

// The four one-sided cases surround a fine middle patch, entry 4, with one coarser neighbour at a
// time: entry 1 is its zMinus, 7 its zPlus, 3 its xMinus and 5 its xPlus. Several cases put levels
// 0 and 2 side by side, so a border may have to skip a whole level. -1 is a patch left out, whose
// neighbours have nothing to match.
const LayoutCase kLayouts[] = {
    {"AllFine", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"CoarserAllRound", {2, 2, 2, 2, 0, 2, 2, 2, 2}},
    {"CoarserBelowInZ", {0, 2, 0, 0, 0, 0, 0, 0, 0}},
    {"CoarserAboveInZ", {0, 0, 0, 0, 0, 0, 0, 1, 0}},
    {"CoarserBelowInX", {0, 0, 0, 2, 0, 0, 0, 0, 0}},
    {"CoarserAboveInX", {0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"Staircase", {0, 1, 2, 1, 2, 1, 2, 1, 0}},
    {"BesideUndrawn", {-1, 2, -1, 0, -1, 1, 2, 0, -1}},
    {"OneLeft", {-1, -1, -1, -1, 1, -1, -1, -1, -1}},
};
INSTANTIATE_TEST_SUITE_P(Terrain, TerrainLayouts, testing::ValuesIn(kLayouts), caseName<LayoutCase>);

// A coarse patch beside finer or undrawn ones keeps every triangle; the finer patch
// beside it collapses some of its border triangles.
TEST(Terrain, OnlyTheFinerSideIsSnapped)
{
    const auto terrain = terrainOf(flatImage(17), 9);
    setLevels(*terrain, {1, -1, 0, 2}); // (0,0) lod 1, (0,1) undrawn, (1,0) lod 0, (1,1) lod 2
    terrain->buildIndices();
    const std::vector<uint32_t>& idx = terrain->getIndices();
    // Emission order: (0,0) 32 triangles, (1,0) 128, (1,1) 8.
    ASSERT_EQ(idx.size(), 3u * (32 + 128 + 8));
    // Counts triangles with a repeated index. Collapsed triangles stay in the list with no area,
    // so a patch's index count depends on its level alone and the offsets used below are fixed.
    auto degenerateIn = [&](size_t first, size_t triangles) {
        int n = 0;
        for (size_t k = first; k < first + triangles; ++k)
            n += idx[3 * k] == idx[3 * k + 1] || idx[3 * k + 1] == idx[3 * k + 2] || idx[3 * k] == idx[3 * k + 2];
        return n;
    };
    EXPECT_EQ(degenerateIn(0, 32), 0) << "beside a finer and an undrawn patch";
    EXPECT_GT(degenerateIn(32, 128), 0) << "beside coarser ones";
    EXPECT_EQ(degenerateIn(160, 8), 0) << "the coarsest";
    expectNoCracks(*terrain, "mixed");
}

TEST(Terrain, NoCracksFromRandomCameras)
{
    const auto terrain = terrainOf(TerrainFixtures::hillsImage(129), 17, {1, 0.2f, 1});
    std::mt19937 random(7);
    std::uniform_real_distribution<float> across(-90, 90), up(5, 60), turn(0, 6.2831853f);
    for (int n = 0; n < 100; ++n) {
        const Vector3 eye(across(random), up(random), across(random));
        // A half-space through a point near the eye culls part of the terrain.
        const float angle = turn(random);
        const Vector3 normal(std::cos(angle), 0, std::sin(angle));
        Vis::Frustum frustum;
        // The plane's value at the eye is exactly 30, so the cut is vertical and runs 30 units
        // behind the eye. Culled patches then border drawn ones at a new angle for each camera.
        frustum.setPlane(Vis::Frustum::Near, Math::Plane(normal.x, 0, normal.z, -normal.dot(eye) + 30));
        terrain->selectLOD(frustum, eye, kIdentity);
        terrain->buildIndices();
        expectNoCracks(*terrain, "camera " + std::to_string(n));
        // One bad camera is enough to diagnose; stopping avoids a flood of repeated messages.
        if (HasFailure())
            return;
    }
}

// ---- camera cache ----------------------------------------------------------------------

TEST(Terrain, SelectsOnlyWhenTheCameraMovedOrTurnedPastTheDeltas)
{
    const auto terrain = terrainOf(TerrainFixtures::hillsImage(33), 9);
    const uint64_t before = terrain->getRefreshCount();
    struct Step {
        Vector3 eye, rotation;
        bool selects;
    };
    // The steps build on each other, as each is judged against the camera left by the earlier
    // ones. The second moves 4.9 along both x and z, about 6.9 in a straight line, and still does
    // not select, so the limit of 5 applies to each axis separately. For turning, 0.08 is within
    // the limit and 0.09 past it, in either sign.
    const Step steps[] = {
        {{0, 50, 0}, {}, true},             // the first always selects
        {{4.9f, 50, -4.9f}, {}, false},      // within movementDelta 5
        {{0, 50, 5.1f}, {}, true},          // past it along z
        {{0, 50, 5.1f}, {0.08f, 0, 0}, false},
        {{0, 50, 5.1f}, {0, 0.09f, 0}, true}, // pitching alone
        {{0, 50, 5.1f}, {0, 0.09f, -0.09f}, true}, // banking alone
        {{0, 50, 5.1f}, {0, 0.09f, -0.09f}, false},
    };
    uint64_t expected = before;
    for (const Step& s : steps) {
        EXPECT_EQ(terrain->refresh(kEverything, s.eye, s.rotation, kIdentity), s.selects);
        // The flag adds 1 or 0, so the counter must rise with actual selections and not with
        // calls.
        expected += s.selects;
        EXPECT_EQ(terrain->getRefreshCount(), expected);
    }
    // A rebuilt grid is due for a new selection, the camera still.
    terrain->setHeightMap(terrain->getHeightMap());
    // Same eye and rotation as the last step, which returned false there: the new grid alone must
    // cause this selection, or the indices would belong to the old one.
    EXPECT_TRUE(terrain->refresh(kEverything, {0, 50, 5.1f}, {0, 0.09f, -0.09f}, kIdentity));
    EXPECT_FALSE(terrain->getIndices().empty());
}

// Normals are filled in by refresh and depend on the lit flag at that moment. The vertex checked,
// 4 * 9 + 4, is the middle of the 9 by 9 grid, away from the rim.
TEST(Terrain, NormalsOnlyWhenLit)
{
    const auto image = TerrainFixtures::heightImage(9, 9, Img::LUMINANCE, [](int32_t x, int32_t) { return uint32_t(x * 20); });
    const auto lit = terrainOf(image, 9);
    lit->refresh(kEverything, {0, 5, 0}, {}, kIdentity);
    const Vector3 n = lit->getVertices()[4 * 9 + 4].normal;
    EXPECT_NEAR(n.length(), 1, 1e-5f);
    EXPECT_GT(n.y, 0);
    // Heights rise by 20 per step of x, so an upward normal has to tilt towards negative x.
    EXPECT_LT(n.x, 0) << "leans away from the rising x";

    const auto unlit = terrainOf(image, 9);
    unlit->setLit(false);
    unlit->refresh(kEverything, {0, 5, 0}, {}, kIdentity);
    EXPECT_EQ(unlit->getVertices()[4 * 9 + 4].normal.length(), 0);
}

// ---- streams and bad input -------------------------------------------------------------

class TerrainStream : public SGTest {
protected:
    void SetUp() override
    {
        SGTest::SetUp();
        // Both libraries are shared instances looked up by name, and a terrain read from a stream
        // finds its image and shader there, so these have to be registered before any frame is
        // read.
        Core::Ref<Img::Image2D> image = TerrainFixtures::hillsImage(33);
        image->setName("hills");
        Img::ImageLibrary::instance().addImage(image);
        Core::Ref<Img::Image1D> line(new Img::Image1D);
        line->setName("line");
        Img::ImageLibrary::instance().addImage(line);
        Rend::ShaderLibrary::instance().addShader(Core::Ref<Rend::Shader>(new Rend::Shader("ground")));
    }
    void TearDown() override
    {
        // Destroyed after each test so that names registered here cannot be found by the next one.
        Img::ImageLibrary::destroyInstance();
        Rend::ShaderLibrary::destroyInstance();
        SGTest::TearDown();
    }
};

// Writing the terrain that was read must give the same bytes again, which covers the streamed
// fields without listing them. The checks after it cover what is rebuilt from the image on
// reading: 33 vertices a side and, with a span of 16, 2 patches a side.
TEST_F(TerrainStream, RoundTripIsByteExact)
{
    Core::Ref<SG::Terrain> terrain(new SG::Terrain);
    terrain->setName("land");
    terrain->setPatchSize(17);
    terrain->setScale({2, 0.25f, 3});
    terrain->setShader(Rend::ShaderLibrary::instance().findShader("ground"));
    terrain->setHeightMap(Core::refCast<Img::Image2D>(Img::ImageLibrary::instance().findImage("hills")));
    const std::string bytes = SGFixtures::frameOf(terrain);
    const auto read = SGFixtures::readFrame<SG::Terrain>(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(SGFixtures::frameOf(read), bytes);
    EXPECT_EQ(read->getLodLevels(), 4) << "the current level count is written";
    EXPECT_EQ(read->getGridSize(), 33);
    EXPECT_EQ(read->getPatchCount(), 2);
    EXPECT_EQ(read->getShader()->getName(), "ground");

    // Without an image the streamed level count stays; a one-dimensional image builds nothing.
    for (const char* name : {"", "missing", "line"}) {
        Core::Ref<SG::Terrain> bare(new SG::Terrain);
        std::ostringstream out;
        Core::writeObject(out, Core::Ref<SG::Terrain>(new SG::Terrain));
        std::string frame = out.str();
        // The image name is the last thing in the frame, so another name can be spliced in by
        // replacing its end.
        frame.pop_back(); // the empty image name's terminator
        frame += std::string(name) + '\0';
        const auto got = SGFixtures::readFrame<SG::Terrain>(frame);
        ASSERT_TRUE(got) << name;
        EXPECT_EQ(got->getLodLevels(), 8) << name;
        EXPECT_TRUE(got->getVertices().empty()) << name;
    }
}

// A frame that ends early must raise an error and not return a half-filled terrain; the three
// lengths cut the tail at different depths.
TEST_F(TerrainStream, CutFramesAreErrors)
{
    Core::Ref<SG::Terrain> terrain(new SG::Terrain);
    const std::string bytes = SGFixtures::frameOf(terrain);
    for (size_t keep : {bytes.size() - 2, bytes.size() - 14, bytes.size() - 20})
        EXPECT_THROW(SGFixtures::readFrame<SG::Terrain>(bytes.substr(0, keep)), std::runtime_error) << keep;
}

struct BadCase {
    const char* name;
    int32_t width, height, patchSize;
    Vector3 scale;
    // The two are expected separately, because a grid can exist without patches when the patch
    // size is unusable.
    bool grid, patches;
    friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
};

class TerrainBadInput : public testing::TestWithParam<BadCase> {};

TEST_P(TerrainBadInput, BuildsWhatIsSoundAndNeverCrashes)
{
    const BadCase& c = GetParam();
    // The grid size follows the image's width, so width and height are varied independently.
    const auto terrain = terrainOf(TerrainFixtures::heightImage(c.width, c.height, Img::LUMINANCE,
                                                                [](int32_t x, int32_t z) { return uint32_t(x * 7 + z * 3); }),
                                   c.patchSize, c.scale);
    EXPECT_EQ(!terrain->getVertices().empty(), c.grid);
    EXPECT_EQ(!terrain->getPatches().empty(), c.patches);
    terrain->refresh(kEverything, {1, 2, 3}, {}, kIdentity);
    // A NaN eye makes every distance comparison false, so the level must still come out as one
    // that buildIndices can use. Calling selectLOD directly avoids the camera check in refresh.
    terrain->selectLOD(kEverything, {std::nanf(""), 0, 0}, kIdentity);
    terrain->buildIndices();
    // The property that matters for drawing: whatever was built, no index may point past the
    // vertices.
    for (uint32_t index : terrain->getIndices())
        ASSERT_LT(index, terrain->getVertices().size());
}

const float kInf = std::numeric_limits<float>::infinity();
// The patch sizes aim at the span, which is the size less one: 1 would make it a zero divisor, and
// the int32 minimum has no value below it. TooWide is one pixel high to keep the image small, and
// ShortImage has 17 columns but a single row, so most of its grid has no pixel. With an infinite
// scale the middle vertex, 0 times infinity, becomes NaN.
const BadCase kBad[] = {
    {"WidthZero", 0, 0, 9, {1, 1, 1}, false, false},
    {"WidthOne", 1, 1, 9, {1, 1, 1}, false, false},
    {"WidthTwo", 2, 2, 2, {1, 1, 1}, true, true},
    {"TooWide", SG::Terrain::kMaxGridSize + 1, 1, 9, {1, 1, 1}, false, false},
    {"PatchSizeOne", 9, 9, 1, {1, 1, 1}, true, false},
    {"PatchSizeZero", 9, 9, 0, {1, 1, 1}, true, false},
    {"PatchSizeNegative", 9, 9, std::numeric_limits<int32_t>::min(), {1, 1, 1}, true, false},
    {"PatchSizeHuge", 9, 9, std::numeric_limits<int32_t>::max(), {1, 1, 1}, true, false},
    {"OddPatchSize", 12, 12, 4, {1, 1, 1}, true, true},
    {"NaNScale", 9, 9, 9, {std::nanf(""), std::nanf(""), 1}, true, true},
    {"InfiniteScale", 9, 9, 9, {kInf, kInf, -kInf}, true, true},
    {"ShortImage", 17, 1, 9, {1, 1, 1}, true, true},
};
INSTANTIATE_TEST_SUITE_P(Terrain, TerrainBadInput, testing::ValuesIn(kBad), caseName<BadCase>);

} // namespace

// LWO2 objects made by the project's writer, converted to meshes: the hand-computed cube,
// vertex copies for discontinuous coordinates, polygon sizes, transparent order, edges, and
// the indexed lookups against naive scans.
#include "Core/container/Property.h"
#include "Rend/states/BlendState.h"
#include "Rend/programs/ShaderLibrary.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/mesh/MeshResource.h"
#include "SG/mesh/lwo/LwoReader.h"
#include "SG/support/LwoFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using Show::LwoSurfaceDesc;
using Show::LwoVec3;
using Show::LwoWriter;

namespace {

class LwoConversionTest : public testing::Test {
protected:
    // Meshes and materials stay registered by name in the two singletons. Without this, a test
    // would find the "Red" or "object.lwo" of the one before it, and the counts of shaders and
    // meshes would depend on the test order.
    void TearDown() override
    {
        SG::MeshLibrary::destroyInstance();
        Rend::ShaderLibrary::destroyInstance();
    }

    // Wraps the bytes in a mesh resource and loads it as a caller of the library would. The mesh
    // is registered under the given name, so a test that converts twice passes a second name. Bit
    // 0x40 of the flags asks for edges; the default 8 leaves them out.
    static Core::Ref<SG::Mesh> convert(const std::vector<uint8_t>& bytes, int32_t flags = 8,
                                       const std::string& name = "object.lwo")
    {
        Core::Ref<SG::MeshResource> resource(new SG::MeshResource());
        resource->setName(name);
        resource->setData(bytes.data(), uint32_t(bytes.size()));
        resource->findPropertyAs<Core::IntegerProperty>("Flags")->setValue(flags);
        return SG::MeshLibrary::instance().loadLWO(Core::Ref<Core::Resource>(resource));
    }

    static std::vector<uint32_t> indices(const SG::MeshFace& face)
    {
        return {face.indices[0], face.indices[1], face.indices[2]};
    }
};

TEST_F(LwoConversionTest, CubeAsComputedByHand)
{
    const Core::Ref<SG::Mesh> mesh = convert(LwoFixtures::cube().bytes());
    ASSERT_TRUE(mesh);
    EXPECT_EQ(SG::MeshLibrary::instance().find("object.lwo"), mesh);
    // The cube has a texture map, which accounts for bit 2; objects without one expect 9 in the
    // tests below.
    EXPECT_EQ(mesh->getFlags(), 11);
    ASSERT_EQ(mesh->getVertexCount(), 8u);
    ASSERT_EQ(mesh->getFaceCount(), 12u);
    const std::vector<LwoVec3> points = LwoFixtures::cubePoints();
    for (uint32_t i = 0; i < 8; ++i) {
        const SG::MeshVertex& v = mesh->getVertex(i);
        EXPECT_EQ(v.position.x, points[i][0]);
        EXPECT_EQ(v.position.z, points[i][2]);
        EXPECT_NEAR(v.normal.length(), 1.0f, 1e-6f);
        // u and v follow from the position, with v turned over by the conversion: the point at
        // (-1, -1, -1) gets u = 0 and v = 1 - 0 = 1.
        EXPECT_EQ(v.u, (points[i][0] + 1) / 2);
        EXPECT_EQ(v.v, 1 - (points[i][1] + 1) / 2);
    }
    // One row per quad. Each quad becomes two neighbouring triangles, so f / 2 picks the row:
    // faces 6 and 7 expect (0, 1, 0).
    const float normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    for (uint32_t f = 0; f < 12; ++f) {
        const SG::MeshFace& face = mesh->getFace(f);
        EXPECT_EQ(face.plane.a, normals[f / 2][0]);
        EXPECT_EQ(face.plane.b, normals[f / 2][1]);
        EXPECT_EQ(face.plane.c, normals[f / 2][2]);
        // The plane equation is n . p + d = 0 and each side lies one unit out along its normal,
        // hence -1 on both sides of an axis.
        EXPECT_EQ(face.plane.d, -1.0f);
        EXPECT_EQ(face.material->getName(), f < 8 ? "Red" : "Blue");
    }
    // The first quad runs 0, 3, 2, 1 and is cut as a fan from its first corner.
    EXPECT_EQ(indices(mesh->getFace(0)), (std::vector<uint32_t>{0, 3, 2}));
    EXPECT_EQ(indices(mesh->getFace(1)), (std::vector<uint32_t>{0, 2, 1}));
    ASSERT_EQ(mesh->getBatches().size(), 2u);
    EXPECT_EQ(mesh->getBatches()[0].getShader()->getName(), "Red");
    // Batch counts are in indices, not faces: 8 red triangles give 24 and 4 blue ones give 12.
    EXPECT_EQ(mesh->getBatches()[0].getCount(), 24u);
    EXPECT_EQ(mesh->getBatches()[1].getCount(), 12u);
    // The cube's diagonal is sqrt(4 + 4 + 4) = sqrt(12). Half of it would just touch the corners;
    // the factor 0.51 leaves the sphere slightly larger, about 1.767 instead of 1.732.
    EXPECT_FLOAT_EQ(mesh->getBounds().getRadius(), 0.51f * std::sqrt(12.0f));
    EXPECT_TRUE(mesh->getEdges().empty());
    // The materials made for the surfaces stay in the shader library and are shared.
    EXPECT_EQ(Rend::ShaderLibrary::instance().findShader("Red"), mesh->getFace(0).material);
    // The second name gives a separate mesh, while its materials are found by surface name, so the
    // library still holds two shaders afterwards.
    const Core::Ref<SG::Mesh> again = convert(LwoFixtures::cube().bytes(), 8, "again.lwo");
    EXPECT_EQ(again->getFace(0).material, mesh->getFace(0).material);
    EXPECT_EQ(Rend::ShaderLibrary::instance().getShaders().size(), 2u);
}

TEST_F(LwoConversionTest, DiscontinuousCornersGetSharedVertexCopies)
{
    const Core::Ref<SG::Mesh> mesh = convert(LwoFixtures::cube(true).bytes());
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->getVertexCount(), 10u);
    // Corners 0 and 3 of the first quad have coordinates of their own, so copies 8 and 9 are
    // appended after the eight point vertices. Both triangles of the fan use corner 0 and must
    // name the same copy 8; a copy per triangle would give 11 vertices.
    EXPECT_EQ(indices(mesh->getFace(0)), (std::vector<uint32_t>{8, 9, 2}));
    EXPECT_EQ(indices(mesh->getFace(1)), (std::vector<uint32_t>{8, 2, 1}));
    // The other quads touch points 0 and 3 too, but the entries belong to the first quad alone, so
    // these faces keep the point vertices.
    for (uint32_t f = 2; f < 12; ++f)
        for (uint32_t i : mesh->getFace(f).indices)
            EXPECT_LT(i, 8u);
    EXPECT_EQ(mesh->getVertex(8).position.x, -1.0f);
    EXPECT_FLOAT_EQ(mesh->getVertex(8).u, 0.9f);
    EXPECT_FLOAT_EQ(mesh->getVertex(8).v, 0.9f);
    EXPECT_FLOAT_EQ(mesh->getVertex(9).v, 0.8f);
    EXPECT_EQ(mesh->getVertex(0).u, 0.0f); // the point's own vertex keeps the map's value
}

// Only entries that reach a corner count towards the polygon's corner count: five entries
// of the -Z quad that name points off it (the map lists entries in reverse file order) do
// not end the scan, so the entry for corner 0 that follows them still splits its vertex.
TEST_F(LwoConversionTest, DiscontinuousEntriesOffThePolygonDoNotEndItsScan)
{
    LwoWriter w = LwoFixtures::cube();
    // Each entry is point, polygon, value. Polygon 0 has corners 0, 3, 2, 1, so points 4 to 7 miss
    // it. Five misses are one more than its four corners, enough to end the scan if they counted.
    // The entry for point 0 is written first because it must be reached last.
    w.vmad("TXUV", 2, "uv", {{0, 0, {0.9f, 0.1f}}, {4, 0, {0, 0}}, {7, 0, {0, 0}}, {6, 0, {0, 0}},
                             {5, 0, {0, 0}}, {4, 0, {0, 0}}});
    const Core::Ref<SG::Mesh> mesh = convert(w.bytes());
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->getVertexCount(), 9u);
    // Only corner 0 is split here, so corner 3 keeps its point vertex, unlike in the test above.
    EXPECT_EQ(indices(mesh->getFace(0)), (std::vector<uint32_t>{8, 3, 2}));
    EXPECT_EQ(indices(mesh->getFace(1)), (std::vector<uint32_t>{8, 2, 1}));
    EXPECT_EQ(mesh->getVertex(8).position.x, -1.0f);
    EXPECT_FLOAT_EQ(mesh->getVertex(8).u, 0.9f);
    // The entry's 0.1 is turned over like the values of the continuous map: 1 - 0.1 = 0.9.
    EXPECT_FLOAT_EQ(mesh->getVertex(8).v, 0.9f);
}

// The faces keep the reader's planes; their areas are their own, also for the triangles
// cut from a larger polygon (whose reader area is the whole polygon's).
TEST_F(LwoConversionTest, EveryFaceGetsItsOwnArea)
{
    // A triangle of area 4.5, then a quad that fans into triangles of areas 1 and 3, then a
    // degenerate triangle.
    const std::vector<LwoVec3> points = {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {2, 0, 0}, {2, 1, 0}, {0, 3, 0}, {1, 0, 0}};
    LwoWriter w;
    // The quad is (0, 0), (2, 0), (2, 1), (0, 3). Its fan gives 0.5 * 2 * 1 = 1 and 0.5 * 2 * 3 =
    // 3. The last triangle has its corners on the x axis, in a line.
    w.layer(0, "").points(points).polygons({{0, 1, 2}, {0, 3, 4, 5}, {0, 6, 3}});
    const Core::Ref<SG::Mesh> mesh = convert(w.bytes());
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->getFaceCount(), 4u);
    const float areas[] = {4.5f, 1, 3, 0};
    for (uint32_t f = 0; f < 4; ++f)
        EXPECT_FLOAT_EQ(mesh->getFace(f).area, areas[f]) << "face " << f;
    // The fourth face is left out: its corners are collinear, so their cross product is zero and
    // gives no direction to expect.
    for (uint32_t f = 0; f < 3; ++f)
        EXPECT_EQ(mesh->getFace(f).plane.c, 1.0f) << "face " << f;
    EXPECT_EQ(indices(mesh->getFace(1)), (std::vector<uint32_t>{0, 3, 4}));
    EXPECT_EQ(indices(mesh->getFace(2)), (std::vector<uint32_t>{0, 4, 5}));
}

TEST_F(LwoConversionTest, PolygonSizesAndFourByteIndices)
{
    // Points from 0xFF00 on are named by four-byte indices; the 1023-gon is a convex circle.
    const uint32_t base = 0xFF00;
    // The 65280 points below base sit at the origin and no polygon uses them; they only push the
    // circle's indices up into the four-byte range.
    std::vector<LwoVec3> points(base + 1023, LwoVec3{0, 0, 0});
    for (uint32_t i = 0; i < 1023; ++i) {
        const float angle = 6.2831853f * float(i) / 1023;
        points[base + i] = {std::cos(angle), std::sin(angle), 0};
    }
    std::vector<std::vector<uint32_t>> polygons;
    for (uint32_t count : {1u, 2u, 3u, 4u, 5u, 1023u}) {
        std::vector<uint32_t> corners;
        // The stride spreads the corners around the circle so that each polygon stays convex: five
        // corners step by 1023 / 5 = 204 and end at 816, and 1023 corners step by 1. The largest
        // offset stays below 1023, inside the point list.
        for (uint32_t i = 0; i < count; ++i)
            corners.push_back(base + i * (1023 / count));
        polygons.push_back(corners);
    }
    LwoSurfaceDesc surface;
    surface.name = "S";
    LwoWriter w;
    w.tags({"S"}).layer(0, "").points(points).polygons(polygons).surfaceTags({0, 0, 0, 0, 0, 0}).surface(surface);
    const Core::Ref<SG::Mesh> mesh = convert(w.bytes());
    ASSERT_TRUE(mesh);
    // A polygon of n corners gives n - 2 triangles; the one-corner and two-corner polygons give no
    // face but must not disturb those that follow.
    EXPECT_EQ(mesh->getFaceCount(), 0u + 0 + 1 + 2 + 3 + 1021);
    EXPECT_EQ(mesh->getFlags(), 9); // no texture map
    for (const SG::MeshFace& face : mesh->getFaces())
        for (uint32_t i : face.indices)
            EXPECT_GE(i, base);
}

TEST_F(LwoConversionTest, TransparentSurfacesLastAndPolygonsWithoutSurfaceKept)
{
    LwoSurfaceDesc glass, solid, add;
    glass.name = "Glass";
    glass.transparency = 0.25f;
    solid.name = "Solid";
    add.name = "Add";
    add.additiveTransparency = 0.5f;
    LwoWriter w;
    // The tags put polygon 0 on Add, 1 on Glass and 2 on Solid; polygon 3 has no tag and ends up
    // with the material of empty name.
    w.tags({"Glass", "Solid", "Add"})
        .layer(0, "")
        .points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})
        .polygons({{0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}})
        .surfaceTags({2, 0, 1})
        .surface(glass)
        .surface(solid)
        .surface(add);
    const Core::Ref<SG::Mesh> mesh = convert(w.bytes());
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->getFaceCount(), 4u);
    std::vector<std::string> order;
    for (const SG::MeshFace& face : mesh->getFaces())
        order.push_back(face.material->getName());
    // Polygons 2 and 3 move ahead of 0 and 1, and both groups keep their file order. Additive
    // transparency moves a polygon back just as plain transparency does.
    EXPECT_EQ(order, (std::vector<std::string>{"Solid", "", "Add", "Glass"}));
    ASSERT_EQ(mesh->getBatches().size(), 4u);
    EXPECT_EQ(mesh->getBatches()[3].getShader()->getName(), "Glass");
    EXPECT_EQ(mesh->getFlags(), 9); // no material blends yet

    // A shader library material that blends marks the mesh blended.
    Core::Ref<Rend::BlendState> blend(new Rend::BlendState());
    blend->setEnabled(true);
    // The state is added to the library's own Glass object. The next conversion finds that object
    // by name, so the same bytes now give a different flag word.
    Rend::ShaderLibrary::instance().findShader("Glass")->addState(Core::Ref<Rend::State>(blend));
    EXPECT_EQ(convert(w.bytes(), 8, "blended.lwo")->getFlags(), 9 | 0x20);
}

TEST_F(LwoConversionTest, EdgesOnPointIndicesAndSecondLayerIgnored)
{
    LwoWriter w = LwoFixtures::cube(true);
    w.layer(1, "extra").points({{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}).polygons({{0, 1, 2}});
    // 0x48 is the default 8 plus 0x40 for edges. The vertex copies from the discontinuous map are
    // the point of the test: edges joined on vertex numbers would come apart where the first quad
    // uses 8 and 9.
    const Core::Ref<SG::Mesh> mesh = convert(w.bytes(), 0x48);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->getFaceCount(), 12u);
    EXPECT_EQ(mesh->getVertexCount(), 10u);
    EXPECT_EQ(mesh->getFlags(), 11); // the conversion's word; the resource adds "Flags" later
    // The cube has 12 edges of its own and one diagonal for each of its 6 quads. As the surface is
    // closed, each edge must also have a second face.
    ASSERT_EQ(mesh->getEdges().size(), 18u);
    for (const SG::MeshEdge& edge : mesh->getEdges()) {
        EXPECT_LT(std::max(edge.a, edge.b), 8u); // the unsplit point vertices
        EXPECT_GE(edge.secondFace, 0);
    }
    ASSERT_EQ(mesh->getFaceEdges().size(), 12u);
    for (size_t f = 0; f < 12; ++f)
        for (int j = 0; j < 3; ++j)
            EXPECT_GE(mesh->getFaceEdges()[f].neighbours[j], 0);
    EXPECT_EQ(mesh->getFaceEdges()[0].neighbours[2], 1); // across the fan's diagonal (0, 2)

    // The same cube without the extra layer must give the same vertices and faces, which shows
    // that layer 1 adds nothing to the mesh.
    const Core::Ref<SG::Mesh> plain = convert(LwoFixtures::cube(true).bytes(), 0x48, "plain.lwo");
    ASSERT_EQ(plain->getVertexCount(), mesh->getVertexCount());
    for (uint32_t f = 0; f < 12; ++f)
        EXPECT_EQ(indices(plain->getFace(f)), indices(mesh->getFace(f)));
}

// A point shared by every triangle (a fan of 30000) is handled without scanning its edges.
TEST_F(LwoConversionTest, EdgesOfAWideFan)
{
    const uint32_t n = 30000;
    std::vector<LwoVec3> points = {{0, 0, 0}};
    std::vector<std::vector<uint32_t>> triangles;
    for (uint32_t i = 0; i <= n; ++i) {
        // The rim runs from 0 to 3 radians, less than a full turn, so the fan stays open and its
        // first and last spokes have one face each.
        const float angle = 3.0f * float(i) / float(n);
        points.push_back({std::cos(angle), std::sin(angle), 0});
        if (i < n)
            triangles.push_back({0, i + 1, i + 2});
    }
    LwoWriter w;
    w.layer(0, "").points(points).polygons(triangles);
    const Core::Ref<SG::Mesh> mesh = convert(w.bytes(), 0x40);
    ASSERT_TRUE(mesh);
    // n triangles have n rim edges and n + 1 spokes, 60001 in all. The hub lies on 30001 of them,
    // so a search through a point's edges would take quadratic time.
    ASSERT_EQ(mesh->getEdges().size(), 2 * size_t(n) + 1);
    const SG::MeshEdge& spoke = mesh->getEdge(2); // (i + 2, 0) of triangle 0, shared with triangle 1
    // An edge keeps the direction in which its first triangle walks it: triangle 0 goes from 2 to
    // 0, though triangle 1 goes from 0 to 2.
    EXPECT_EQ(spoke.a, 2u);
    EXPECT_EQ(spoke.firstFace, 0);
    EXPECT_EQ(spoke.secondFace, 1);
    EXPECT_EQ(mesh->getFaceEdges()[n - 1].neighbours[0], int32_t(n - 2)); // across the spoke
    EXPECT_EQ(mesh->getFaceEdges()[n - 1].neighbours[1], -1);            // the rim is open
}

TEST_F(LwoConversionTest, BadObjectsMakeNoMesh)
{
    std::vector<uint8_t> bytes = LwoFixtures::cube().bytes();
    // The last three bytes are missing, so the data ends before the sizes stored in its chunk
    // headers say it should.
    bytes.resize(bytes.size() - 3);
    EXPECT_FALSE(convert(bytes));
    EXPECT_FALSE(convert({}));
    // The bytes are a good cube, so the load can fail only because of the resource's type.
    Core::Ref<Core::Resource> plain(new Core::Resource());
    plain->setName("plain.lwo");
    const std::vector<uint8_t> cube = LwoFixtures::cube().bytes();
    plain->setData(cube.data(), uint32_t(cube.size()));
    EXPECT_FALSE(SG::MeshLibrary::instance().loadLWO(plain)); // not a mesh resource
    // None of the failed loads may leave an entry behind, not even an empty one under its name.
    EXPECT_TRUE(SG::MeshLibrary::instance().getMeshes().empty());
    // Through the library's dispatch, by name.
    Core::Ref<SG::MeshResource> resource(new SG::MeshResource());
    resource->setName("box.lwo.msh");
    resource->setData(cube.data(), uint32_t(cube.size()));
    EXPECT_TRUE(SG::MeshLibrary::instance().load(Core::Ref<Core::Resource>(resource)));
}

// Random triangle soups: edges, materials and batches as naive first-match scans make them.
TEST_F(LwoConversionTest, IndexedLookupsMatchNaiveScans)
{
    // A fixed seed gives the same 40 soups on each run, so a failing round can be repeated.
    std::mt19937 random(5);
    for (int round = 0; round < 40; ++round) {
        // Up to 30 triangles on at most 10 points make edges with more than two faces common.
        // Corners are drawn independently, so a triangle may also repeat a point and have an edge
        // from a point to itself.
        const uint32_t points = 3 + uint32_t(random() % 8), count = 1 + uint32_t(random() % 30);
        std::vector<LwoVec3> positions;
        for (uint32_t i = 0; i < points; ++i)
            positions.push_back({float(random() % 4), float(random() % 4), float(random() % 4)});
        std::vector<std::vector<uint32_t>> triangles;
        std::vector<uint16_t> tags;
        for (uint32_t t = 0; t < count; ++t) {
            triangles.push_back({uint32_t(random() % points), uint32_t(random() % points), uint32_t(random() % points)});
            tags.push_back(uint16_t(random() % 3));
        }
        LwoWriter w;
        w.tags({"A", "B", "C"}).layer(0, "").points(positions).polygons(triangles).surfaceTags(tags);
        // Written in the order B, A, against the order of the tags, so a lookup by tag number
        // instead of by name would pick the wrong surface.
        for (const char* name : {"B", "A"}) {
            LwoSurfaceDesc s;
            s.name = name;
            w.surface(s);
        }
        const Core::Ref<SG::Mesh> mesh = convert(w.bytes(), 0x48, "soup" + std::to_string(round) + ".lwo");
        ASSERT_TRUE(mesh);
        // Degenerate triangles must stay as faces. No surface is transparent either, so nothing is
        // reordered and face t is triangle t, on which the comparisons below rely.
        ASSERT_EQ(mesh->getFaceCount(), count);

        std::vector<SG::MeshEdge> edges;
        std::vector<std::vector<Core::Ref<Rend::Shader>>> batchFaces;
        std::vector<Core::Ref<Rend::Shader>> batchMaterials;
        for (uint32_t t = 0; t < count; ++t) {
            const SG::MeshFace& face = mesh->getFace(t);
            const char* names[] = {"A", "B", ""}; // "C" names no surface: the empty-named material
            EXPECT_EQ(face.material, Rend::ShaderLibrary::instance().findShader(names[tags[t]]));
            for (int j = 0; j < 3; ++j) {
                const uint32_t a = triangles[t][size_t(j)], b = triangles[t][size_t(j + 1) % 3];
                // A linear search in either direction of the edge; the first match counts, and new
                // edges are numbered in the order in which the corners are walked.
                int32_t e = -1;
                for (size_t k = 0; k < edges.size() && e < 0; ++k)
                    if ((edges[k].a == a && edges[k].b == b) || (edges[k].a == b && edges[k].b == a))
                        e = int32_t(k);
                // A third or later face overwrites secondFace: an edge used by triangles 0, 4 and
                // 9 ends with 0 and 9. A triangle (1, 1, 2) walks 1-2 and then 2-1, so it becomes
                // its own second face.
                if (e < 0)
                    edges.push_back({a, b, int32_t(t), -1});
                else
                    edges[size_t(e)].secondFace = int32_t(t);
            }
            // Batches are numbered by the first face that uses their material; faces of one
            // material share a batch even when others lie between them.
            size_t b = 0;
            while (b < batchMaterials.size() && batchMaterials[b] != face.material)
                ++b;
            if (b == batchMaterials.size())
                batchMaterials.push_back(face.material);
        }
        ASSERT_EQ(mesh->getEdges().size(), edges.size()) << round;
        for (size_t k = 0; k < edges.size(); ++k) {
            EXPECT_EQ(mesh->getEdge(uint32_t(k)).a, edges[k].a);
            EXPECT_EQ(mesh->getEdge(uint32_t(k)).b, edges[k].b);
            EXPECT_EQ(mesh->getEdge(uint32_t(k)).firstFace, edges[k].firstFace);
            EXPECT_EQ(mesh->getEdge(uint32_t(k)).secondFace, edges[k].secondFace);
        }
        ASSERT_EQ(mesh->getBatches().size(), batchMaterials.size());
        for (size_t b = 0; b < batchMaterials.size(); ++b)
            EXPECT_EQ(mesh->getBatches()[b].getShader(), batchMaterials[b]);
    }
}

} // namespace

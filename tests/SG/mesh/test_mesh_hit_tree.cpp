// The segment hit test through the face tree against trying every face in index order:
// the same face and the same hit point, to the bit, on random meshes and segments, and
// again after the mesh changes in each way it can (planes recomputed from moved vertices,
// moved vertices with stale edge planes, more faces, planes written by hand).
#include "SG/mesh/Mesh.h"
#include "SG/support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Math::Vector3;
using SG::Mesh;
using SGTest::faceOf;
using SGTest::vertexAt;

// The test as written down: every face in index order, the first crossed from its front
// side inside its edge planes.
bool plainFirstHit(const Mesh& mesh, const Vector3& start, const Vector3& end, Vector3& hit, uint32_t& face)
{
    const auto& edgePlanes = mesh.getEdgePlanes();
    for (uint32_t i = 0; i < mesh.getFaceCount() && i < edgePlanes.size(); ++i) {
        const Math::Plane& plane = mesh.getFace(i).plane;
        const float a = plane.distance(start);
        if (!(a > 0))
            continue;
        const float b = plane.distance(end);
        if (!(b <= 0))
            continue;
        const Vector3 crossing = start + (end - start) * (a / (a - b));
        if (edgePlanes[i].contains(crossing)) {
            hit = crossing;
            face = i;
            return true;
        }
    }
    return false;
}

struct Shape {
    const char* name;
    float scale;  // the mesh's size
    float offset; // how far from the origin it sits
    int faces;
    float degenerate; // share of faces with a repeated corner or three corners on a line
};

const Shape kShapes[] = {
    {"unit soup", 1, 0, 300, 0},
    {"soup with degenerate faces", 1, 0, 300, 0.2f},
    {"far from the origin", 2, 1e4f, 300, 0.05f},
    {"tiny", 1e-6f, 0, 200, 0},
    {"huge", 1e8f, 0, 200, 0}, // larger sizes overflow the normals' squared lengths
};

void PrintTo(const Shape& shape, std::ostream* out)
{
    *out << shape.name;
}

const unsigned kSeeds[] = {1, 2, 3, 17, 2024};

class MeshHitTreeTest : public ::testing::TestWithParam<std::tuple<Shape, unsigned>> {
protected:
    void SetUp() override
    {
        shape = std::get<0>(GetParam());
        random.seed(std::get<1>(GetParam()));
    }

    float unit() { return std::uniform_real_distribution<float>(-1, 1)(random); }
    bool chance(float p) { return std::uniform_real_distribution<float>(0, 1)(random) < p; }
    Vector3 around() { return Vector3(unit(), unit(), unit()) * shape.scale + Vector3(shape.offset, 0, 0); }

    // Triangles of random size around a box, with a share of degenerate ones.
    Core::Ref<Mesh> randomMesh()
    {
        Core::Ref<Mesh> mesh(new Mesh);
        for (int f = 0; f < shape.faces; ++f) {
            const Vector3 centre = around();
            const float size = shape.scale * (chance(0.5f) ? 0.05f : 0.4f);
            const uint32_t first = mesh->getVertexCount();
            Vector3 corners[3];
            for (Vector3& corner : corners)
                corner = centre + Vector3(unit(), unit(), unit()) * size;
            if (chance(shape.degenerate))
                corners[2] = chance(0.5f) ? corners[0] : corners[0] + (corners[1] - corners[0]) * 0.5f;
            for (const Vector3& corner : corners)
                mesh->addVertex(vertexAt(corner.x, corner.y, corner.z));
            mesh->addFace(faceOf(first, first + 1, first + 2));
        }
        mesh->computeNormals();
        mesh->computeEdgePlanes();
        return mesh;
    }

    // A point of a random face: inside, on an edge or on a corner, where rounding decides.
    Vector3 pointOnFace(const Mesh& mesh)
    {
        const SG::MeshFace& face = mesh.getFace(uint32_t(random() % mesh.getFaceCount()));
        float w[3] = {std::fabs(unit()), std::fabs(unit()), std::fabs(unit())};
        const int kind = int(random() % 3);
        if (kind >= 1)
            w[random() % 3] = 0; // an edge
        if (kind == 2)
            w[random() % 3] = 0; // maybe a corner
        const float sum = w[0] + w[1] + w[2];
        if (sum == 0)
            return mesh.getVertex(face.indices[0]).position;
        Vector3 p;
        for (int k = 0; k < 3; ++k)
            p += mesh.getVertex(face.indices[k]).position * (w[k] / sum);
        return p;
    }

    // Segments of every kind: short ones through faces, long ones across the mesh, ones that
    // end on a face's plane, far ones, and ones whose ends are huge, infinite or NaN.
    std::vector<std::pair<Vector3, Vector3>> randomSegments(const Mesh& mesh, int count)
    {
        std::vector<std::pair<Vector3, Vector3>> segments;
        const float inf = std::numeric_limits<float>::infinity();
        for (int i = 0; i < count; ++i) {
            const int kind = int(random() % 10);
            Vector3 start, end;
            if (kind <= 3) { // through a face point, along its normal or slanted
                const Vector3 p = pointOnFace(mesh);
                const Vector3 d = Vector3(unit(), unit(), unit()) * (shape.scale * (chance(0.5f) ? 0.01f : 0.3f));
                start = p + d;
                end = kind == 3 ? p : p - d; // kind 3 ends on the face
            } else if (kind <= 6) {
                start = around();
                end = around();
            } else if (kind == 7) {
                start = around();
                end = start + Vector3(unit(), unit(), unit()) * (shape.scale * 1e-3f);
            } else if (kind == 8) {
                start = around() * 1e9f;
                end = Vector3(unit(), unit(), unit()) * 3e19f;
            } else {
                const float odd[] = {inf, -inf, std::numeric_limits<float>::quiet_NaN(), 3e38f};
                start = around();
                end = around();
                (chance(0.5f) ? start : end)[int(random() % 3)] = odd[random() % 4];
            }
            segments.emplace_back(start, end);
        }
        return segments;
    }

    // Every segment through the tree and through the plain loop: same answer, same bits.
    void expectSameAnswers(const Mesh& mesh, const std::string& when)
    {
        int hits = 0;
        for (const auto& [start, end] : randomSegments(mesh, 2000)) {
            Vector3 expectedHit(7, 7, 7), hit(7, 7, 7);
            uint32_t expectedFace = 99, face = 99;
            const bool expected = plainFirstHit(mesh, start, end, expectedHit, expectedFace);
            const bool got = mesh.intersectSegment(start, end, hit, &face);
            std::ostringstream where;
            where << when << ": segment (" << start.x << ", " << start.y << ", " << start.z << ") -> (" << end.x
                  << ", " << end.y << ", " << end.z << ")";
            ASSERT_EQ(got, expected) << where.str();
            ASSERT_EQ(face, expectedFace) << where.str();
            ASSERT_EQ(std::memcmp(&hit, &expectedHit, sizeof(Vector3)), 0) << where.str();
            hits += expected;
        }
        EXPECT_GT(hits, 100) << when << ": the segments should hit often enough to mean something, not " << hits;
    }

    Shape shape{};
    std::mt19937 random;
};

TEST_P(MeshHitTreeTest, FindsThePlainLoopsFaceAndPoint)
{
    Core::Ref<Mesh> mesh = randomMesh();
    expectSameAnswers(*mesh, "as built");

    // Deformed: vertices move, planes recomputed, edge planes left as they were (the
    // deformers do this every frame), then the edge planes follow.
    for (uint32_t i = 0; i < mesh->getVertexCount(); ++i)
        mesh->getVertex(i).position += Vector3(unit(), unit(), unit()) * (shape.scale * 0.05f);
    expectSameAnswers(*mesh, "vertices moved, planes not recomputed");
    mesh->computeNormals();
    expectSameAnswers(*mesh, "face planes recomputed, edge planes stale");
    mesh->computeFacePlanes();
    mesh->computeEdgePlanes();
    expectSameAnswers(*mesh, "all planes recomputed");

    // More faces than there are edge planes: the new ones never hit until computed.
    const uint32_t first = mesh->getVertexCount();
    for (int k = 0; k < 3; ++k)
        mesh->addVertex(vertexAt(shape.offset + unit() * shape.scale, unit() * shape.scale, unit() * shape.scale));
    mesh->addFace(faceOf(first, first + 1, first + 2));
    expectSameAnswers(*mesh, "a face added");
    mesh->computeEdgePlanes();
    expectSameAnswers(*mesh, "a face added, edge planes computed");

    // Planes written by hand, some flipped, some nonsense, some far beyond what floats hold
    // where they meet the edge planes.
    for (uint32_t i = 0; i < mesh->getFaceCount(); i += 7) {
        Math::Plane& plane = mesh->getFace(i).plane;
        if (i % 3 == 0)
            plane.set(-plane.a, -plane.b, -plane.c, -plane.d);
        else if (i % 3 == 1)
            plane.set(unit() * 2, unit(), unit(), unit() * shape.scale);
        else
            plane.set(1e-30f * unit(), 1e-30f * unit(), 1e-30f, 1e20f * unit());
    }
    mesh->planesChanged();
    expectSameAnswers(*mesh, "planes written by hand");
}

std::string shapeName(const ::testing::TestParamInfo<std::tuple<Shape, unsigned>>& info)
{
    std::string name = std::get<0>(info.param).name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name + "_seed" + std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(RandomMeshes, MeshHitTreeTest,
                         ::testing::Combine(::testing::ValuesIn(kShapes), ::testing::ValuesIn(kSeeds)), shapeName);

// Triangles stacked in `count` layers facing up, face 0 the lowest, at z = 1, 2, ...
Core::Ref<Mesh> layers(int count)
{
    Core::Ref<Mesh> mesh(new Mesh);
    for (int layer = 0; layer < count; ++layer) {
        const float z = float(layer + 1);
        const uint32_t first = mesh->getVertexCount();
        mesh->addVertex(vertexAt(0, 0, z));
        mesh->addVertex(vertexAt(1, 0, z));
        mesh->addVertex(vertexAt(0, 1, z));
        mesh->addFace(faceOf(first, first + 1, first + 2));
    }
    mesh->computeNormals();
    mesh->computeEdgePlanes();
    return mesh;
}

// A segment falling through the layers reports the lowest face index, not the first face
// it meets.
TEST(MeshHitTree, TheLowestIndexWinsOverTheNearest)
{
    const Core::Ref<Mesh> mesh = layers(40);
    Vector3 hit;
    uint32_t face = 99;
    EXPECT_FALSE(mesh->intersectSegment({0.2f, 0.2f, 0.5f}, {0.2f, 0.2f, 100}, hit, &face)) << "from behind";
    ASSERT_TRUE(mesh->intersectSegment({0.2f, 0.2f, 100}, {0.2f, 0.2f, 0.5f}, hit, &face));
    EXPECT_EQ(face, 0u);
    EXPECT_EQ(hit.z, 1.0f);
    ASSERT_TRUE(mesh->intersectSegment({0.2f, 0.2f, 100}, {0.2f, 0.2f, 20.5f}, hit, &face));
    EXPECT_EQ(face, 20u) << "the lowest layer the segment reaches";
}

// Faces piled where a segment passes cannot be told apart by the tree: each face it tries
// takes one from the caller's count, and none is tried once the count is spent.
TEST(MeshHitTree, FaceTestsAreCountedAndStopWhenSpent)
{
    const Core::Ref<Mesh> mesh = layers(40);
    const Vector3 below{0.2f, 0.2f, 0.5f}, above{0.2f, 0.2f, 100};
    Vector3 hit;
    uint32_t face = 99;

    size_t tests = 1000;
    EXPECT_FALSE(mesh->intersectSegment(below, above, hit, &face, &tests)) << "from behind";
    EXPECT_EQ(tests, 1000u - 40u) << "every face tried once";

    tests = 10;
    EXPECT_FALSE(mesh->intersectSegment(below, above, hit, &face, &tests));
    EXPECT_EQ(tests, 0u);
    EXPECT_FALSE(mesh->intersectSegment(above, below, hit, &face, &tests)) << "a spent count tries nothing";

    tests = 1000;
    ASSERT_TRUE(mesh->intersectSegment(above, below, hit, &face, &tests)) << "a count that lasts changes nothing";
    EXPECT_EQ(face, 0u);
    EXPECT_EQ(hit.z, 1.0f);
}

} // namespace

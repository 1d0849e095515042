// SG::Mesh without GL: flags, stream, normals, planes, tangents, bounds, edges, batches and
// the hit tests, against hand-computed values.
#include "SG/support/MeshFixtures.h"

#include "Rend/states/BlendState.h"
#include "SG/mesh/Mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <sstream>

namespace {

using Math::Vector3;
using SG::Mesh;
using SGTest::faceOf;
using SGTest::vertexAt;

// Compares by component with an absolute tolerance, which suits the small coordinates used here;
// what names the value in a failure message.
void expectNear(const Vector3& actual, const Vector3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// The plane is a*x + b*y + c*z + d = 0, so d is minus the normal times a point on the plane:
// facing +Z at z = 1 gives d = -1.
void expectPlane(const Math::Plane& p, float a, float b, float c, float d, const char* what)
{
    expectNear(p.getNormal(), Vector3(a, b, c), what);
    EXPECT_NEAR(p.d, d, 1e-5f) << what;
}

// Vertices go in before faces, because addFace works out the area from the vertices that the face
// names. Indices refer to positions in the first list.
Core::Ref<Mesh> meshOf(std::initializer_list<SG::MeshVertex> vertices, std::initializer_list<SG::MeshFace> faces)
{
    Core::Ref<Mesh> mesh(new Mesh);
    for (const SG::MeshVertex& v : vertices)
        mesh->addVertex(v);
    for (const SG::MeshFace& f : faces)
        mesh->addFace(f);
    return mesh;
}

TEST(Mesh, StartsWithNormalsAndBuffersAndUnitBounds)
{
    Mesh mesh;
    // A new mesh has two bits set, 8 and 1.
    EXPECT_EQ(mesh.getFlags(), 9);
    // An empty mask asks for nothing, so it holds for any flag word.
    EXPECT_TRUE(mesh.hasFlags(0));
    EXPECT_TRUE(mesh.hasFlags(0x9));
    EXPECT_FALSE(mesh.hasFlags(0x140));
    // 0x140 is 0x100 and 0x40; with one of them set the answer must still be no.
    mesh.setFlags(0x100);
    EXPECT_FALSE(mesh.hasFlags(0x140)) << "both bits are needed";
    mesh.setFlags(0x140);
    EXPECT_TRUE(mesh.hasFlags(0x140));
    expectNear(mesh.getBounds().getCenter(), Vector3(), "centre");
    EXPECT_EQ(mesh.getBounds().getRadius(), 1.0f);
}

TEST(Mesh, StreamsNameAndFlagWordOnly)
{
    Mesh mesh;
    mesh.setName("torus.msh");
    mesh.setFlags(0x1DC);
    // Added to show that geometry does not reach the stream: the mesh read back has no vertices.
    mesh.addVertex(vertexAt(1, 2, 3));
    std::stringstream stream;
    mesh.write(stream);
    // Nine letters, a closing zero and the flag word, low byte first: 0x1DC is DC 01, 12 bytes in
    // all. The explicit length is needed, as the string would otherwise end at the zero.
    EXPECT_EQ(stream.str(), std::string("torus.msh\0\xDC\x01", 12));
    Mesh back;
    back.read(stream);
    EXPECT_EQ(back.getName(), "torus.msh");
    EXPECT_EQ(back.getFlags(), 0x1DC);
    EXPECT_EQ(back.getVertexCount(), 0u);
}

TEST(Mesh, AddFaceSetsTheAreaAndKeepsThePlane)
{
    SG::MeshFace face = faceOf(0, 1, 2);
    // No face through these points has d = 5, so the value shows whether addFace touched the
    // plane.
    face.plane.set(0, 0, 1, 5);
    auto mesh = meshOf({vertexAt(0, 0, 0), vertexAt(2, 0, 0), vertexAt(0, 3, 0)}, {face});
    // Half of 2 * 3, from the two sides at the right angle.
    EXPECT_FLOAT_EQ(mesh->getFace(0).area, 3.0f);
    EXPECT_EQ(mesh->getFace(0).plane.d, 5.0f);
}

// The cross product of two sides is as long as twice the area, so summing the products before
// normalising weights each face by its size. Here they are (0, 0, 1) and (0, 4, 0), the sum is (0,
// 4, 1) and its length the root of 17.
TEST(Mesh, ComputeNormalsWeightsFacesByArea)
{
    // A unit right triangle facing +Z and one four times its area facing +Y share vertex 0.
    auto mesh = meshOf({vertexAt(0, 0, 0), vertexAt(1, 0, 0), vertexAt(0, 1, 0), vertexAt(0, 0, 2), vertexAt(2, 0, 0)},
                       {faceOf(0, 1, 2), faceOf(0, 3, 4)});
    mesh->getVertex(1).normal.set(9, 9, 9); // stale values are replaced
    mesh->computeNormals();
    expectNear(mesh->getVertex(0).normal, Vector3(0, 4, 1) * (1 / std::sqrt(17.0f)), "shared vertex");
    expectNear(mesh->getVertex(1).normal, Vector3(0, 0, 1), "small face only");
    expectNear(mesh->getVertex(3).normal, Vector3(0, 1, 0), "large face only");
    EXPECT_FLOAT_EQ(mesh->getFace(0).area, 0.5f);
    EXPECT_FLOAT_EQ(mesh->getFace(1).area, 2.0f);
    expectPlane(mesh->getFace(1).plane, 0, 1, 0, 0, "large face plane");
    // Contrast with computeVertexNormals, after which kNormals is set in the cube test.
    EXPECT_EQ(mesh->getFlags(), 9) << "the flag word is left alone";
}

TEST(Mesh, DegenerateFacesAddNothing)
{
    // Points 0, 1 and 2 lie on one line, so the first face has a cross product of zero and no
    // direction to normalise.
    auto mesh = meshOf({vertexAt(0, 0, 0), vertexAt(1, 0, 0), vertexAt(2, 0, 0), vertexAt(0, 1, 0)},
                       {faceOf(0, 1, 2), faceOf(0, 1, 3)});
    mesh->computeNormals();
    expectPlane(mesh->getFace(0).plane, 0, 0, 0, 0, "collinear face");
    EXPECT_EQ(mesh->getFace(0).area, 0.0f);
    // A vertex whose sum is zero gets a zero normal, not the NaN that a division by its length
    // would give.
    expectNear(mesh->getVertex(2).normal, Vector3(), "only on the collinear face");
    expectNear(mesh->getVertex(0).normal, Vector3(0, 0, 1), "the real face alone");
}

// computeNormals works through the faces in blocks, several square roots at once: over
// several blocks and a last one of an odd size, with degenerate faces, shared vertices and a
// vertex no face uses, every normal, plane and area must be the bits of the straightforward
// one-face-at-a-time loop.
TEST(Mesh, ComputeNormalsGivesTheOnePassBitsAcrossBlocks)
{
    // A fixed seed, so a failing vertex or face number means the same mesh on the next run.
    std::mt19937 random(44);
    std::uniform_real_distribution<float> coordinate(-50, 50);
    // Vertices are numbered 0 to 299 and the largest index drawn is 298, which leaves vertex 299
    // unused.
    std::uniform_int_distribution<uint32_t> vertex(0, 298);
    Core::Ref<Mesh> mesh(new Mesh);
    for (int i = 0; i < 300; ++i)
        mesh->addVertex(vertexAt(coordinate(random), coordinate(random), coordinate(random)));
    for (int i = 0; i < 1103; ++i) {
        SG::MeshFace face = faceOf(vertex(random), vertex(random), vertex(random));
        // Corner 2 repeats corner 0 in faces 0, 37, 74 and so on up to 1073, 30 of the 1103.
        if (i % 37 == 0)
            face.indices[2] = face.indices[0]; // no area, no plane
        // Pushed directly, without addFace, so the area is left for computeNormals to fill in.
        mesh->getFaces().push_back(face);
    }
    // Copies taken before the call, so the loop below and computeNormals start from the same
    // bytes.
    std::vector<SG::MeshVertex> vertices = mesh->getVertices();
    std::vector<SG::MeshFace> faces = mesh->getFaces();
    for (SG::MeshVertex& v : vertices)
        v.normal = Vector3();
    for (SG::MeshFace& face : faces) {
        const Vector3 p0 = vertices[face.indices[0]].position, p1 = vertices[face.indices[1]].position,
                      p2 = vertices[face.indices[2]].position;
        // The choice of sides and the order of operations matter here: another formula for the
        // same normal may round differently and fail the bitwise comparison.
        const Vector3 n = (p1 - p0).cross(p2 - p1);
        for (uint32_t index : face.indices)
            vertices[index].normal += n;
        const float length = std::sqrt(n.dot(n));
        face.area = 0.5f * length;
        // A zero length gives a factor of 0 instead of a division by zero, so a degenerate face
        // ends with a zero normal.
        const Vector3 unit = n * (length > 0 ? 1.0f / length : 0.0f);
        face.plane.set(unit.x, unit.y, unit.z, -unit.dot(p0));
    }
    for (SG::MeshVertex& v : vertices) {
        const float lengthSquared = v.normal.dot(v.normal);
        v.normal *= lengthSquared > 0 ? 1.0f / std::sqrt(lengthSquared) : 0.0f;
    }

    mesh->computeNormals();
    // memcmp is stricter than ==: it tells -0 from 0. Comparing the whole vertex also shows that
    // fields other than the normal were left alone.
    for (size_t i = 0; i < vertices.size(); ++i)
        ASSERT_EQ(std::memcmp(&vertices[i], &mesh->getVertices()[i], sizeof vertices[i]), 0) << "vertex " << i;
    for (size_t i = 0; i < faces.size(); ++i) {
        // Plane and area are compared one by one, the two fields of a face that the loop above
        // computes.
        ASSERT_EQ(std::memcmp(&faces[i].plane, &mesh->getFaces()[i].plane, sizeof(Math::Plane)), 0) << "face " << i;
        ASSERT_EQ(std::memcmp(&faces[i].area, &mesh->getFaces()[i].area, sizeof(float)), 0) << "face " << i;
    }
}

TEST(Mesh, CubeCornersGetDiagonalNormals)
{
    auto cube = SGTest::makeCube();
    // Cleared first, so that kNormals below must come from the calls and not from the start value.
    cube->setFlags(0);
    cube->computeFacePlanes();
    cube->computeVertexNormals();
    EXPECT_TRUE(cube->hasFlags(Mesh::kNormals));
    const float k = 1 / std::sqrt(3.0f);
    for (uint32_t i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of the corner number choose the sign of x, y and z: corner 5 is binary
        // 101, so (k, -k, k). The three sides that meet there count equally, hence 1 / root of 3.
        const Vector3 expected(i & 1 ? k : -k, i & 2 ? k : -k, i & 4 ? k : -k);
        expectNear(cube->getVertex(i).normal, expected, ("corner " + std::to_string(i)).c_str());
    }
    for (const SG::MeshFace& face : cube->getFaces()) {
        // The cube's sides are 2 long, so half a side has area 2 * 2 / 2 = 2.
        EXPECT_FLOAT_EQ(face.area, 2.0f);
        EXPECT_FLOAT_EQ(face.plane.d, -1.0f) << "outward unit normal, plane at distance 1";
    }
}

TEST(Mesh, EdgePlanesPointIntoTheTriangle)
{
    auto mesh = meshOf({vertexAt(0, 0, 0), vertexAt(1, 0, 0), vertexAt(0, 1, 0)}, {faceOf(0, 1, 2)});
    mesh->computeFacePlanes();
    // The edge planes stand on the face's own plane, so the face planes are computed first.
    mesh->computeEdgePlanes();
    mesh->computeEdgePlanes(); // a second run replaces the list
    EXPECT_TRUE(mesh->hasFlags(Mesh::kEdgePlanes));
    ASSERT_EQ(mesh->getEdgePlanes().size(), 1u);
    const SG::MeshEdgePlanes& planes = mesh->getEdgePlanes()[0];
    const float k = 1 / std::sqrt(2.0f);
    expectPlane(planes.planes[0], 0, 1, 0, 0, "edge 0->1");
    // Check by insertion: point (1, 0, 0) gives -k + k = 0 and lies on the plane, while the
    // opposite corner at the origin gives +k, about 0.707, on the positive, inner side.
    expectPlane(planes.planes[1], -k, -k, 0, k, "edge 1->2");
    expectPlane(planes.planes[2], 1, 0, 0, 0, "edge 2->0");
}

struct TangentCase {
    const char* name;
    // When set, u runs against x.
    bool mirrored;
    Vector3 tangent;
    float handedness;
};

// The tangent points where u grows. With the normal at +Z, normal x tangent is +Y for the plain
// quad and -Y for the mirrored one, while the bitangent stays +Y, where v grows. Handedness is the
// sign of that agreement, so it turns to -1.
TEST(Mesh, TangentsFollowTheTextureU)
{
    for (const TangentCase& c : {TangentCase{"plain", false, {1, 0, 0}, 1}, TangentCase{"u mirrored", true, {-1, 0, 0}, -1}}) {
        // Mirroring turns u = 0 into 1 and u = 1 into 0; v stays the same.
        auto u = [&](float value) { return c.mirrored ? 1 - value : value; };
        auto quad = meshOf({vertexAt(0, 0, 0, u(0), 0), vertexAt(1, 0, 0, u(1), 0), vertexAt(1, 1, 0, u(1), 1),
                            vertexAt(0, 1, 0, u(0), 1)},
                           {faceOf(0, 1, 2), faceOf(0, 2, 3)});
        quad->computeNormals();
        quad->computeTangents();
        quad->computeTangents(); // replaces, never appends
        EXPECT_TRUE(quad->hasFlags(Mesh::kTangents));
        // One tangent per vertex, so two faces sharing a diagonal still give 4, and a repeated
        // call must not give 8.
        ASSERT_EQ(quad->getTangents().size(), 4u) << c.name;
        for (const SG::MeshTangent& t : quad->getTangents()) {
            expectNear(t.tangent, c.tangent, c.name);
            EXPECT_EQ(t.handedness, c.handedness) << c.name;
            expectNear(t.bitangent, Vector3(0, 1, 0), c.name);
        }
    }
}

// Dividing by that determinant would give infinities or NaN, so such a face must contribute
// nothing.
TEST(Mesh, TangentsIgnoreFacesWithoutTextureDirection)
{
    // Every corner at one texture coordinate: the determinant is 0.
    auto mesh = meshOf({vertexAt(0, 0, 0, 0.5f, 0.5f), vertexAt(1, 0, 0, 0.5f, 0.5f), vertexAt(0, 1, 0, 0.5f, 0.5f)},
                       {faceOf(0, 1, 2)});
    mesh->computeNormals();
    mesh->computeTangents();
    ASSERT_EQ(mesh->getTangents().size(), 3u);
    for (const SG::MeshTangent& t : mesh->getTangents()) {
        // The zero check below covers the tangent alone; for the bitangent and the handedness this
        // is the one test that they are numbers.
        EXPECT_FALSE(std::isnan(t.tangent.x) || std::isnan(t.bitangent.x) || std::isnan(t.handedness));
        expectNear(t.tangent, Vector3(), "no direction");
    }
}

// The box runs over x -1 to 3, y 0 to 5 and z -2 to 1, so its sides are 4, 5 and 3. The diagonal
// is the root of 50, about 7.07; 0.51 of it is the half diagonal plus two percent, about 3.61.
TEST(Mesh, BoundsWrapTheBoxWithMargin)
{
    auto mesh = meshOf({vertexAt(-1, 2, 0), vertexAt(3, 0, 1), vertexAt(0, 5, -2)}, {});
    mesh->computeBounds();
    expectNear(mesh->getBounds().getCenter(), Vector3(1, 2.5f, -0.5f), "box centre");
    EXPECT_NEAR(mesh->getBounds().getRadius(), 0.51f * std::sqrt(16.0f + 25.0f + 9.0f), 1e-5f);

    Mesh empty;
    // Unusual bounds, so that a reset to the unit sphere would show. Without vertices there is no
    // box, and the old bounds stay.
    empty.getBounds().set(Vector3(1, 1, 1), 4);
    empty.computeBounds();
    expectNear(empty.getBounds().getCenter(), Vector3(1, 1, 1), "kept");
    EXPECT_EQ(empty.getBounds().getRadius(), 4.0f);
}

// Twelve triangles have 36 sides, and on a closed surface two share each edge: 36 / 2 = 18, the
// cube's 12 edges and 6 diagonals.
TEST(Mesh, ClosedCubeHasEighteenEdgesWithTwoFacesEach)
{
    auto cube = SGTest::makeCube();
    cube->buildEdges();
    EXPECT_TRUE(cube->hasFlags(Mesh::kEdges));
    ASSERT_EQ(cube->getEdges().size(), 18u);
    for (const SG::MeshEdge& edge : cube->getEdges()) {
        EXPECT_GE(edge.firstFace, 0);
        EXPECT_GE(edge.secondFace, 0);
        EXPECT_NE(edge.firstFace, edge.secondFace);
    }
    ASSERT_EQ(cube->getFaceEdges().size(), 12u);
    for (uint32_t f = 0; f < 12; ++f) {
        const SG::MeshFaceEdges& record = cube->getFaceEdges()[f];
        for (int j = 0; j < 3; ++j) {
            const SG::MeshEdge& edge = cube->getEdge(record.edges[j]);
            // Side j runs from corner j to the next one, with the last back to corner 0. The edge
            // keeps the direction of the face that made it, so its neighbour sees it reversed and
            // both orders must be accepted.
            const uint32_t a = cube->getFace(f).indices[j], b = cube->getFace(f).indices[(j + 1) % 3];
            EXPECT_TRUE((edge.a == a && edge.b == b) || (edge.a == b && edge.b == a));
            // The neighbour is whichever of the edge's two faces is not this one.
            const int32_t other = edge.firstFace == int32_t(f) ? edge.secondFace : edge.firstFace;
            EXPECT_EQ(record.neighbours[j], other);
            EXPECT_NE(other, int32_t(f));
        }
    }
}

TEST(Mesh, OpenAndCrowdedEdges)
{
    // Faces 0 and 1 form a strip; faces 2 and 3 both also use the edge 0-2.
    auto mesh = meshOf({vertexAt(0, 0, 0), vertexAt(1, 0, 0), vertexAt(1, 1, 0), vertexAt(0, 1, 0), vertexAt(0, 0, 1),
                        vertexAt(1, 1, 1)},
                       {faceOf(0, 1, 2), faceOf(0, 2, 3), faceOf(2, 0, 4), faceOf(0, 2, 5)});
    mesh->buildEdges();
    // Face 0 makes the edge from its side 2-0. Faces 1, 2 and 3 then overwrite the second face in
    // turn, so 3 remains and the first stays 0.
    const int32_t diagonal = mesh->findEdge(2, 0);
    ASSERT_GE(diagonal, 0);
    EXPECT_EQ(mesh->findEdge(0, 2), diagonal) << "either order";
    EXPECT_EQ(mesh->getEdge(diagonal).firstFace, 0);
    EXPECT_EQ(mesh->getEdge(diagonal).secondFace, 3) << "the last face on the edge is second";
    EXPECT_EQ(mesh->findEdge(4, 5), -1);

    const int32_t open = mesh->findEdge(0, 1);
    EXPECT_EQ(mesh->getEdge(open).firstFace, 0);
    EXPECT_EQ(mesh->getEdge(open).secondFace, -1);
    EXPECT_EQ(mesh->getFaceEdges()[0].edges[0], open);
    EXPECT_EQ(mesh->getFaceEdges()[0].neighbours[0], -1) << "an open edge has no neighbour";
    // Side 0 of face 1 is 0-2. Face 1 is neither of the two faces stored there, and in that case
    // the first face is the neighbour.
    EXPECT_EQ(mesh->getFaceEdges()[1].neighbours[0], 0) << "face 1 sees face 0 across the diagonal";
}

// Guards the cost as well as the result: 150,000 sides, each looked up by a walk through a growing
// list of up to 100,000 edges, would take billions of comparisons.
TEST(Mesh, AVertexOfManyFacesStaysCheap)
{
    // A fan of 50,000 triangles around vertex 0: every spoke is an edge of two faces.
    constexpr uint32_t kSpokes = 50000;
    Mesh fan;
    fan.addVertex(vertexAt(0, 0, 0));
    for (uint32_t i = 0; i < kSpokes; ++i)
        fan.addVertex(vertexAt(std::cos(float(i)), std::sin(float(i)), 0));
    // The modulo closes the fan: the last triangle is (0, 50000, 1).
    for (uint32_t i = 0; i < kSpokes; ++i)
        fan.getFaces().push_back(faceOf(0, 1 + i, 1 + (i + 1) % kSpokes));
    fan.buildEdges();
    // One edge per spoke and one per rim piece, 50,000 of each.
    ASSERT_EQ(fan.getEdges().size(), 2 * size_t(kSpokes));
    // Edge 0 is spoke 0-1, made by face 0 and met again as the last side of face 49,999.
    EXPECT_EQ(fan.getEdge(0).firstFace, 0);
    EXPECT_EQ(fan.getEdge(0).secondFace, int32_t(kSpokes - 1)) << "the first spoke closes the fan";
    // Side 0 of the last face is 0-50000; asking for it in reverse order must find the same edge.
    EXPECT_EQ(fan.findEdge(kSpokes, 0), fan.getFaceEdges()[kSpokes - 1].edges[0]);
}

// The edge and batch builders as written naively: a linear search of the lists.
struct NaiveEdges {
    std::vector<SG::MeshEdge> edges;
    std::vector<SG::MeshFaceEdges> records;
};

// The reference for buildEdges. It walks the faces in order and searches the whole list for each
// side, so the numbering and the choice of first and second face are fixed by face order alone.
NaiveEdges naiveEdges(const Mesh& mesh)
{
    NaiveEdges out;
    for (uint32_t i = 0; i < mesh.getFaceCount(); ++i) {
        SG::MeshFaceEdges record;
        for (int j = 0; j < 3; ++j) {
            const uint32_t a = mesh.getFace(i).indices[j], b = mesh.getFace(i).indices[(j + 1) % 3];
            int32_t e = -1;
            for (size_t k = 0; k < out.edges.size() && e < 0; ++k)
                if ((out.edges[k].a == a && out.edges[k].b == b) || (out.edges[k].a == b && out.edges[k].b == a))
                    e = int32_t(k);
            if (e < 0) {
                // The first face to use a side makes the edge, in its own direction, with no
                // second face yet.
                out.edges.push_back({a, b, int32_t(i), -1});
                e = int32_t(out.edges.size() - 1);
            } else if (out.edges[e].secondFace == int32_t(i)) {
                // Reached when one face uses an edge again after becoming its second face. If edge
                // 0-1 belongs to face 2 and face 5 is (0, 1, 0), the first use makes 5 the second
                // face and the next use makes it the first as well.
                out.edges[e].firstFace = int32_t(i);
            } else {
                out.edges[e].secondFace = int32_t(i);
            }
            record.edges[j] = e;
        }
        out.records.push_back(record);
    }
    // A separate pass, because a later face can still change either face of an edge; neighbours
    // are settled only when the whole list is done.
    for (size_t k = 0; k < out.records.size(); ++k)
        for (int l = 0; l < 3; ++l) {
            const SG::MeshEdge& edge = out.edges[out.records[k].edges[l]];
            out.records[k].neighbours[l] = edge.firstFace == int32_t(k) ? edge.secondFace : edge.firstFace;
        }
    return out;
}

TEST(Mesh, EdgeAndBatchIndexesMatchALinearSearch)
{
    std::mt19937 random(7);
    std::vector<Core::Ref<Rend::Shader>> materials;
    // Material 3 repeats the name of material 0, and a null one is added after the loop. Batches
    // must therefore go by object, not by name, and accept faces without a material.
    for (int m = 0; m < 4; ++m)
        materials.emplace_back(new Rend::Shader(m == 3 ? "m0" : "m" + std::to_string(m))); // two named "m0"
    materials.emplace_back(nullptr);
    for (int round = 0; round < 200; ++round) {
        // 3 to 8 vertices for up to 11 faces: so few that shared edges, crowded edges and faces
        // with repeated corners turn up often.
        const uint32_t vertexCount = 3 + random() % 6;
        Mesh mesh;
        for (uint32_t v = 0; v < vertexCount; ++v)
            mesh.addVertex(vertexAt(float(random() % 5), float(random() % 5), 0));
        const uint32_t faceCount = random() % 12;
        // The order in which the arguments are drawn is up to the compiler, so the meshes may
        // differ between builds. That does no harm, as both sides of the comparison work from the
        // finished mesh.
        for (uint32_t f = 0; f < faceCount; ++f)
            mesh.addFace(faceOf(random() % vertexCount, random() % vertexCount, random() % vertexCount,
                                materials[random() % materials.size()]));
        mesh.buildEdges();
        const NaiveEdges expected = naiveEdges(mesh);
        ASSERT_EQ(mesh.getEdges().size(), expected.edges.size()) << "round " << round;
        for (size_t k = 0; k < expected.edges.size(); ++k) {
            EXPECT_EQ(mesh.getEdge(k).a, expected.edges[k].a);
            EXPECT_EQ(mesh.getEdge(k).b, expected.edges[k].b);
            EXPECT_EQ(mesh.getEdge(k).firstFace, expected.edges[k].firstFace);
            EXPECT_EQ(mesh.getEdge(k).secondFace, expected.edges[k].secondFace);
        }
        for (size_t k = 0; k < expected.records.size(); ++k)
            for (int l = 0; l < 3; ++l) {
                EXPECT_EQ(mesh.getFaceEdges()[k].edges[l], expected.records[k].edges[l]);
                EXPECT_EQ(mesh.getFaceEdges()[k].neighbours[l], expected.records[k].neighbours[l]);
            }
        // findEdge on every pair, also after edges appended by hand (duplicates included).
        mesh.addEdge({0, 1, -1, -1});
        mesh.addEdge({1, 0, -1, -1});
        for (uint32_t a = 0; a < vertexCount; ++a)
            for (uint32_t b = 0; b < vertexCount; ++b) {
                // The first edge in the list that joins the pair, in either direction; -1 if there
                // is none. Pairs with a == b are asked for too, since a face with a repeated
                // corner makes such an edge.
                int32_t first = -1;
                for (size_t k = 0; k < mesh.getEdges().size() && first < 0; ++k) {
                    const SG::MeshEdge& e = mesh.getEdge(uint32_t(k));
                    if ((e.a == a && e.b == b) || (e.a == b && e.b == a))
                        first = int32_t(k);
                }
                EXPECT_EQ(mesh.findEdge(a, b), first) << a << "-" << b << " in round " << round;
            }

        mesh.buildBatches();
        // The expected batches: a material gets its place when the first face uses it, and the
        // indices follow in face order.
        std::vector<Core::Ref<Rend::Shader>> order;
        std::vector<std::vector<uint32_t>> indices;
        for (const SG::MeshFace& face : mesh.getFaces()) {
            size_t b = 0;
            while (b < order.size() && order[b] != face.material)
                ++b;
            if (b == order.size()) {
                order.push_back(face.material);
                indices.emplace_back();
            }
            indices[b].insert(indices[b].end(), face.indices, face.indices + 3);
        }
        ASSERT_EQ(mesh.getBatches().size(), order.size()) << "round " << round;
        for (size_t b = 0; b < order.size(); ++b) {
            const Rend::IndexBatch& batch = mesh.getBatches()[b];
            EXPECT_EQ(batch.getShader(), order[b]);
            // Asserted, as std::equal reads as many indices from the batch as the expected list
            // holds.
            ASSERT_EQ(batch.getCount(), indices[b].size());
            EXPECT_TRUE(std::equal(indices[b].begin(), indices[b].end(), batch.getIndices()));
        }
    }
}

TEST(Mesh, BatchesFollowFirstUseAndSpotBlending)
{
    Core::Ref<Rend::Shader> stone(new Rend::Shader("stone")), stoneTwin(new Rend::Shader("stone"));
    Core::Ref<Rend::Shader> glass(new Rend::Shader("glass"));
    Core::Ref<Rend::BlendState> blend(new Rend::BlendState);
    // The state is added without being enabled, and the first build must not count it as blending.
    glass->addState(blend);
    auto mesh = meshOf({vertexAt(0, 0, 0), vertexAt(1, 0, 0), vertexAt(0, 1, 0), vertexAt(1, 1, 0)},
                       {faceOf(0, 1, 2, stoneTwin), faceOf(1, 3, 2, glass), faceOf(2, 1, 0, stone), faceOf(3, 2, 1, stoneTwin)});
    // Cleared, so that the flag word shows exactly what buildBatches adds.
    mesh->setFlags(0);
    mesh->buildBatches();
    ASSERT_EQ(mesh->getBatches().size(), 3u) << "same name, different object: two batches";
    EXPECT_EQ(mesh->getBatches()[0].getShader(), stoneTwin);
    EXPECT_EQ(mesh->getBatches()[1].getShader(), glass);
    EXPECT_EQ(mesh->getBatches()[2].getShader(), stone);
    const std::vector<uint32_t> first(mesh->getBatches()[0].getIndices(), mesh->getBatches()[0].getIndices() + 6);
    // Faces 0 and 3 share a material though two others lie between them, so their indices are
    // joined in one batch.
    EXPECT_EQ(first, (std::vector<uint32_t>{0, 1, 2, 3, 2, 1}));
    EXPECT_EQ(mesh->getFlags(), 0) << "a disabled blend state does not count";

    blend->setEnabled(true);
    // The flag follows the state at the time of the build, so enabling the blend state takes
    // effect with a new call.
    mesh->buildBatches();
    EXPECT_EQ(mesh->getBatches().size(), 3u) << "rebuilt, not appended";
    EXPECT_EQ(mesh->getFlags(), Mesh::kBlended);
}

// Two unit triangles facing +Z: face 0 at z = 0, face 1 at z = 1, both over the square
// corner at the origin.
Core::Ref<Mesh> twoLayers()
{
    auto mesh = meshOf({vertexAt(0, 0, 0), vertexAt(1, 0, 0), vertexAt(0, 1, 0), vertexAt(0, 0, 1), vertexAt(1, 0, 1),
                        vertexAt(0, 1, 1)},
                       {faceOf(0, 1, 2), faceOf(3, 4, 5)});
    // The hit tests need both lists, and face planes come first. Without edge planes no face is
    // hit, as FacesWithoutEdgePlanesNeverHit shows.
    mesh->computeFacePlanes();
    mesh->computeEdgePlanes();
    return mesh;
}

// Shared by the segment, ray and sphere tests. face and at are compared only when a hit is
// expected.
struct HitCase {
    const char* name;
    Vector3 start, end; // for rays: origin and direction
    bool hits;
    uint32_t face;
    Vector3 at;
};

// A face counts if the start lies strictly in front of its plane and the end on or behind it.
// Faces are judged by index and not by distance: from z = 2 to -1 the segment meets face 1 first,
// yet face 0 is reported.
TEST(Mesh, SegmentsHitTheFirstFaceTheyCrossFromTheFront)
{
    const HitCase cases[] = {
        {"crosses both: lower index wins", {0.2f, 0.2f, 2}, {0.2f, 0.2f, -1}, true, 0, {0.2f, 0.2f, 0}},
        {"crosses the upper only", {0.2f, 0.2f, 2}, {0.2f, 0.2f, 0.5f}, true, 1, {0.2f, 0.2f, 1}},
        {"ends on the plane: hits there", {0.2f, 0.2f, 0.5f}, {0.2f, 0.2f, 0}, true, 0, {0.2f, 0.2f, 0}},
        {"starts on the plane: misses it", {0.2f, 0.2f, 1}, {0.2f, 0.2f, 0.5f}, false, 0, {}},
        {"from behind", {0.2f, 0.2f, -1}, {0.2f, 0.2f, 0.5f}, false, 0, {}},
        {"beside the triangle", {0.8f, 0.8f, 0.5f}, {0.8f, 0.8f, -0.5f}, false, 0, {}},
        {"on an edge counts", {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, -0.5f}, true, 0, {0.5f, 0.5f, 0}},
    };
    auto mesh = twoLayers();
    for (const HitCase& c : cases) {
        // Marker values: a miss must leave both outputs as they were.
        Vector3 hit(7, 7, 7);
        uint32_t face = 99;
        EXPECT_EQ(mesh->intersectSegment(c.start, c.end, hit, &face), c.hits) << c.name;
        if (c.hits) {
            EXPECT_EQ(face, c.face) << c.name;
            expectNear(hit, c.at, c.name);
        } else {
            expectNear(hit, Vector3(7, 7, 7), c.name);
            EXPECT_EQ(face, 99u) << c.name;
        }
    }
    Vector3 hit;
    // The face pointer is optional.
    EXPECT_TRUE(mesh->intersectSegment({0.2f, 0.2f, 2}, {0.2f, 0.2f, -1}, hit)) << "without a face index";
}

// Unlike a segment, a ray that starts on the plane does hit it. The direction need not have unit
// length: from (0, 0, 2) along (0.1, 0.1, -1) the plane z = 0 is met after 2 steps, at (0.2, 0.2,
// 0). The lower index wins here too.
TEST(Mesh, RaysHitOnlyAheadOfTheirOrigin)
{
    const HitCase cases[] = {
        {"down from above", {0.2f, 0.2f, 3}, {0, 0, -1}, true, 0, {0.2f, 0.2f, 0}},
        {"between the layers", {0.2f, 0.2f, 0.5f}, {0, 0, -1}, true, 0, {0.2f, 0.2f, 0}},
        {"below both, looking down", {0.2f, 0.2f, -1}, {0, 0, -1}, false, 0, {}},
        {"looking up", {0.2f, 0.2f, -1}, {0, 0, 1}, false, 0, {}},
        {"parallel", {0.2f, 0.2f, 0.5f}, {1, 0, 0}, false, 0, {}},
        {"origin on the plane", {0.2f, 0.2f, 0}, {0, 0, -1}, true, 0, {0.2f, 0.2f, 0}},
        {"slanted", {0, 0, 2}, {0.1f, 0.1f, -1}, true, 0, {0.2f, 0.2f, 0}},
    };
    auto mesh = twoLayers();
    for (const HitCase& c : cases) {
        Vector3 hit;
        uint32_t face = 99;
        // For rays the end field holds the direction, not a point.
        EXPECT_EQ(mesh->intersectRay(c.start, c.end, hit, &face), c.hits) << c.name;
        if (c.hits) {
            EXPECT_EQ(face, c.face) << c.name;
            expectNear(hit, c.at, c.name);
        }
    }
}

// With radius 0.25 the sphere touches z = 0 when its centre is at 0.25, so ending at 0.3 is a miss
// and ending at 0.25 a hit. The reported point is the contact on the face, not the centre. The
// starts below z = 1 are behind face 1, which therefore stays out of play.
TEST(Mesh, MovingSpheresTouchFacesFromTheFront)
{
    const HitCase cases[] = {
        {"falls onto the lower face", {0.2f, 0.2f, 0.8f}, {0.2f, 0.2f, -1}, true, 0, {0.2f, 0.2f, 0}},
        {"stops short", {0.2f, 0.2f, 0.8f}, {0.2f, 0.2f, 0.3f}, false, 0, {}},
        {"touches at the end", {0.2f, 0.2f, 0.8f}, {0.2f, 0.2f, 0.25f}, true, 0, {0.2f, 0.2f, 0}},
        {"passes beside", {0.9f, 0.9f, 0.8f}, {0.9f, 0.9f, -1}, false, 0, {}},
        {"rises", {0.2f, 0.2f, 0.3f}, {0.2f, 0.2f, 0.9f}, false, 0, {}},
    };
    auto mesh = twoLayers();
    for (const HitCase& c : cases) {
        Vector3 hit;
        uint32_t face = 99;
        EXPECT_EQ(mesh->intersectSphere(c.start, 0.25f, c.end, hit, &face), c.hits) << c.name;
        if (c.hits) {
            EXPECT_EQ(face, c.face) << c.name;
            expectNear(hit, c.at, c.name);
        }
    }
}

// The edge plane list is filled by its own call, so a mesh may have faces and no such list. The
// hit tests must then report a miss and not read past the end of it.
TEST(Mesh, FacesWithoutEdgePlanesNeverHit)
{
    Vector3 hit;
    // No faces at all, so there is nothing to hit.
    EXPECT_FALSE(Mesh().intersectSegment({0, 0, 1}, {0, 0, -1}, hit));
    Mesh bare;
    bare.addVertex(vertexAt(0, 0, 0));
    bare.addVertex(vertexAt(1, 0, 0));
    bare.addVertex(vertexAt(0, 1, 0));
    bare.addFace(faceOf(0, 1, 2));
    // Face planes are there, so the missing edge planes alone account for the three misses; the
    // same lines hit the lower face of twoLayers.
    bare.computeFacePlanes();
    EXPECT_FALSE(bare.intersectSegment({0.2f, 0.2f, 1}, {0.2f, 0.2f, -1}, hit));
    EXPECT_FALSE(bare.intersectRay({0.2f, 0.2f, 1}, {0, 0, -1}, hit));
    EXPECT_FALSE(bare.intersectSphere({0.2f, 0.2f, 1}, 0.1f, {0.2f, 0.2f, -1}, hit));
}

} // namespace

// The shadow volume's list as callers read it: for the cube, and for a grid quad whose open
// edges count for a point light only, the volume equals one built independently in the
// documented order (the sides in edge order, then the front cap, then the back part, each
// in face order), and every face's backFacing is set; built with a limit, it stops just past
// it with a prefix of that volume.
#include "SG/support/MeshFixtures.h"

#include "SG/mesh/Mesh.h"
#include "SG/render/ShadowVolume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using Math::Vector3;
using Math::Vector4;
using Volume = std::vector<Vector4>;

enum class Light { Point, Directional };

struct VolumeCase {
    const char* name;
    bool grid; // one quad of two triangles, open all round; else the closed cube
    Light light;
    Vector3 at; // the light's position, or the direction towards it
};

const VolumeCase kCases[] = {
    {"PointOutsideCube", false, Light::Point, {3, 2.5f, 4}},
    {"PointInsideCubeSphere", false, Light::Point, {0.2f, 1.1f, 0.3f}},
    {"DirectionalOverCube", false, Light::Directional, {0.3f, 1, -0.6f}},
    {"PointOverGrid", true, Light::Point, {0.4f, 0.3f, 5}},
    {"DirectionalOverGrid", true, Light::Directional, {0.2f, 0.1f, 1}},
};

Core::Ref<SG::Mesh> casterOf(bool grid)
{
    Core::Ref<SG::Mesh> mesh = grid ? SGTest::makeGrid(1, 1) : SGTest::makeCube();
    mesh->computeNormals();
    mesh->buildEdges();
    mesh->computeBounds();
    return mesh;
}

Vector4 at(const SG::Mesh& mesh, uint32_t vertex, float w)
{
    return {mesh.getVertex(vertex).position, w};
}

// The volume step by step as documented, with t and u each edge's faces' turn.
Volume expectedVolume(const SG::Mesh& mesh, Light light, const Vector3& l, std::vector<bool>& away)
{
    const std::vector<SG::MeshFace>& faces = mesh.getFaces();
    for (const SG::MeshFace& face : faces)
        away.push_back(light == Light::Point ? face.plane.distance(l) < 0 : face.plane.getNormal().dot(l) < 0);
    Volume v;
    for (const SG::MeshEdge& edge : mesh.getEdges()) {
        if (light == Light::Directional && edge.secondFace < 0)
            continue;
        const bool t = away[size_t(edge.firstFace)];
        const bool u = edge.secondFace < 0 ? !t : away[size_t(edge.secondFace)];
        if (t == u)
            continue;
        const Vector4 A = at(mesh, edge.a, 1), B = at(mesh, edge.b, 1);
        const Vector4 aFar = at(mesh, edge.a, 0), bFar = at(mesh, edge.b, 0);
        if (t)
            v.insert(v.end(), {A, B, bFar, A, bFar, aFar});
        else
            v.insert(v.end(), {B, A, aFar, B, aFar, bFar});
    }
    for (size_t f = 0; f < faces.size(); ++f)
        if (!away[f])
            for (int c = 0; c < 3; ++c)
                v.push_back(at(mesh, faces[f].indices[c], 1));
    const Vis::BoundingSphere& bounds = mesh.getBounds();
    if (light == Light::Point && bounds.getCenter().distance(l) <= bounds.getRadius())
        return v; // no back cap with the light inside the bounds
    for (size_t f = 0; f < faces.size(); ++f)
        for (int c = 0; c < 3; ++c)
            if (away[f])
                v.push_back(at(mesh, faces[f].indices[c], 0));
            else if (light == Light::Directional)
                v.push_back(at(mesh, faces[f].indices[2 - c], 0));
    return v;
}

class ShadowVolumeOrder : public testing::TestWithParam<VolumeCase> {};

TEST_P(ShadowVolumeOrder, SidesThenFrontCapThenBackPart)
{
    const VolumeCase& c = GetParam();
    Core::Ref<SG::Mesh> mesh = casterOf(c.grid);
    std::vector<bool> away;
    const Volume expected = expectedVolume(*mesh, c.light, c.at, away);
    if (!c.grid) { // the grid's silhouette is its open edges
        ASSERT_TRUE(std::count(away.begin(), away.end(), true) > 0 && std::count(away.begin(), away.end(), false) > 0)
            << "the cube must have a silhouette";
    }
    if (c.light == Light::Point)
        SG::buildPointLightShadowVolume(*mesh, c.at);
    else
        SG::buildDirectionalLightShadowVolume(*mesh, c.at);
    const Volume& volume = mesh->getShadowVolume();
    ASSERT_EQ(volume.size(), expected.size());
    for (size_t i = 0; i < volume.size(); ++i) {
        EXPECT_EQ(volume[i].x, expected[i].x) << i;
        EXPECT_EQ(volume[i].y, expected[i].y) << i;
        EXPECT_EQ(volume[i].z, expected[i].z) << i;
        EXPECT_EQ(volume[i].w, expected[i].w) << i;
    }
    for (size_t f = 0; f < away.size(); ++f)
        EXPECT_EQ(mesh->getFace(uint32_t(f)).backFacing, uint8_t(away[f])) << f;
}

// Built only as far as the frame can take: for every limit, the whole volume's first
// triangles, just past the limit (a side is two at once), every face still classified.
TEST_P(ShadowVolumeOrder, StopsJustPastTheMostTrianglesAsAPrefixOfTheWhole)
{
    const VolumeCase& c = GetParam();
    Core::Ref<SG::Mesh> mesh = casterOf(c.grid);
    std::vector<bool> away;
    const Volume whole = expectedVolume(*mesh, c.light, c.at, away);
    for (size_t most = 0; 3 * most <= whole.size(); ++most) {
        for (SG::MeshFace& face : mesh->getFaces())
            face.backFacing = 2; // neither
        if (c.light == Light::Point)
            SG::buildPointLightShadowVolume(*mesh, c.at, most);
        else
            SG::buildDirectionalLightShadowVolume(*mesh, c.at, most);
        const Volume& volume = mesh->getShadowVolume();
        const size_t triangles = volume.size() / 3;
        if (3 * most == whole.size()) {
            EXPECT_EQ(volume.size(), whole.size()) << most << ": the volume just fits";
        } else {
            EXPECT_GT(triangles, most) << most;
            EXPECT_LE(triangles, most + 2) << most;
        }
        ASSERT_LE(volume.size(), whole.size()) << most;
        for (size_t i = 0; i < volume.size(); ++i)
            ASSERT_TRUE(volume[i].x == whole[i].x && volume[i].y == whole[i].y && volume[i].z == whole[i].z &&
                        volume[i].w == whole[i].w)
                << most << ": vertex " << i;
        for (size_t f = 0; f < away.size(); ++f)
            EXPECT_EQ(mesh->getFace(uint32_t(f)).backFacing, uint8_t(away[f])) << most << ": face " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Lights, ShadowVolumeOrder, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<VolumeCase>& c) { return std::string(c.param.name); });

} // namespace

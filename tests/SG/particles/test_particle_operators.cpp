// The particle operators on hand-worked particles (dt 0.5, node at the origin unless
// moved), hostile fields, and their streams.
#include "Core/stream/Stream.h"
#include "SG/particles/operators/Force.h"
#include "SG/particles/operators/ForceToVelocity.h"
#include "SG/particles/ParticleMesh.h"
#include "SG/particles/operators/RadialForce.h"
#include "SG/particles/operators/ReflectionMesh.h"
#include "SG/particles/operators/ReflectionPlane.h"
#include "SG/particles/operators/ReflectionSphere.h"
#include "SG/particles/operators/VortexForce.h"
#include "SG/support/MeshFixtures.h"
#include "SG/support/StreamFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

namespace {

// A half-second step makes a missing or doubled factor of dt show up in the expected values.
constexpr float kDt = 0.5f;
constexpr float kPi = 3.14159265f;

// Leaves life, mass and force at the particle's defaults; the plane test below relies on life
// starting at 1.
SG::Particle at(float x, float y, float z, Math::Vector3 velocity = {})
{
    SG::Particle p;
    p.position = {x, y, z};
    p.velocity = velocity;
    return p;
}

void expectNear(const Math::Vector3& v, float x, float y, float z, float eps = 1e-5f)
{
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

// The distance is held against the radius squared: with radius 2 the reach is 4, so 3.9 is pushed
// and 4.1 is not.
TEST(ParticleOperators, RadialForcePushesWithinTheSquaredRadius)
{
    SG::RadialForce op;
    op.radius = 2;
    op.strength = 3;
    std::vector<SG::Particle> v{at(1, 0, 0), at(0, 3.9f, 0), at(4.1f, 0, 0), at(0, 0, 0), at(1, 0, 0)};
    v[4].life = 0;
    op.apply(v, kDt);
    // The push is strength × dt = 3 × 0.5 = 1.5, and it is the same at distances 1 and 3.9, so
    // there is no falloff.
    expectNear(v[0].force, 1.5f, 0, 0);
    expectNear(v[1].force, 0, 1.5f, 0);
    expectNear(v[2].force, 0, 0, 0);
    // A particle at the centre has no direction to be pushed in and gets no force, not a NaN. The
    // last particle, with life 0, is skipped although it is in reach.
    expectNear(v[3].force, 0, 0, 0);
    expectNear(v[4].force, 0, 0, 0);
}

TEST(ParticleOperators, ForceToVelocityUsesInverseMass)
{
    SG::ForceToVelocity op;
    std::vector<SG::Particle> v{at(0, 0, 0)};
    v[0].mass = 0.5f;
    v[0].inverseMass = 2;
    v[0].force = {1.5f, 0, 0};
    op.apply(v, kDt);
    // 1.5 × 2 × 0.5 = 1.5. Mass and inverse mass are set apart so that using the mass instead
    // would give 0.375.
    expectNear(v[0].velocity, 1.5f, 0, 0);
    expectNear(v[0].force, 1.5f, 0, 0); // kept
}

TEST(ParticleOperators, ReflectionPlaneStepsBackAndCostsLife)
{
    SG::ReflectionPlane op;
    op.response = 0.5f;
    op.updateTransform();
    std::vector<SG::Particle> v{at(0, -1, 0, {0, -2, 0}), at(3, 0, 1, {0, -2, 0})};
    op.apply(v, kDt);
    // The particle one unit behind the plane gains 0.5 along the normal, from -2 to -1.5, and
    // moves by that gain times dt, from -1 to -0.75. Its life drops from 1 to 0.
    expectNear(v[0].velocity, 0, -1.5f, 0);
    expectNear(v[0].position, 0, -0.75f, 0);
    EXPECT_FLOAT_EQ(v[0].life, 0);
    expectNear(v[1].velocity, 0, -2, 0); // on the plane: untouched
    EXPECT_EQ(v[1].life, 1);

    // A response of 0 takes an infinite amount of life, even from a particle at rest, so the
    // particle ends at minus infinity.
    op.response = 0;
    std::vector<SG::Particle> w{at(0, -1, 0)};
    op.apply(w, kDt);
    EXPECT_EQ(w[0].life, -std::numeric_limits<float>::infinity());
}

TEST(ParticleOperators, ReflectionSpherePushesOut)
{
    SG::ReflectionSphere op;
    op.radius = 2;
    op.response = 0.5f;
    std::vector<SG::Particle> v{at(1, 0, 0, {-1, 0, 0}), at(3, 0, 0, {-1, 0, 0})};
    op.apply(v, kDt);
    // The inner particle is slowed and moved outwards, but 1.75 is still inside the radius of 2:
    // one step need not bring it to the surface. The outer one keeps its place although it has a
    // velocity, so this operator does not move particles along.
    expectNear(v[0].velocity, -0.75f, 0, 0);
    expectNear(v[0].position, 1.75f, 0, 0);
    expectNear(v[1].position, 3, 0, 0);
}

// A quad over (-1, 0, -1)..(1, 0, 1) facing +y.
Core::Ref<SG::Mesh> floorQuad()
{
    Core::Ref<SG::Mesh> mesh(new SG::Mesh(4, 2));
    mesh->addVertex(SGTest::vertexAt(-1, 0, -1));
    mesh->addVertex(SGTest::vertexAt(-1, 0, 1));
    mesh->addVertex(SGTest::vertexAt(1, 0, 1));
    mesh->addVertex(SGTest::vertexAt(1, 0, -1));
    // The corner order decides which side is the front: the edges (0, 0, 2) and (2, 0, 2) have a
    // cross product along +y. Reversing it would make the falling particle arrive from behind.
    mesh->addFace(SGTest::faceOf(0, 1, 2));
    mesh->addFace(SGTest::faceOf(0, 2, 3));
    mesh->computeFacePlanes();
    return mesh;
}

TEST(ParticleOperators, ReflectionMeshStopsOnTheFace)
{
    struct Case {
        float response;
        float velocityY;
    };
    // The response scales how much of the normal velocity is taken away: -4 + response × 4 gives
    // -4, 0 and 4, which is passing on, stopping and a full bounce.
    for (const Case c : {Case{0, -4}, Case{1, 0}, Case{2, 4}}) {
        SG::ReflectionMesh op;
        op.setMesh(floorQuad());
        op.response = c.response;
        op.setPosition({0, 5, 0});
        // Has to follow setPosition, so that the floor is tested at y = 5 and not at the origin.
        op.updateTransform();
        // In one step the first particle would go from 6 to 4 and cross the floor at 5; the second
        // would go from 4.5 to 6.5 and cross it from below. Their x and z lie off the quad's
        // diagonal, so just one triangle is hit.
        std::vector<SG::Particle> v{at(0.2f, 6, 0.3f, {0, -4, 0}), at(0.2f, 4.5f, 0.3f, {0, 4, 0})};
        v[0].life = -1; // dead ones collide too
        op.apply(v, kDt);
        expectNear(v[0].position, 0.2f, 5, 0.3f);
        expectNear(v[0].velocity, 0, c.velocityY, 0);
        expectNear(v[1].position, 0.2f, 4.5f, 0.3f); // from behind: no hit
    }
    // Without a mesh, apply leaves the particles as they are.
    SG::ReflectionMesh idle; // no mesh
    std::vector<SG::Particle> v{at(0, 1, 0, {0, -4, 0})};
    idle.apply(v, kDt);
    expectNear(v[0].position, 0, 1, 0);
}

TEST(ParticleOperators, ForceMovesAlongZ)
{
    SG::Force op;
    op.strength = 2;
    op.updateTransform();
    std::vector<SG::Particle> v{at(0, 0, 0)};
    op.apply(v, kDt);
    // The position moves directly by 2 × 0.5 = 1 and the velocity stays zero, so the effect does
    // not carry on into later steps.
    expectNear(v[0].position, 0, 0, 1);
    expectNear(v[0].velocity, 0, 0, 0);
}

TEST(ParticleOperators, VortexTurnsAboutY)
{
    SG::VortexForce op;
    op.radius = 2;
    op.angularSpeed = kPi;
    op.exponent = 1;
    op.updateTransform();
    std::vector<SG::Particle> v{at(2, 0, 0), at(1, 0, 0)};
    op.apply(v, kDt);
    // At the full radius the turn is π × 0.5, a quarter circle from +x to -z. At half the radius
    // the exponent of 1 halves the angle to 45 degrees. The distance from the axis is kept in both
    // cases.
    expectNear(v[0].position, 0, 0, -2);
    expectNear(v[1].position, 0.70711f, 0, -0.70711f);
    // A zero radius leaves the particle in place, where a distance divided by the radius would
    // have no finite value.
    op.radius = 0;
    std::vector<SG::Particle> w{at(1, 0, 0)};
    op.apply(w, kDt);
    expectNear(w[0].position, 1, 0, 0);
}

// The operators run in turn over the same particles, so later ones also meet what earlier ones
// left. No values are checked; the test passes if every call returns.
TEST(ParticleOperators, HostileFieldsDoNotCrash)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<SG::Particle> v{at(0, 0, 0), at(1, 1, 1), at(nan, 0, 0)};
    SG::RadialForce radial;
    radial.radius = -3;
    radial.strength = nan;
    SG::ReflectionSphere sphere;
    sphere.radius = nan;
    SG::VortexForce vortex;
    vortex.exponent = -1;
    vortex.angularSpeed = 1;
    SG::VortexForce nanVortex;
    nanVortex.radius = nan;
    for (SG::ParticleOperator* op : std::vector<SG::ParticleOperator*>{&radial, &sphere, &vortex, &nanVortex})
        op->apply(v, kDt);
    SUCCEED();
}

// (MeshFixtures' namespace hides the shared registry fixture's name here.)
class OperatorStream : public ::testing::Test {
protected:
    // Reading a frame finds classes by name in the registry, so each test gets a new one and drops
    // it afterwards.
    void SetUp() override { SGFixtures::freshRegistry(); }
    void TearDown() override { Core::ClassRegistry::destroyInstance(); }
};

using SGFixtures::frameOf;
using SGFixtures::readFrame;

TEST_F(OperatorStream, EveryOperatorAndTheParticleMeshRoundTrip)
{
    Core::Ref<SG::RadialForce> radial(new SG::RadialForce);
    radial->radius = 3, radial->strength = -2;
    Core::Ref<SG::ReflectionPlane> plane(new SG::ReflectionPlane);
    plane->response = 0.25f;
    Core::Ref<SG::ReflectionSphere> sphere(new SG::ReflectionSphere);
    sphere->radius = 4, sphere->response = 0.5f;
    Core::Ref<SG::ReflectionMesh> mesh(new SG::ReflectionMesh);
    mesh->response = 1.5f;
    Core::Ref<SG::Force> force(new SG::Force);
    force->strength = 7;
    Core::Ref<SG::ForceToVelocity> toVelocity(new SG::ForceToVelocity);
    Core::Ref<SG::VortexForce> vortex(new SG::VortexForce);
    vortex->radius = 2, vortex->angularSpeed = 1, vortex->exponent = 0.5f;
    Core::Ref<SG::ParticleMesh> cloud(new SG::ParticleMesh);
    cloud->setScale(0.1f);
    // Comparing the bytes of a second write covers every streamed field at once. A field lost on
    // reading would return to its default, so most nodes are given values of their own above.
    for (const Core::Ref<SG::Node>& node :
         std::vector<Core::Ref<SG::Node>>{radial, plane, sphere, mesh, force, toVelocity, vortex, cloud}) {
        node->setName("op");
        const std::string bytes = frameOf(node);
        const auto back = readFrame<SG::Node>(bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(frameOf(back), bytes);
    }
    // ForceToVelocity streams the node part only.
    std::ostringstream nodePart;
    // The qualified call bypasses the override and writes just the base part. The frame may exceed
    // it by the 15 letters of the class name and one byte, so any field added to the stream would
    // break the sum.
    toVelocity->SG::Node::write(nodePart);
    EXPECT_EQ(frameOf(toVelocity).size(), std::string("ForceToVelocity").size() + 1 + nodePart.str().size());
    // A mesh name the library lacks reads as null.
    const auto named = readFrame<SG::ReflectionMesh>(frameOf(mesh));
    EXPECT_FALSE(named->getMesh());
}

TEST(ParticleMeshNode, ReadsOnlyTheVerticesTheMeshStillHas)
{
    Core::Ref<SG::Mesh> mesh = SGTest::makeGrid(1, 1); // 4 vertices
    SG::ParticleMesh cloud;
    cloud.setMesh(mesh);
    EXPECT_EQ(cloud.getPoints().size(), 4u);
    // Shrinks the mesh without telling the cloud, which still has four points. The refresh must
    // count again and sort only 0 and 1, since an old index of 2 or 3 would point past the
    // vertices.
    mesh->getVertices().resize(2);
    cloud.refresh(Math::Plane(0, 0, 1, 0));
    EXPECT_EQ(cloud.getPointCount(), 2u);
    for (uint32_t i = 0; i < cloud.getPointCount(); ++i)
        EXPECT_LT(cloud.getSortedIndices()[i], 2);
}

} // namespace

/*
 * Tests each particle's coming step against the mesh in the mesh's own space, then carries the hit
 * point and face normal back to world space to correct position and velocity. All particles of one
 * apply draw on a common allowance of face tests.
 */
#include "SG/particles/operators/ReflectionMesh.h"

#include "Core/stream/Stream.h"
#include "SG/mesh/MeshLibrary.h"

#include <algorithm>

namespace SG {

void ReflectionMesh::apply(std::vector<Particle>& particles, float dt)
{
    if (!mesh_)
        return;
    if (!mesh_->hasFlags(Mesh::kEdgePlanes))
        mesh_->computeEdgePlanes();
    const Math::Matrix4& world = getWorldMatrix();
    const Math::Matrix4 inverse = world.inverse();
    // A shared pool, not a limit for each particle: 100 particles get 1600 tests, and one of them
    // may use more than 16.
    size_t faceTests = kFaceTestsPerParticle * particles.size();
    for (Particle& p : particles) {
        if (faceTests == 0)
            break;
        Math::Vector3 hit;
        uint32_t face = 0;
        if (!mesh_->intersectSegment(inverse * p.position, inverse * (p.position + p.velocity * dt), hit, &face,
                                     &faceTests))
            continue;
        const Math::Plane& plane = mesh_->getFace(face).plane;
        Math::Vector3 n;
        // Only the 3x3 part of the matrix is applied, since a normal is a direction and must not
        // be translated.
        for (int row = 0; row < 3; ++row)
            n[row] = world.get(row, 0) * plane.a + world.get(row, 1) * plane.b + world.get(row, 2) * plane.c;
        // For a unit normal and a speed of -3 along it, response 1 leaves 0 and response 2 gives
        // +3.
        p.velocity -= n * (p.velocity.dot(n) * response);
        p.position = world * hit;
    }
}

double ReflectionMesh::updatesPerParticle() const
{
    const size_t faces = mesh_ ? mesh_->getFaceCount() : 0;
    // No mesh counts as 1, a mesh of 5 faces as 5, and one of 500 as 16.
    return double(std::max<size_t>(1, std::min(faces, kFaceTestsPerParticle)));
}

void ReflectionMesh::read(std::istream& in)
{
    Node::read(in);
    mesh_ = MeshLibrary::instance().find(Core::readString(in));
    response = Core::readFloat(in);
}

void ReflectionMesh::write(std::ostream& out)
{
    Node::write(out);
    Core::writeString(out, mesh_ ? mesh_->getName() : std::string());
    Core::writeFloat(out, response);
}

} // namespace SG

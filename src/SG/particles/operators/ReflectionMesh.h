// SG::ReflectionMesh: stops particles (dead ones too) at the faces of a mesh placed by
// the node: a particle whose step of this frame crosses a face from its front lands on
// it and loses response × its velocity along the face normal (1 stops, 2 mirrors).
// Without a mesh it does nothing. Stream: mesh name, response.
//
// The mesh's face tree makes a step try a few faces; a mesh it cannot sort (faces piled
// where the particles move) would make each step try every face. So one apply tries at
// most kFaceTestsPerParticle faces per particle in all, and the particles left when they
// are used up pass this frame untouched.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/mesh/Mesh.h"
#include "SG/particles/ParticleOperator.h"

namespace SG {

class ReflectionMesh : public ParticleOperator {
public:
    static constexpr size_t kFaceTestsPerParticle = 16;

    void apply(std::vector<Particle>& particles, float dt) override;
    // Its face tests: every face of a small mesh, at most kFaceTestsPerParticle.
    double updatesPerParticle() const override;

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    void setMesh(const Core::Ref<Mesh>& mesh) { mesh_ = mesh; }
    Core::Ref<Mesh> getMesh() const { return mesh_; }

    float response = 0;

private:
    Core::Ref<Mesh> mesh_;
};

using ReflectionMeshCreator = Core::CreatorOf<ReflectionMesh>;

} // namespace SG

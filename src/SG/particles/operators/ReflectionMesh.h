// SG::ReflectionMesh: stops particles (dead ones too) at the faces of a mesh placed by
// the node: a particle whose step of this frame crosses a face from its front lands on
// it and loses response × its velocity along the face normal (1 stops, 2 mirrors).
// Without a mesh it does nothing. Stream: mesh name, response.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/mesh/Mesh.h"
#include "SG/particles/ParticleOperator.h"

namespace SG {

class ReflectionMesh : public ParticleOperator {
public:
    void apply(std::vector<Particle>& particles, float dt) override;
    double updatesPerParticle() const override; // a test against each face of the mesh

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

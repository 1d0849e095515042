// SG::Particles: the scene node that owns one particle population. It names, in the
// scene, the emitter and operator nodes that act on it and finds them below the root
// when the scene is resolved. Every frame (update) its operators run over all particles,
// each particle's emitter advances it, and each emitter turns its whole units of credit
// into new particles; the bounding sphere is fitted around them. Positions are world
// coordinates, so the node should sit where its world matrix is the identity.
//
// Operators run in the reverse of their stream order, then the force-to-velocity ones in
// stream order. A spawn turns the emitter's whole units of credit into particles, as many
// as there is room for in the budget all systems share (ParticleBudget), and leaves the
// emitter only the fraction: what found no room is lost. The count is fixed before the
// loop, so every spawn loop ends whatever the credit holds (a float of 2^24 or more does
// not drop by 1) and whatever the emitter reports; one that cannot place a particle ends
// the loop at once. Room is taken as the population grows (at least 1024 at first, then
// doubling, or all a spawn needs at once), so a system that spawns nothing holds none.
//
// One update spawns at most kMaxSpawnPerFrame particles, over all its emitters: the credit
// past them is lost as credit with no room is. A spawn costs far more than an operator
// pass, and an emitter may ask for the whole budget in one frame.
//
// Resolving keeps at most kMaxListEntries emitters and as many operators, the first ones
// found; the names after them are ignored. Every operator runs over every particle each
// frame, so the operator list bounds a frame's work at the budget's particles times
// kMaxListEntries operator passes, one name repeated included.
//
// The systems of a scene share the particle budget, so their work is counted for all of
// them together (ParticleSceneCost), from what each can really hold (ParticleReach), not
// by each: frameCost is nothing of its own.
//
// Stream part after the node part: shader name, mesh name, u32 emitter count and names,
// u32 operator count and names. The names written are those of the resolved lists.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/Ref.h"
#include "Rend/programs/Shader.h"
#include "SG/core/Node.h"
#include "SG/mesh/Mesh.h"
#include "SG/particles/Particle.h"
#include "SG/particles/ParticleEmitter.h"
#include "SG/particles/ParticleOperator.h"

#include <string>
#include <vector>

namespace SG {

class Particles : public Node {
public:
    static constexpr size_t kReserved = 1024; // the first room taken
    // A system drawn with a mesh draws it for at most this many particles (its first ones)
    // a draw: each copy is a draw call per batch, and the particle budget alone would
    // allow 2^20 of them. All mesh copies of a frame together stop at kMeshCopyShare of
    // the triangle budget and kMeshCopyDrawShare of the draws, each copy counting its
    // frame's draws too (meshCopyCost; Rend::Renderer::drawParticles tallies them).
    static constexpr size_t kMaxMeshParticles = 4096;
    static constexpr double kMeshCopyShare = 0.125;
    static constexpr double kMeshCopyDrawShare = 0.0625;
    // The quads of all systems drawn in one frame (the renderer's tally, with the fill).
    static constexpr size_t kMaxQuadsPerFrame = size_t(1) << 16;
    static constexpr size_t kMaxSpawnPerFrame = size_t(1) << 14; // by one update, all emitters
    static constexpr size_t kMaxListEntries = 8; // emitters, and operators, that resolve keeps

    Particles();
    ~Particles() override;
    Particles(const Particles&) = delete; // the room taken is this object's
    Particles& operator=(const Particles&) = delete;

    void resolve(const Core::Ref<Core::Node>& root) override;
    void update(float timeSec) override; // steps by the renderer's frame time
    void draw(Rend::Renderer* renderer) override;
    // Nothing: a scene counts its systems together (ParticleSceneCost), as they share the
    // particle budget; a clone's draw of a system is counted there too.
    Core::FrameCost frameCost() const override { return {}; }
    Core::FrameCost repeatDrawCost() const override { return {}; }
    // The operators' work on one particle in one update (their updatesPerParticle summed).
    double operatorUpdatesPerParticle() const;
    // The mesh's copy (meshCopyCost) for as many of `particles` as one draw draws it for
    // (at most kMaxMeshParticles); nothing without a mesh.
    Core::FrameCost meshDrawCost(double particles) const;

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    void addEmitter(const Core::Ref<ParticleEmitter>& emitter);    // null ignored; duplicates kept
    void addOperator(const Core::Ref<ParticleOperator>& op);       // null ignored
    const std::vector<Core::Ref<ParticleEmitter>>& getEmitters() const { return emitters_; }
    const std::vector<Core::Ref<ParticleOperator>>& getOperators() const { return operators_; }

    // Depth of every particle from the near plane, then far to near (NaN depths last).
    void sortByDepth(const Math::Plane& nearPlane);

    void setShader(const Core::Ref<Rend::Shader>& shader) { shader_ = shader; }
    Core::Ref<Rend::Shader> getShader() const { return shader_; }
    void setMesh(const Core::Ref<Mesh>& mesh) { mesh_ = mesh; }
    Core::Ref<Mesh> getMesh() const { return mesh_; }
    std::vector<Particle>& getParticles() { return particles_; }
    const std::vector<Particle>& getParticles() const { return particles_; }

private:
    // Spawns at most `allowed` particles, less those it spawned.
    void spawn(ParticleEmitter& emitter, Math::Vector3& boxMin, Math::Vector3& boxMax, size_t& allowed);
    // More room from the shared budget, at least for the `wanted` particles still to come
    // when the budget holds them (spawn asks for no more than it does).
    void takeRoom(size_t wanted);

    std::vector<std::string> emitterNames_;
    std::vector<Core::Ref<ParticleEmitter>> emitters_;
    std::vector<std::string> operatorNames_;
    std::vector<Core::Ref<ParticleOperator>> operators_;
    std::vector<Particle> particles_;
    Core::Ref<Rend::Shader> shader_;
    Core::Ref<Mesh> mesh_;
    size_t room_ = 0; // particle records taken from the budget
};

using ParticlesCreator = Core::CreatorOf<Particles>;

} // namespace SG

// SG::ParticleEmitter: an invisible scene node that gives birth to particles and moves
// them. Its update (the scene's update pass) adds spawnRate × frame time to its credit;
// the particle systems that name it turn each whole unit of credit into a particle
// (initParticle) and let it advance the particles it owns. When one of them dies the
// emitter re-spawns it in place while it has credit and its recycle bit is set.
//
// Credit stays finite: a non-finite gain is not added, and a non-finite credit spawns
// nothing and becomes 0. Mass 0 gives inverseMass 0, not infinity.
//
// Stream part: the node part, then the 124-byte settings record.
#pragma once

#include "SG/core/Node.h"
#include "SG/particles/Particle.h"
#include "SG/particles/ParticleEmitterProps.h"

namespace SG {

class ParticleEmitter : public Node {
public:
    void update(float timeSec) override;

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    // Credit of at least one particle; a non-finite credit is reset to 0 here.
    bool canEmit();
    // Places and launches a new (or recycled) particle, spending one unit of credit.
    // False when no particle could be placed: the credit is spent all the same.
    virtual bool initParticle(Particle& particle);
    virtual void advance(Particle& particle, float dt) = 0;
    // The most seconds of steps one of its particles keeps its record before the record
    // can be used again (ParticleReach, at load): while the time left or, with a positive
    // decay, the life lasts; +infinity when nothing frees it (no recycle bit, NaN settings).
    virtual double longestHold() const;

    ParticleEmitterProps& getProps() { return props_; }
    const ParticleEmitterProps& getProps() const { return props_; }

protected:
    // The last step of an advance: negative life or size kills; a dead particle is
    // re-spawned while the recycle bit is set and credit lasts.
    void recycleCheck(Particle& particle);
    // Colour alpha = life × the settings' alpha.
    void alphaFromLife(Particle& particle) const { particle.colour.w = particle.life * props_.colour.w; }
    // The seconds the life lasts at its decay (+infinity without a positive decay or for
    // NaN); 0 for a life that starts below 0.
    double lifeHold() const;

    // The bubble and fire spawn: at the emitter, launched along the wind and spread by the
    // turbulence in a random direction scaled by the wind.
    bool initWindParticle(Particle& particle);

    static Math::Vector3 randomVector();     // three fresh draws of Math::random
    static Math::Vector3 randomUnitVector(); // the same, normalised (zero stays zero)

    ParticleEmitterProps props_;
};

} // namespace SG

/*
 * Launches particles along straight radial lines: one random direction gives both the starting
 * point and the velocity, and advance keeps that velocity.
 */
#include "SG/particles/emitters/SphereEmitter.h"

#include "Math/Random.h"

namespace SG {

bool SphereEmitter::initParticle(Particle& particle)
{
    const Math::Vector3 n = randomUnitVector();
    ParticleEmitter::initParticle(particle);
    particle.position = getWorldPosition() + n * props_.size.base;
    particle.previousPosition = particle.position;
    // With base 2, range 4 and a random value of 0.5 the speed is 2 + 4 * 1.25 = 7.
    particle.velocity = n * (props_.speed.base + props_.speed.range * (1 + 0.5f * Math::random()));
    return true;
}

void SphereEmitter::advance(Particle& particle, float dt)
{
    particle.size += props_.sizeChange * dt;
    particle.previousPosition = particle.position;
    particle.position += particle.velocity * dt;
    particle.timeLeft -= dt;
    particle.life -= props_.lifeDecay * dt;
    particle.colour.w = particle.life;
    particle.force = {};
    recycleCheck(particle);
}

} // namespace SG

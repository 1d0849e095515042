/*
 * Wind and turbulence are fixed in a puff's velocity at launch, so a later change of wind affects
 * new puffs only. Each advance moves the puff by that velocity plus a passing flicker.
 */
#include "SG/particles/emitters/SmokeEmitter.h"

#include "Math/Random.h"

namespace SG {

bool SmokeEmitter::initParticle(Particle& particle)
{
    Math::Vector3 jitter = randomUnitVector();
    jitter *= Math::random() * props_.turbulence;
    ParticleEmitter::initParticle(particle);
    particle.position = particle.previousPosition = getWorldPosition();
    particle.velocity = props_.wind + jitter;
    return true;
}

void SmokeEmitter::advance(Particle& particle, float dt)
{
    Math::Vector3 jitter = randomUnitVector();
    // Half the launch turbulence, and applied to the position alone, so it leaves the drift itself
    // unchanged.
    jitter *= Math::random() * 0.5f * props_.turbulence;
    jitter.y = 0;
    particle.size += props_.sizeChange * dt;
    particle.previousPosition = particle.position;
    particle.position += (jitter + particle.velocity) * dt;
    particle.timeLeft -= dt;
    particle.life -= props_.lifeDecay * dt;
    particle.force = {};
    alphaFromLife(particle);
    recycleCheck(particle);
}

} // namespace SG

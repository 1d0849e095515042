/*
 * Flames keep their launch velocity: each advance adds a fresh flicker to the position alone, so
 * the flicker does not build up from frame to frame.
 */
#include "SG/particles/emitters/FireEmitter.h"

#include "Math/Random.h"

namespace SG {

bool FireEmitter::initParticle(Particle& particle)
{
    return initWindParticle(particle);
}

void FireEmitter::advance(Particle& particle, float dt)
{
    Math::Vector3 jitter = randomUnitVector();
    jitter *= Math::random() * 0.5f * props_.turbulence;
    // Flattened so that the velocity alone sets the rise.
    jitter.y = 0;
    particle.previousPosition = particle.position;
    particle.position += (jitter + particle.velocity) * dt;
    particle.size -= props_.sizeChange * dt;
    particle.life -= props_.lifeDecay * dt;
    particle.timeLeft -= dt;
    particle.force = {};
    alphaFromLife(particle);
    recycleCheck(particle);
}

} // namespace SG

/*
 * Drops carry only a vertical velocity of their own. Wind and jitter are added to the move at each
 * advance, so a change of wind also reaches drops already falling.
 */
#include "SG/particles/emitters/RainEmitter.h"

#include "Math/Random.h"

namespace SG {

bool RainEmitter::initParticle(Particle& particle)
{
    ParticleEmitter::initParticle(particle);
    const float a = Math::random();
    const float b = Math::random();
    const float spread = props_.size.base;
    particle.position = Math::Vector3(b * spread, props_.upper, a * spread) + getWorldPosition();
    particle.previousPosition = particle.position;
    particle.velocity = {0, Math::random() * props_.speed.base, 0};
    return true;
}

void RainEmitter::advance(Particle& particle, float dt)
{
    Math::Vector3 jitter = randomUnitVector();
    jitter *= Math::random() * props_.turbulence;
    jitter.y = 0;
    particle.previousPosition = particle.position;
    particle.position += (particle.velocity + props_.wind + jitter) * dt;
    particle.force = {};
    particle.size += props_.sizeChange * dt;
    particle.timeLeft -= dt;
    particle.life -= props_.lifeDecay * dt;
    alphaFromLife(particle);
    // Tested after the move and before recycleCheck, so that the check sees the zero in the same
    // advance. With lower 0 and upper 50, a drop at height -0.1 or 51.2 is ended.
    if (particle.position.y < props_.lower || particle.position.y > props_.upper + 1)
        particle.timeLeft = 0;
    recycleCheck(particle);
}

} // namespace SG

/*
 * Lets wind and turbulence build up in a bubble's velocity, then moves the bubble by it. Life
 * falls at each advance, time left only far from the emitter.
 */
#include "SG/particles/emitters/BubbleEmitter.h"

namespace SG {

BubbleEmitter::BubbleEmitter()
{
    props_.upper = 100;
    props_.wind = {0, -1, 0};
}

bool BubbleEmitter::initParticle(Particle& particle)
{
    return initWindParticle(particle);
}

void BubbleEmitter::advance(Particle& particle, float dt)
{
    particle.velocity += (props_.wind + randomUnitVector() * props_.turbulence) * dt;
    particle.previousPosition = particle.position;
    particle.position += particle.velocity;
    particle.life -= props_.lifeDecay * dt;
    if (getWorldPosition().distance(particle.position) > props_.upper - props_.lower)
        particle.timeLeft -= 2 * dt;
    particle.force = {};
    alphaFromLife(particle);
    recycleCheck(particle);
}

// A bubble that stays near the emitter loses no time, so with recycling on, life alone can bound
// the hold.
double BubbleEmitter::longestHold() const
{
    return props_.recycles() ? lifeHold() : ParticleEmitter::longestHold();
}

} // namespace SG

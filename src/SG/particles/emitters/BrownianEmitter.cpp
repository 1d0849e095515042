/*
 * Walks particles in random axis steps. Spawning and advancing both take their direction from
 * chooseStep, so one particle's step rules out an axis for whichever particle steps next.
 */
#include "SG/particles/emitters/BrownianEmitter.h"

#include "Math/Random.h"

namespace SG {

BrownianEmitter::BrownianEmitter()
{
    props_.upper = 10;
    props_.lower = -10;
}

Math::Vector3 BrownianEmitter::chooseStep()
{
    int32_t axis;
    // Redraws until the axis differs from the last one; lastAxis_ starts at 0, so the first step
    // is not along x.
    do
        axis = Math::randomInt() % 3;
    while (axis == lastAxis_);
    lastAxis_ = axis;
    Math::Vector3 step;
    step[axis] = (Math::randomInt() % 2 == 1) ? 1.0f : -1.0f;
    return step;
}

bool BrownianEmitter::initParticle(Particle& particle)
{
    const Math::Vector3 step = chooseStep();
    ParticleEmitter::initParticle(particle);
    // With the constructor's bounds this is 10 - (-10) = 20 units from the emitter.
    particle.position = getWorldPosition() + step * (props_.upper - props_.lower);
    particle.previousPosition = particle.position;
    particle.velocity = step * (props_.speed.base + props_.speed.range * (1 + 0.5f * Math::random()));
    return true;
}

void BrownianEmitter::advance(Particle& particle, float dt)
{
    particle.size += props_.sizeChange * dt;
    particle.previousPosition = particle.position;
    particle.position += particle.velocity * dt;
    // Chosen after the move, so the launch speed counts for a single advance.
    particle.velocity = chooseStep();
    particle.timeLeft -= dt;
    particle.life -= props_.lifeDecay * dt;
    particle.colour.w = particle.life;
    particle.force = {};
    recycleCheck(particle);
}

} // namespace SG

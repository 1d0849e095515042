/*
 * Places particles on the emitter's own path instead of moving them by velocity. update records
 * the time at which new particles join the path; from then on each particle carries its own
 * pathTime, and advance looks up the position for it through pathAt.
 */
#include "SG/particles/emitters/SplineEmitter.h"

#include "Core/variables/VectorVariable.h"
#include "SG/core/Controller.h"

namespace SG {

void SplineEmitter::update(float timeSec)
{
    // Stored before the base update, so anything that runs in it already sees this frame's time.
    time_ = timeSec;
    ParticleEmitter::update(timeSec);
}

bool SplineEmitter::pathAt(float timeSec, Math::Vector3& value)
{
    const Core::Ref<Controller> transform = findController("Transform");
    if (!transform)
        return false;
    // Null when the variable is missing or is not a vector; both count as having no path.
    auto* position = dynamic_cast<Core::Vector3Variable*>(transform->findVariable("Position").get());
    if (!position)
        return false;
    position->evaluate(timeSec, &value_);
    value = value_.getValue();
    return true;
}

bool SplineEmitter::initParticle(Particle& particle)
{
    Math::Vector3 value;
    if (!pathAt(time_, value)) {
        props_.accumulator -= 1; // spent all the same: without a path nothing is placed
        return false;
    }
    ParticleEmitter::initParticle(particle);
    particle.position = particle.previousPosition = value;
    particle.pathTime = time_;
    return true;
}

void SplineEmitter::advance(Particle& particle, float dt)
{
    Math::Vector3 value;
    // Looked up before any field changes, so without a path the particle does not age either. With
    // speed base 2 and dt 0.1, the path time moves on by 0.2.
    if (!pathAt(particle.pathTime + props_.speed.base * dt, value))
        return;
    particle.timeLeft -= dt;
    particle.pathTime += props_.speed.base * dt;
    particle.position = value;
    particle.life -= props_.lifeDecay * dt;
    particle.colour.w = particle.life;
    particle.force = {};
    recycleCheck(particle);
}

} // namespace SG

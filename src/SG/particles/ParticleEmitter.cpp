/*
 * Turns frame time into spawn credit and spends it on new or recycled particles. update adds to
 * props_.accumulator, canEmit tests it and initParticle takes one off without testing, so canEmit
 * has to be asked first. recycleCheck keeps that order for a dead particle. longestHold works out
 * from the same settings how long a record can stay occupied.
 */
#include "SG/particles/ParticleEmitter.h"

#include "Math/Random.h"
#include "SG/particles/ParticleClock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace SG {

void ParticleEmitter::update(float)
{
    if (props_.isBurst())
        return;
    // Fractions carry over: at 0.02 s and a rate of 30 each step adds 0.6, so the second reaches
    // 1.2, pays for one particle and leaves 0.2.
    const float gain = particleFrameTime() * props_.spawnRate;
    if (std::isfinite(gain))
        props_.accumulator += gain;
}

void ParticleEmitter::read(std::istream& in)
{
    Node::read(in);
    props_.read(in);
}

void ParticleEmitter::write(std::ostream& out)
{
    Node::write(out);
    props_.write(out);
}

bool ParticleEmitter::canEmit()
{
    if (!std::isfinite(props_.accumulator))
        props_.accumulator = 0;
    return props_.accumulator >= 1;
}

bool ParticleEmitter::initParticle(Particle& particle)
{
    particle.emitter = this;
    particle.life = props_.life.draw();
    particle.mass = props_.mass.draw();
    particle.inverseMass = particle.mass == 0 ? 0 : 1 / particle.mass;
    particle.size = props_.size.draw();
    const float timeLeft = props_.timeLeft.draw();
    particle.pathTime = timeLeft;
    particle.timeLeft = timeLeft;
    const Math::Vector4& base = props_.colour;
    const Math::Vector4& variation = props_.colourVariation;
    particle.colour.w = base.w + variation.w * Math::random();
    particle.colour.z = base.z + variation.z * Math::random();
    particle.colour.y = base.y + variation.y * Math::random();
    particle.colour.x = base.x + variation.x * Math::random();
    props_.accumulator -= 1;
    return true;
}

bool ParticleEmitter::initWindParticle(Particle& particle)
{
    const Math::Vector3 r = randomVector();
    const Math::Vector3& wind = props_.wind;
    const Math::Vector3 dir = Math::Vector3(r.x * wind.x, r.y * wind.y, r.z * wind.z).normalize();
    // The qualified name bypasses virtual dispatch; an override of initParticle that calls this
    // method would otherwise recurse without end.
    ParticleEmitter::initParticle(particle);
    particle.position = particle.previousPosition = getWorldPosition();
    particle.velocity = wind + dir * props_.turbulence;
    return true;
}

namespace {

constexpr double kForever = std::numeric_limits<double>::infinity();

// Seconds of a count that falls by 1 a second from at most `most`: NaN never falls.
double secondsFrom(double most)
{
    return std::isnan(most) ? kForever : std::max(most, 0.0);
}

} // namespace

double ParticleEmitter::longestHold() const
{
    return props_.recycles() ? std::min(secondsFrom(props_.timeLeft.most()), lifeHold()) : kForever;
}

double ParticleEmitter::lifeHold() const
{
    const double decay = props_.lifeDecay;
    // A life of at most 1 at a decay of 0.5 lasts 2 s, so longestHold gives 2 even when timeLeft
    // may reach 5.
    const double hold = decay > 0 ? secondsFrom(props_.life.most()) / decay : kForever;
    return std::isnan(hold) ? kForever : hold; // an endless life at an endless decay
}

void ParticleEmitter::recycleCheck(Particle& particle)
{
    // Clearing timeLeft first lets the test below recycle the particle in the same call. Without
    // credit it stays dead and is tried again at the next check.
    if (particle.life < 0 || particle.size < 0)
        particle.timeLeft = 0;
    if (particle.timeLeft <= 0 && props_.recycles() && canEmit())
        initParticle(particle);
}

Math::Vector3 ParticleEmitter::randomVector()
{
    Math::Vector3 v;
    v.x = Math::random();
    v.y = Math::random();
    v.z = Math::random();
    return v;
}

Math::Vector3 ParticleEmitter::randomUnitVector()
{
    return randomVector().normalize();
}

} // namespace SG

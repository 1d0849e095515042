/*
 * Hands out particles whose records are held for good, which longestHold reports as infinity.
 */
#include "SG/particles/emitters/NewtonEmitter.h"

#include <limits>

namespace SG {

bool NewtonEmitter::initParticle(Particle& particle)
{
    particle.emitter = this;
    // The base initParticle is not called, so the credit is spent here.
    props_.accumulator -= 1;
    return true;
}

void NewtonEmitter::advance(Particle&, float) {}

double NewtonEmitter::longestHold() const
{
    return std::numeric_limits<double>::infinity();
}

} // namespace SG

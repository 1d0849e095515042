#include "SG/particles/emitters/NewtonEmitter.h"

namespace SG {

bool NewtonEmitter::initParticle(Particle& particle)
{
    particle.emitter = this;
    props_.accumulator -= 1;
    return true;
}

void NewtonEmitter::advance(Particle&, float) {}

} // namespace SG

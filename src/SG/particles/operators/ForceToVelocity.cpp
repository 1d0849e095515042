/*
 * Scales each live particle's gathered force by its inverse mass; an inverseMass of 0 leaves the
 * velocity unchanged.
 */
#include "SG/particles/operators/ForceToVelocity.h"

namespace SG {

void ForceToVelocity::apply(std::vector<Particle>& particles, float dt)
{
    for (Particle& particle : particles)
        if (particle.life > 0)
            particle.velocity += particle.force * (particle.inverseMass * dt);
}

} // namespace SG

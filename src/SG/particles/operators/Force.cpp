/*
 * Shifts positions directly rather than adding to the particles' force, so the push needs no
 * ForceToVelocity and leaves no speed behind once it ends.
 */
#include "SG/particles/operators/Force.h"

#include "Core/stream/Stream.h"

namespace SG {

void Force::apply(std::vector<Particle>& particles, float dt)
{
    const Math::Vector3 step = getWorldAxisZ() * (strength * dt);
    for (Particle& p : particles)
        if (p.life > 0)
            p.position += step;
}

void Force::read(std::istream& in)
{
    Node::read(in);
    strength = Core::readFloat(in);
}

void Force::write(std::ostream& out)
{
    Node::write(out);
    Core::writeFloat(out, strength);
}

} // namespace SG

/*
 * Adds a push to the force of particles in reach; it moves nothing itself and takes effect once
 * ForceToVelocity turns the force into velocity.
 */
#include "SG/particles/operators/RadialForce.h"

#include "Core/stream/Stream.h"

namespace SG {

void RadialForce::apply(std::vector<Particle>& particles, float dt)
{
    const Math::Vector3 centre = getWorldPosition();
    for (Particle& p : particles) {
        if (!(p.life > 0))
            continue;
        const Math::Vector3 d = p.position - centre;
        const float length = d.length();
        // A radius of 2 reaches out to a distance of 4. The test above 0 keeps a particle at the
        // very centre, which has no direction, from dividing by zero.
        if (length < radius * radius && length > 0)
            p.force += d * (strength / length * dt);
    }
}

void RadialForce::read(std::istream& in)
{
    Node::read(in);
    radius = Core::readFloat(in);
    strength = Core::readFloat(in);
}

void RadialForce::write(std::ostream& out)
{
    Node::write(out);
    Core::writeFloat(out, radius);
    Core::writeFloat(out, strength);
}

} // namespace SG

/*
 * Eases particles out from behind a plane over several frames: velocity, position and life each
 * change by an amount scaled with dt, while the particle remains behind.
 */
#include "SG/particles/operators/ReflectionPlane.h"

#include "Core/stream/Stream.h"

namespace SG {

void ReflectionPlane::apply(std::vector<Particle>& particles, float dt)
{
    const Math::Vector3 centre = getWorldPosition();
    const Math::Vector3 n = getWorldAxisY();
    for (Particle& p : particles) {
        if (!(p.life > 0))
            continue;
        const float s = (p.position - centre).dot(n);
        if (!(s < 0))
            continue;
        p.velocity -= n * (p.velocity.dot(n) * response * dt);
        // s is negative here, so subtracting moves the particle along the normal. With s -2,
        // response 1 and dt 0.1 it moves 0.2 towards the front.
        p.position -= n * (s * response * dt);
        p.life -= (1 / response) * dt; // response 0: -infinity, the particle dies
    }
}

void ReflectionPlane::read(std::istream& in)
{
    Node::read(in);
    response = Core::readFloat(in);
}

void ReflectionPlane::write(std::ostream& out)
{
    Node::write(out);
    Core::writeFloat(out, response);
}

} // namespace SG

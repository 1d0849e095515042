/*
 * Pushes particles outwards a little each frame while they are inside the sphere, damping their
 * radial velocity and taking life for as long as they stay there.
 */
#include "SG/particles/operators/ReflectionSphere.h"

#include "Core/stream/Stream.h"

namespace SG {

void ReflectionSphere::apply(std::vector<Particle>& particles, float dt)
{
    const Math::Vector3 centre = getWorldPosition();
    for (Particle& p : particles) {
        if (!(p.life > 0))
            continue;
        const Math::Vector3 d = p.position - centre;
        // A difference of squares, so particles outside are dismissed without a square root. With
        // radius 2 and distance 1 it is 3; response 0.5 and dt 0.1 then push by 0.15.
        const float depth = radius * radius - d.dot(d);
        if (!(depth > 0))
            continue;
        const Math::Vector3 n = d.normalized();
        p.velocity -= n * (p.velocity.dot(n) * response * dt);
        p.position += n * (depth * response * dt);
        p.life -= (1 / response) * dt; // response 0: -infinity, the particle dies
    }
}

void ReflectionSphere::read(std::istream& in)
{
    Node::read(in);
    radius = Core::readFloat(in);
    response = Core::readFloat(in);
}

void ReflectionSphere::write(std::ostream& out)
{
    Node::write(out);
    Core::writeFloat(out, radius);
    Core::writeFloat(out, response);
}

} // namespace SG

/*
 * Rotates positions about the node's Y axis: it builds two axes across Y, expresses each particle
 * in that frame, turns the two cross components and converts back. Velocity is not touched, and
 * the height along the axis and the distance from the node are kept.
 */
#include "SG/particles/operators/VortexForce.h"

#include "Core/stream/Stream.h"

#include <cmath>

namespace SG {

void VortexForce::apply(std::vector<Particle>& particles, float dt)
{
    // Keeps the division by radius below from becoming 0 / 0 for a particle at the centre.
    if (radius == 0)
        return;
    const Math::Vector3 centre = getWorldPosition();
    const Math::Vector3 y = getWorldAxisY();
    Math::Vector3 x, z;
    // World Z less its part along y gives the first cross axis. When y itself points along world Z
    // nothing is left to normalize, so that case sets the axes directly.
    if (y.z > -1 && y.z < 1) {
        x = (Math::Vector3(0, 0, 1) - y * y.z).normalize();
        z = y.cross(x);
    } else {
        x = {y.z, 0, -y.x};
        z = {0, 1, 0};
    }
    // Rows x, z, y: d.x along x, d.y along z, d.z along y.
    for (Particle& p : particles) {
        if (!(p.life > 0))
            continue;
        const Math::Vector3 w = p.position - centre;
        const Math::Vector3 d(x.dot(w), z.dot(w), y.dot(w));
        const float length = d.length();
        if (!(length <= radius))
            continue;
        // With radius 4, distance 2, exponent 1, angularSpeed 3 and dt 0.1 the angle is 0.5 * 3 *
        // 0.1 = 0.15 radians. Exponent 0 turns all particles in reach by the same angle.
        const float angle = std::pow(length / radius, exponent) * angularSpeed * dt;
        const float c = std::cos(angle), s = std::sin(angle);
        const float dx = c * d.x - s * d.y, dy = s * d.x + c * d.y;
        p.position = x * dx + z * dy + y * d.z + centre;
    }
}

void VortexForce::read(std::istream& in)
{
    Node::read(in);
    // The three floats are told apart by position alone, so this order must match write.
    radius = Core::readFloat(in);
    angularSpeed = Core::readFloat(in);
    exponent = Core::readFloat(in);
}

void VortexForce::write(std::ostream& out)
{
    Node::write(out);
    Core::writeFloat(out, radius);
    Core::writeFloat(out, angularSpeed);
    Core::writeFloat(out, exponent);
}

} // namespace SG

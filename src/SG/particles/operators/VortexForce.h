// SG::VortexForce: turns the particles with life > 0 that lie within radius of the node
// about its world Y axis, by pow(distance / radius, exponent) × angularSpeed × dt radians.
// Radius 0 does nothing. Stream: radius, angularSpeed, exponent.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/particles/ParticleOperator.h"

namespace SG {

class VortexForce : public ParticleOperator {
public:
    void apply(std::vector<Particle>& particles, float dt) override;

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    float radius = 1;
    float angularSpeed = 0;
    float exponent = 1;
};

using VortexForceCreator = Core::CreatorOf<VortexForce>;

} // namespace SG

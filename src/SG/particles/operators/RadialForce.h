// SG::RadialForce: pushes particles with life > 0 away from the node (toward it with a
// negative strength) by strength × dt, along their unit direction, while their distance
// is below radius² (the square of the field) and above 0. Stream: radius, strength.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/particles/ParticleOperator.h"

namespace SG {

class RadialForce : public ParticleOperator {
public:
    void apply(std::vector<Particle>& particles, float dt) override;

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    float radius = 1;
    float strength = 1;
};

using RadialForceCreator = Core::CreatorOf<RadialForce>;

} // namespace SG

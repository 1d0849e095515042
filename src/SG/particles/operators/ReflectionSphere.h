// SG::ReflectionSphere: pushes particles with life > 0 out of the sphere of the given
// radius around the node, in proportion to radius² minus their squared distance, and
// takes (1 / response) × dt of their life; response 0 kills them. Stream: radius, response.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/particles/ParticleOperator.h"

namespace SG {

class ReflectionSphere : public ParticleOperator {
public:
    void apply(std::vector<Particle>& particles, float dt) override;

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    float radius = 1;
    float response = 0;
};

using ReflectionSphereCreator = Core::CreatorOf<ReflectionSphere>;

} // namespace SG

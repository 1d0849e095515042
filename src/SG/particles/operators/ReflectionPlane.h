// SG::ReflectionPlane: pushes particles with life > 0 back out of the half-space behind
// the plane through the node with the node's world Y axis as normal, and takes
// (1 / response) × dt of their life; response 0 kills them. Stream: response.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/particles/ParticleOperator.h"

namespace SG {

class ReflectionPlane : public ParticleOperator {
public:
    void apply(std::vector<Particle>& particles, float dt) override;

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    float response = 0;
};

using ReflectionPlaneCreator = Core::CreatorOf<ReflectionPlane>;

} // namespace SG

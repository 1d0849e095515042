// SG::Force: moves particles with life > 0 along the node's world Z axis by strength × dt.
// Stream: strength.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/particles/ParticleOperator.h"

namespace SG {

class Force : public ParticleOperator {
public:
    void apply(std::vector<Particle>& particles, float dt) override;

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    float strength = 0;
};

using ForceCreator = Core::CreatorOf<Force>;

} // namespace SG

// SG::ForceToVelocity: turns the force the other operators gathered into velocity,
// velocity += force × inverseMass × dt, for particles with life > 0. A particle system
// runs it after all its other operators. Streams the node part only.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/particles/ParticleOperator.h"

namespace SG {

class ForceToVelocity : public ParticleOperator {
public:
    void apply(std::vector<Particle>& particles, float dt) override;
};

using ForceToVelocityCreator = Core::CreatorOf<ForceToVelocity>;

} // namespace SG

// SG::RainEmitter: drops born at height upper over a square of half side size base around
// the emitter, falling with a random vertical speed plus wind; a drop outside the world
// heights [lower, upper + 1] dies.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/particles/ParticleEmitter.h"

namespace SG {

class RainEmitter : public ParticleEmitter {
public:
    bool initParticle(Particle& particle) override;
    void advance(Particle& particle, float dt) override;
};

using RainEmitterCreator = Core::CreatorOf<RainEmitter>;

} // namespace SG

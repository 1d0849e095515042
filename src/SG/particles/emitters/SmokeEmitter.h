// SG::SmokeEmitter: puffs that start at the emitter with wind plus turbulence, drift with a
// horizontal flicker and grow by sizeChange.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/particles/ParticleEmitter.h"

namespace SG {

class SmokeEmitter : public ParticleEmitter {
public:
    bool initParticle(Particle& particle) override;
    void advance(Particle& particle, float dt) override;
};

using SmokeEmitterCreator = Core::CreatorOf<SmokeEmitter>;

} // namespace SG

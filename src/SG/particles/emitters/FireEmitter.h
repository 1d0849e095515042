// SG::FireEmitter: flames that start at the emitter, rise with their launch velocity plus a
// horizontal flicker, shrink by sizeChange and fade with life.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/particles/ParticleEmitter.h"

namespace SG {

class FireEmitter : public ParticleEmitter {
public:
    bool initParticle(Particle& particle) override;
    void advance(Particle& particle, float dt) override;
};

using FireEmitterCreator = Core::CreatorOf<FireEmitter>;

} // namespace SG

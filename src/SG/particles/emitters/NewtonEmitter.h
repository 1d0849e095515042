// SG::NewtonEmitter: particles moved by operators alone: they keep the record's defaults
// (timeLeft 0, so never drawn as sprites) and are never advanced or recycled.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/particles/ParticleEmitter.h"

namespace SG {

class NewtonEmitter : public ParticleEmitter {
public:
    bool initParticle(Particle& particle) override;
    void advance(Particle& particle, float dt) override;
    // Never recycled: every spawn adds a record.
    double longestHold() const override;
};

using NewtonEmitterCreator = Core::CreatorOf<NewtonEmitter>;

} // namespace SG

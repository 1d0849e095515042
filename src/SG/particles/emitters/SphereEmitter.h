// SG::SphereEmitter: particles launched outwards from the sphere of radius size base around
// the emitter, at speed base + range × (1 + r / 2).
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/particles/ParticleEmitter.h"

namespace SG {

class SphereEmitter : public ParticleEmitter {
public:
    bool initParticle(Particle& particle) override;
    void advance(Particle& particle, float dt) override;
};

using SphereEmitterCreator = Core::CreatorOf<SphereEmitter>;

} // namespace SG

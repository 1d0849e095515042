// SG::BrownianEmitter: a walk along the axes: each step moves at unit speed along one axis,
// never the axis of the emitter's previous step (shared by all its particles).
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/particles/ParticleEmitter.h"

namespace SG {

class BrownianEmitter : public ParticleEmitter {
public:
    BrownianEmitter();

    bool initParticle(Particle& particle) override;
    void advance(Particle& particle, float dt) override;

    int32_t getLastAxis() const { return lastAxis_; }

private:
    Math::Vector3 chooseStep();

    int32_t lastAxis_ = 0;
};

using BrownianEmitterCreator = Core::CreatorOf<BrownianEmitter>;

} // namespace SG

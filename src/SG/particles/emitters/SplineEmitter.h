// SG::SplineEmitter: particles that follow the emitter's own flight path, the "Position"
// variable of its "Transform" controller, at speed base along the path's time. Without
// that path a spawn spends its credit and places nothing, and advance leaves particles as
// they are.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/variables/VectorValue.h"
#include "SG/particles/ParticleEmitter.h"

namespace SG {

class SplineEmitter : public ParticleEmitter {
public:
    void update(float timeSec) override;

    bool initParticle(Particle& particle) override;
    void advance(Particle& particle, float dt) override;

    float getTime() const { return time_; }

private:
    // The path's value at a time; false without a path.
    bool pathAt(float timeSec, Math::Vector3& value);

    float time_ = 0;
    Core::Vector3Value value_;
};

using SplineEmitterCreator = Core::CreatorOf<SplineEmitter>;

} // namespace SG

// SG::BubbleEmitter: bubbles that start at the emitter and drift with the wind plus
// turbulence. The velocity is added once per frame, not scaled by the frame time; a bubble
// loses time only beyond upper − lower of its emitter.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/particles/ParticleEmitter.h"

namespace SG {

class BubbleEmitter : public ParticleEmitter {
public:
    BubbleEmitter();

    bool initParticle(Particle& particle) override;
    void advance(Particle& particle, float dt) override;
    // Only the life: the time left runs out only beyond upper − lower of the emitter.
    double longestHold() const override;
};

using BubbleEmitterCreator = Core::CreatorOf<BubbleEmitter>;

} // namespace SG

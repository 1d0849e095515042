// SG::ParticleEmitterController ("Emitter"): animates the spawn rate, particle colour and
// wind of the particle emitter it is attached to. Attached to any other node it does
// nothing. The emitter's own update runs before its controllers, so a frame's credit
// uses the rate written the frame before.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/variables/Value.h"
#include "Core/variables/VectorValue.h"
#include "SG/core/Controller.h"

namespace SG {

class ParticleEmitterController : public Controller {
public:
    ParticleEmitterController();

    void apply(float timeSec) override;

private:
    Core::FloatValue spawnRate_;
    Core::Vector4Value colour_;
    Core::Vector3Value wind_;
};

using ParticleEmitterControllerCreator = Core::CreatorOf<ParticleEmitterController>;

} // namespace SG

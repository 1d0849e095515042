// SG::ParticleOperator: an invisible scene node that acts on every particle of the
// particle systems that name it, once a frame, before the emitters advance them. Its
// position and axes come from its own (animatable) transform, read once per apply.
#pragma once

#include "SG/core/Node.h"
#include "SG/particles/Particle.h"

#include <vector>

namespace SG {

class ParticleOperator : public Node {
public:
    // Changes particles in place; never adds or removes any. dt in seconds.
    virtual void apply(std::vector<Particle>& particles, float dt) = 0;
    // The element updates one apply spends on each particle (its frame cost per particle).
    virtual double updatesPerParticle() const { return 1; }
};

} // namespace SG

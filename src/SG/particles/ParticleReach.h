// SG::ParticleReach: what one particle system can really hold and bring to life in one
// update, counted at load from its emitters' settings (ParticleSceneCost counts a scene's
// work from it).
//
// An emitter's credit grows by its rate times the step (at most kLongestStepSec), and
// every update that spawns from it keeps only the fraction, so one update brings to life
// (spawns, or recycles in place) at most rate × step + 1 particles, and its stored credit
// once (at most Particles::kMaxSpawnPerFrame of it: the rest is lost). A record is used
// again only once its particle is dead (ParticleEmitter::longestHold), and an emitter adds
// records only while none of its own wait, so it holds at most what it brings to life over
// a hold and a step: its stored credit + rate × (hold + step) + 1. A burst gains nothing
// from its rate. The rate is the largest of the stored one and what the "Spawn Rate" of
// its emitter controllers reaches (Core::Variable::reach). A rate not known to be finite
// holds the whole particle budget, and brings to life a spawn cap's worth an update (the
// records it recycles are counted with the advance). A system holds at most the particle
// budget; no update brings to life more than it holds.
#pragma once

namespace SG {

class ParticleEmitter;
class Particles;

class ParticleReach {
public:
    explicit ParticleReach(const Particles& system); // each emitter once, duplicates named again or not

    double held() const { return held_; }
    double born() const { return born_; } // in one update

    // The largest spawn rate the emitter takes, a second: 0 for a burst.
    static double rate(const ParticleEmitter& emitter);

private:
    double held_ = 0;
    double born_ = 0;
};

} // namespace SG

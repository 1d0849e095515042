#include "SG/particles/ParticleReach.h"

#include "SG/particles/ParticleBudget.h"
#include "SG/particles/ParticleClock.h"
#include "SG/particles/ParticleEmitterController.h"
#include "SG/particles/Particles.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace SG {

namespace {

constexpr double kSpawnCap = double(Particles::kMaxSpawnPerFrame);

// What the stored credit spawns once: the whole units that one update may spawn. A
// non-finite credit is reset to 0 before it spawns anything.
double storedCredit(const ParticleEmitterProps& props)
{
    const double credit = std::floor(double(props.accumulator));
    if (!std::isfinite(credit) || credit < 1)
        return 0;
    return std::min(credit, kSpawnCap);
}

} // namespace

double ParticleReach::rate(const ParticleEmitter& emitter)
{
    const ParticleEmitterProps& props = emitter.getProps();
    if (props.isBurst())
        return 0;
    // A non-finite stored rate adds no credit; a controller may write another.
    double most = std::isfinite(props.spawnRate) ? std::fabs(double(props.spawnRate)) : 0;
    for (const Core::Ref<Controller>& controller : emitter.getControllers()) {
        if (!dynamic_cast<const ParticleEmitterController*>(controller.get()))
            continue;
        const Core::Ref<Core::Variable> variable = controller->findVariable("Spawn Rate");
        if (!variable)
            continue;
        const double reached = variable->reach(std::numeric_limits<float>::lowest(), std::numeric_limits<float>::max());
        most = std::isnan(reached) ? std::numeric_limits<double>::infinity() : std::max(most, reached);
    }
    return most;
}

ParticleReach::ParticleReach(const Particles& system)
{
    const std::vector<Core::Ref<ParticleEmitter>>& emitters = system.getEmitters();
    for (size_t i = 0; i < emitters.size(); ++i) {
        const ParticleEmitter& emitter = *emitters[i];
        const auto same = [&emitter](const Core::Ref<ParticleEmitter>& e) { return e.get() == &emitter; };
        if (std::any_of(emitters.begin(), emitters.begin() + std::ptrdiff_t(i), same))
            continue;
        const double stored = storedCredit(emitter.getProps());
        held_ += stored;
        born_ += stored;
        const double perSecond = rate(emitter);
        if (perSecond > 0) { // 0 × an endless hold holds nothing
            held_ += perSecond * (emitter.longestHold() + kLongestStepSec) + 1;
            // A rate not known to be finite spawns at most the cap of one update; its
            // recycling is counted with the advance.
            born_ += std::isinf(perSecond) ? kSpawnCap : perSecond * kLongestStepSec + 1;
        }
    }
    held_ = std::floor(std::min(held_, double(ParticleBudget::kParticles))); // whole particles
    born_ = std::floor(std::min(born_, held_));
}

} // namespace SG

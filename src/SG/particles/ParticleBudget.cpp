#include "SG/particles/ParticleBudget.h"

#include <algorithm>

namespace SG {

namespace {

// Plain and constant-initialised: systems that die during static destruction still
// find it.
size_t held = 0;

} // namespace

size_t ParticleBudget::take(size_t wanted)
{
    const size_t granted = std::min(wanted, left());
    held += granted;
    return granted;
}

void ParticleBudget::giveBack(size_t count)
{
    held -= std::min(count, held);
}

size_t ParticleBudget::left()
{
    return kParticles - held;
}

} // namespace SG

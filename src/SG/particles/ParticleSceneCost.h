// SG::ParticleSceneCost: what a scene's particle systems ask of one frame together. They
// share the particle budget (ParticleBudget::kParticles records in all), so the budget
// bounds their work as a whole, not each system's: the operators run over at most the
// budget's particles, with the longest operator list of any system; the emitters advance
// each particle once and spawn at most Particles::kMaxSpawnPerFrame per system; and each
// draw of the systems (the scene's own, a clone's, a per-pixel light pass) sorts at most
// the budget's particles. The quads and mesh copies a frame draws stop at the renderer's
// per-frame tallies (Particles::kMaxQuadsPerFrame, kMeshCopyShare of the budgets,
// Rend::Renderer::kParticleFillViews), however often the systems are drawn.
//
// A system without an emitter never holds a particle: only its mesh copies count.
#pragma once

#include "Core/budget/FrameCost.h"

namespace SG {

class Node;

class ParticleSceneCost {
public:
    // Element updates a spawn counts: placing and launching a particle costs about as much
    // as this many operator passes over it (benchmarks/SG/bench_frame_budget).
    static constexpr double kSpawnUpdates = 64;

    explicit ParticleSceneCost(const Node& root); // walks the tree below root, root included

    // One update and `passes` draws of the tree (a per-pixel-lit scene draws it once per
    // light; 0 passes draw nothing).
    Core::FrameCost frameCost(double passes) const;

private:
    double emittingSystems_ = 0; // systems with an emitter
    double quadSystems_ = 0;     // of those, drawn as quads
    double clonedDraws_ = 0;     // clones whose target is a system with an emitter
    double mostOperatorUpdates_ = 0; // per particle, of any emitting system
    Core::FrameCost meshCopies_;     // each system's and clone's mesh copies for one draw, summed
};

} // namespace SG

// SG::ParticleSceneCost: what a scene's particle systems ask of one frame together. Each
// system counts the particles it can really hold (ParticleReach), and all of them
// together at most the particle budget they share (ParticleBudget::kParticles). Over those
// particles: each update runs the system's operators and advances each particle once, and
// brings to life what its emitters reach in one update; each draw of a system (the
// scene's own, a clone's, a per-pixel light pass) takes their depths, sorts them and
// measures each quad. Where the systems together could hold more than the budget, the
// budget's particles are counted in the systems whose particles cost the most. The quads
// and mesh copies a frame draws stop at the renderer's per-frame tallies
// (Particles::kMaxQuadsPerFrame, kMeshCopyShare of the budgets), however often the systems
// are drawn. The screen they cover is counted where they are drawn, not here: it depends
// on the eye, and the renderer stops a frame's quads at Rend::Renderer::kParticleFillViews.
//
// A system without an emitter never holds a particle, nor draws anything.
#pragma once

#include "Core/budget/FrameCost.h"

#include <vector>

namespace SG {

class Node;
class Particles;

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
    struct System {
        const Particles* node = nullptr;
        bool updated = false; // in the tree; a system only its clones name is updated elsewhere
        double draws = 0;     // a pass: its own in the tree, and its clones'
        double held = 0;
        double born = 0; // in one update
    };

    System& systemOf(const Particles& node);

    std::vector<System> systems_; // with an emitter
};

} // namespace SG

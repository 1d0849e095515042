#include "SG/particles/ParticleSceneCost.h"

#include "Core/budget/FrameBudget.h"
#include "Rend/Renderer.h"
#include "SG/geometry/Clone.h"
#include "SG/particles/ParticleBudget.h"
#include "SG/particles/ParticleReach.h"
#include "SG/particles/Particles.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace SG {

namespace {

template <class Visit>
void walk(const Node& node, Visit& visit)
{
    visit(node);
    for (size_t i = 0; i < node.getChildren().size(); ++i)
        if (const Node* child = node.getSceneChild(i))
            walk(*child, visit);
}

// Each draw's depth, sort and quad measure, per particle of a system holding `held`: the
// sort as log2 of them (22 for the whole budget, as bench_frame_budget calibrates it).
double drawUpdatesPerParticle(double held)
{
    return std::ceil(std::log2(std::max(held, 2.0))) + 2;
}

} // namespace

ParticleSceneCost::ParticleSceneCost(const Node& root)
{
    auto visit = [this](const Node& node) {
        const auto* clone = dynamic_cast<const Clone*>(&node);
        const auto* system = dynamic_cast<const Particles*>(clone ? clone->getTarget().get() : &node);
        if (!system || system->getEmitters().empty())
            return;
        System& counted = systemOf(*system);
        counted.draws += 1;
        counted.updated = counted.updated || !clone;
    };
    walk(root, visit);
}

ParticleSceneCost::System& ParticleSceneCost::systemOf(const Particles& node)
{
    for (System& system : systems_)
        if (system.node == &node)
            return system;
    const ParticleReach reach(node);
    System system;
    system.node = &node;
    system.held = reach.held();
    system.born = reach.born();
    systems_.push_back(system);
    return systems_.back();
}

Core::FrameCost ParticleSceneCost::frameCost(double passes) const
{
    if (!(passes > 0))
        passes = 0;
    // What a particle of each system costs in the frame, the dearest first: the budget's
    // particles are counted there.
    std::vector<std::pair<double, double>> perParticle; // (updates, held)
    double born = 0, quads = 0;
    Core::FrameCost cost, meshCopies;
    for (const System& system : systems_) {
        const double draws = passes * system.draws;
        double updates = draws * drawUpdatesPerParticle(system.held);
        if (system.updated) {
            updates += system.node->operatorUpdatesPerParticle() + 1; // + 1: the advance
            born += system.born;
        }
        perParticle.emplace_back(updates, system.held);
        if (system.node->getMesh()) {
            meshCopies += system.node->meshDrawCost(system.held) * draws;
        } else {
            cost.draws += draws; // its quads in one flush
            quads += draws * system.held;
        }
    }
    std::sort(perParticle.begin(), perParticle.end(), std::greater<>());
    double left = double(ParticleBudget::kParticles);
    for (const auto& [updates, held] : perParticle) {
        const double counted = std::min(held, left);
        cost.updates += updates * counted;
        left -= counted;
    }
    cost.updates += std::min(born, double(ParticleBudget::kParticles)) * kSpawnUpdates;
    quads = std::min(quads, double(Particles::kMaxQuadsPerFrame));
    cost.triangles += 2 * quads;
    cost.vertices += 4 * quads; // built on the CPU
    // Their fill is not counted here: how much of the screen a quad covers depends on the
    // eye, and where it is drawn the renderer stops a frame's quads at kParticleFillViews.
    // Every copy, a clone's included, adds to the same tally.
    cost.triangles += std::min(meshCopies.triangles, Particles::kMeshCopyShare * Core::FrameBudget::triangles());
    cost.draws += std::min(meshCopies.draws, Particles::kMeshCopyDrawShare * Core::FrameBudget::draws());
    return cost;
}

} // namespace SG

#include "SG/particles/ParticleSceneCost.h"

#include "Core/budget/FrameBudget.h"
#include "Rend/Renderer.h"
#include "SG/geometry/Clone.h"
#include "SG/particles/ParticleBudget.h"
#include "SG/particles/Particles.h"

#include <algorithm>
#include <cmath>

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

} // namespace

ParticleSceneCost::ParticleSceneCost(const Node& root)
{
    auto visit = [this](const Node& node) {
        if (const auto* clone = dynamic_cast<const Clone*>(&node)) {
            const auto* target = dynamic_cast<const Particles*>(clone->getTarget().get());
            if (target)
                meshCopies_ += target->meshDrawCost();
            if (target && !target->getEmitters().empty())
                clonedDraws_ += 1;
            return;
        }
        const auto* system = dynamic_cast<const Particles*>(&node);
        if (!system)
            return;
        meshCopies_ += system->meshDrawCost();
        if (system->getEmitters().empty())
            return;
        emittingSystems_ += 1;
        quadSystems_ += system->getMesh() ? 0 : 1;
        mostOperatorUpdates_ = std::max(mostOperatorUpdates_, system->operatorUpdatesPerParticle());
    };
    walk(root, visit);
}

Core::FrameCost ParticleSceneCost::frameCost(double passes) const
{
    const double pool = double(ParticleBudget::kParticles);
    Core::FrameCost cost;
    if (emittingSystems_ > 0) {
        const double spawned = std::min(pool, emittingSystems_ * double(Particles::kMaxSpawnPerFrame));
        cost.updates = pool * (mostOperatorUpdates_ + 1) + spawned * kSpawnUpdates; // + 1: the advance
    }
    if (!(passes > 0))
        return cost;
    if (emittingSystems_ > 0) {
        // Each draw takes every particle's depth, sorts, and measures each quad.
        const double draws = passes * (1 + clonedDraws_);
        cost.updates += draws * pool * (std::ceil(std::log2(pool)) + 2);
        cost.draws += draws * quadSystems_; // a system's quads in one flush
    }
    if (quadSystems_ > 0) {
        cost.triangles += 2 * double(Particles::kMaxQuadsPerFrame);
        cost.vertices += 4 * double(Particles::kMaxQuadsPerFrame); // built on the CPU
        cost.fill += Rend::Renderer::kParticleFillViews;
    }
    // Every draw of a system with a mesh, a clone's included, adds to the same tally.
    cost.triangles += std::min(passes * meshCopies_.triangles, Particles::kMeshCopyShare * Core::FrameBudget::triangles());
    cost.draws += std::min(passes * meshCopies_.draws, Particles::kMeshCopyDrawShare * Core::FrameBudget::draws());
    return cost;
}

} // namespace SG

// AnimationBudgetSeeds: the scene fuzzer's seeds of scenes one unit over the animation's
// part of the frame budget, each refused as it is read: deformers stacked on one model
// (in a container with the mesh they move), goals of a joint solve, lights of a
// per-pixel-lit scene, operators of a particle system and clones of a particle system
// (bare scene resources). The counts are taken at the budget in force, the target's tenth,
// so that a mutation dropping one unit is the costliest input of its kind the target runs.
#pragma once

#include "Core/FuzzSeeds.h"
#include "SceneSeedContainer.h"
#include "SG/support/AnimationBudgetScenes.h"
#include "SG/support/DeformFixtures.h"
#include "SG/support/StreamFixtures.h"

#include "Core/budget/FrameBudget.h"
#include "Core/container/PPCFormat.h"
#include "Core/container/Property.h"
#include "SG/mesh/MSHFormat.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/mesh/MeshResource.h"
#include "SG/particles/ParticleBudget.h"
#include "SG/particles/ParticleEmitter.h"
#include "SG/scene/SceneLibrary.h"
#include "SG/scene/SceneResource.h"

#include <sstream>
#include <string>

namespace AnimationBudgetSeeds {

// The scene resource of one scene, as a bare frame.
inline std::string resourceOf(const Core::Ref<SG::Scene>& scene)
{
    SG::SceneLibrary::instance().add(scene);
    const std::string bytes = SGFixtures::frameOf(Core::Ref<SG::SceneResource>(new SG::SceneResource));
    SG::SceneLibrary::destroyInstance();
    return bytes;
}

// A container holding a sheet of 32 x 32 cells and a model of it with one twist more than
// the budget takes.
inline std::string deformersContainer()
{
    Core::Ref<SG::MeshResource> sheet(new SG::MeshResource);
    sheet->setName("sheet.msh");
    std::ostringstream msh;
    SG::writeMSH(msh, *SGTest::makeFlatSheet(32));
    const std::string bytes = msh.str();
    sheet->setData(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
    sheet->findPropertyAs<Core::IntegerProperty>("Flags")->setValue(SG::Mesh::kClientArrays);
    sheet->loadMesh();
    const AnimationBudget::Make make = [&](int n) {
        return AnimationBudget::deformedModel(sheet->getMesh(), "TwistController", n);
    };
    SG::SceneLibrary::instance().add(make(AnimationBudget::largestWithinBudget(make) + 1));

    return sceneContainerBytes(sheet);
}

// The scene's first child, an emitter, set to keep `particles` alive: a stream of
// particles / 4 a second, each living 4 s.
inline Core::Ref<SG::Scene> holding(const Core::Ref<SG::Scene>& scene, size_t particles)
{
    auto& emitter = dynamic_cast<SG::ParticleEmitter&>(*scene->getRoot()->getSceneChild(0));
    SGFixtures::setSteady(emitter, float(particles) / 4, 4, SG::ParticleEmitterProps::kRecycle);
    return scene;
}

// Operators over the whole particle budget in a per-pixel-lit scene without lights: no pass
// draws the system, so its update alone meets the budget, as in this target, which draws
// nothing. Drawn, a system holding the particle budget is over a tenth by itself.
inline Core::Ref<SG::Scene> undrawnOperators(int count)
{
    const Core::Ref<SG::Scene> sparks = holding(AnimationBudget::particleOperators(count), SG::ParticleBudget::kParticles);
    return AnimationBudget::sceneOf("unlit sparks", sparks->getRoot(), true);
}

// Clones drawing a system of 2^14 particles again.
inline Core::Ref<SG::Scene> clonesOfASmallSystem(int count)
{
    return holding(AnimationBudget::clonedParticles(count), size_t(1) << 14);
}

// One unit over the budget in force; where a single unit is over it already (a drawn system
// counted at the whole particle budget is over a tenth by itself), one unit over the player's
// whole budget, so that the seed still holds a scene the player refuses.
inline int oneUnitOver(const AnimationBudget::Make& make)
{
    if (AnimationBudget::withinBudget(*make(1)))
        return AnimationBudget::largestWithinBudget(make) + 1;
    struct WholeBudget {
        double scale = Core::FrameBudget::scale();
        WholeBudget() { Core::FrameBudget::setScale(1); }
        ~WholeBudget() { Core::FrameBudget::setScale(scale); }
    } whole;
    return AnimationBudget::largestWithinBudget(make) + 1;
}

// One unit over the budget of each row the animation counts.
inline void write(const std::string& folder, char resourcePath, char containerPath)
{
    for (const auto& [name, make] : {std::make_pair("over-budget-goals", AnimationBudget::Make(AnimationBudget::jointSolve)),
                                     std::make_pair("over-budget-lights", AnimationBudget::Make(AnimationBudget::litScene)),
                                     std::make_pair("over-budget-operators", AnimationBudget::Make(undrawnOperators))})
        FuzzSeeds::writeSeed(folder, name, resourcePath, resourceOf(make(AnimationBudget::largestWithinBudget(make) + 1)));
    const AnimationBudget::Make clones = clonesOfASmallSystem;
    FuzzSeeds::writeSeed(folder, "over-budget-particle-clones", resourcePath, resourceOf(clones(oneUnitOver(clones))));
    FuzzSeeds::writeSeed(folder, "over-budget-deformers", containerPath, deformersContainer());
}

} // namespace AnimationBudgetSeeds

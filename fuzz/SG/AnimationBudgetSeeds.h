// AnimationBudgetSeeds: the scene fuzzer's seeds of scenes one unit over the animation's
// part of the frame budget, each refused as it is read: deformers stacked on one model
// (in a container with the mesh they move), goals of a joint solve, lights of a
// per-pixel-lit scene, operators of a particle system and clones of a particle system
// (bare scene resources).
#pragma once

#include "Core/FuzzSeeds.h"
#include "SceneSeedContainer.h"
#include "SG/support/AnimationBudgetScenes.h"
#include "SG/support/DeformFixtures.h"
#include "SG/support/StreamFixtures.h"

#include "Core/container/PPCFormat.h"
#include "Core/container/Property.h"
#include "SG/mesh/MSHFormat.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/mesh/MeshResource.h"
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

// One unit over the budget of each row the animation counts.
inline void write(const std::string& folder, char resourcePath, char containerPath)
{
    for (const auto& [name, make] : {std::make_pair("over-budget-goals", AnimationBudget::Make(AnimationBudget::jointSolve)),
                                     std::make_pair("over-budget-lights", AnimationBudget::Make(AnimationBudget::litScene)),
                                     std::make_pair("over-budget-operators",
                                                    AnimationBudget::Make(AnimationBudget::particleOperators)),
                                     std::make_pair("over-budget-particle-clones",
                                                    AnimationBudget::Make(AnimationBudget::clonedParticles))})
        FuzzSeeds::writeSeed(folder, name, resourcePath, resourceOf(make(AnimationBudget::largestWithinBudget(make) + 1)));
    FuzzSeeds::writeSeed(folder, "over-budget-deformers", containerPath, deformersContainer());
}

} // namespace AnimationBudgetSeeds

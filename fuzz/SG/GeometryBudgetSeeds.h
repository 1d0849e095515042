// GeometryBudgetSeeds: one seed of fuzz_scenes's container path per geometry row of the frame
// budget (BudgetScenes): the meshes the row names as MSH resources and a scene of one copy
// more than the budget holds, which reading refuses with the scene and the count. The
// terrains need the target's 33-pixel height map "terrain33". Leaves the mesh and scene
// libraries empty.
#pragma once

#include "SG/support/BudgetScenes.h"

#include "Core/FuzzSeeds.h"
#include "Core/container/PPCFormat.h"
#include "Core/container/Property.h"
#include "SG/mesh/MSHFormat.h"
#include "SG/mesh/MeshResource.h"
#include "SG/scene/SceneLibrary.h"
#include "SG/scene/SceneResource.h"

#include <sstream>
#include <string>

namespace GeometryBudgetSeeds {

inline Core::Ref<Core::Resource> meshResource(const SG::Mesh& mesh)
{
    Core::Ref<SG::MeshResource> resource(new SG::MeshResource);
    resource->setName(mesh.getName());
    std::ostringstream msh;
    SG::writeMSH(msh, mesh);
    const std::string bytes = msh.str();
    resource->setData(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
    return resource;
}

inline void write(const std::string& folder, char containerPath)
{
    BudgetScenes::addMeshes();
    for (const BudgetScenes::Row& row : BudgetScenes::rows()) {
        Core::Ref<Core::PPCFormat> container(new Core::PPCFormat);
        container->add(meshResource(*BudgetScenes::mesh(BudgetScenes::kCube))); // and its material
        if (row.mesh)
            container->add(meshResource(*BudgetScenes::mesh(row.mesh)));
        const int copies = BudgetScenes::copiesAtBudget(row) + 1;
        SG::SceneLibrary::instance().add(BudgetScenes::scene(row, copies, "over budget"));
        container->add(Core::Ref<Core::Resource>(new SG::SceneResource));
        std::ostringstream bytes;
        container->write(bytes);
        FuzzSeeds::writeSeed(folder, std::string("budget-") + row.name, containerPath, bytes.str());
        SG::SceneLibrary::destroyInstance();
    }
    SG::MeshLibrary::destroyInstance();
}

} // namespace GeometryBudgetSeeds

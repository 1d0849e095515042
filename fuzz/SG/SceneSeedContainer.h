// A seed container of one mesh resource and the scene resource holding every scene of the
// scene library. The scene and mesh libraries are emptied after writing, so the next seed
// starts from nothing.
#pragma once

#include "Core/container/PPCFormat.h"
#include "Core/container/Resource.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/scene/SceneLibrary.h"
#include "SG/scene/SceneResource.h"

#include <sstream>
#include <string>

inline std::string sceneContainerBytes(const Core::Ref<Core::Resource>& mesh)
{
    Core::Ref<Core::PPCFormat> container(new Core::PPCFormat);
    container->add(mesh);
    container->add(Core::Ref<Core::Resource>(new SG::SceneResource));
    std::ostringstream out;
    container->write(out);
    SG::SceneLibrary::destroyInstance();
    SG::MeshLibrary::destroyInstance();
    return out.str();
}

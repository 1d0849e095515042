/*
 * Turns mesh resources into meshes and keeps them in one shared list. MeshResource calls load,
 * which picks a reader by name; loadMSH registers its result through add, and find and
 * createBuffers then walk that list. saveMSH goes the other way, from a mesh to a file.
 */
#include "SG/mesh/MeshLibrary.h"

#include "SG/mesh/MSHFormat.h"
#include "SG/mesh/MeshResource.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace SG {

namespace {
std::unique_ptr<MeshLibrary> library;
}

MeshLibrary& MeshLibrary::instance()
{
    if (!library)
        library.reset(new MeshLibrary);
    return *library;
}

void MeshLibrary::destroyInstance()
{
    library.reset();
}

Core::Ref<Mesh> MeshLibrary::load(const Core::Ref<Core::Resource>& resource)
{
    const std::string& name = resource->getName();
    // Tested first, so "ship.lwo.msh" goes to the LWO2 conversion.
    if (name.find(".lwo") != std::string::npos)
        return loadLWO(resource);
    if (name.find(".msh") != std::string::npos)
        return loadMSH(resource);
    throw std::runtime_error("unsupported mesh type: " + name +
                             " (a mesh resource's name must contain \".msh\" or \".lwo\")");
}

void MeshLibrary::add(const Core::Ref<Mesh>& mesh)
{
    if (mesh && std::find(meshes.begin(), meshes.end(), mesh) == meshes.end())
        meshes.push_back(mesh);
}

void MeshLibrary::remove(const Core::Ref<Mesh>& mesh)
{
    const auto found = std::find(meshes.begin(), meshes.end(), mesh);
    // A mesh not in the list is left alone; erasing keeps the others' order, on which find's first
    // match depends.
    if (found != meshes.end())
        meshes.erase(found);
}

void MeshLibrary::createBuffers()
{
    for (const Core::Ref<Mesh>& mesh : meshes)
        mesh->createMissingBuffers();
}

Core::Ref<Mesh> MeshLibrary::find(const std::string& name) const
{
    for (const Core::Ref<Mesh>& mesh : meshes)
        if (mesh->getName() == name)
            return mesh;
    return nullptr;
}

Core::Ref<Mesh> MeshLibrary::loadMSH(const Core::Ref<Core::Resource>& resource)
{
    if (!dynamic_cast<MeshResource*>(resource.get()))
        return nullptr;
    Core::Ref<Mesh> mesh = readMSH(resource->getName(), resource->getData(), resource->getSize());
    // A failed read needs no check here, since add ignores null.
    add(mesh);
    return mesh;
}

void MeshLibrary::saveMSH(const Core::Ref<Mesh>& mesh)
{
    const std::string fileName = mesh->getName() + ".msh";
    std::ofstream file(fileName, std::ios::binary);
    if (file)
        writeMSH(file, *mesh);
    // Closing flushes buffered data, so the check below catches a failed open, write or flush
    // alike.
    file.close();
    if (!file)
        throw std::runtime_error("Unable to write mesh file " + fileName);
}

} // namespace SG

#include "SG/mesh/MeshResource.h"

#include "Core/container/Property.h"
#include "SG/mesh/MeshLibrary.h"

namespace SG {

MeshResource::MeshResource()
{
    setOrder(kLoadOrder);
    addProperty(Core::Ref<Core::Property>(new Core::IntegerProperty("Flags", kDefaultFlags)));
}

void MeshResource::read(std::istream& in)
{
    Core::Resource::read(in);
    loadMesh();
}

void MeshResource::loadMesh()
{
    // The mesh this read made, not the first of its name: a second resource of one name must
    // not prepare the first mesh again.
    mesh = MeshLibrary::instance().load(Core::Ref<Core::Resource>(this));
    if (!mesh)
        return;
    const auto flags = findPropertyAs<Core::IntegerProperty>("Flags");
    if (flags) {
        const auto content = static_cast<uint16_t>(flags->getValue() & kContentFlags);
        mesh->setFlags(static_cast<uint16_t>((mesh->getFlags() & ~Mesh::kBuffers) | content));
    }
    // Counted before the derived data and the GL copy are made; a refused mesh leaves the library.
    try {
        mesh->account("mesh of " + std::to_string(mesh->getVertexCount()) + " vertices and " +
                      std::to_string(mesh->getFaceCount()) + " faces");
    } catch (...) {
        MeshLibrary::instance().remove(mesh);
        mesh = nullptr;
        throw;
    }
    // A reader that made no edges leaves them to us, or the mesh would claim edges it lacks.
    if (mesh->hasFlags(Mesh::kEdges) && mesh->getEdges().empty() && mesh->getFaceCount() > 0)
        mesh->buildEdges();
    if (mesh->hasFlags(Mesh::kEdgePlanes))
        mesh->computeEdgePlanes();
    if (mesh->hasFlags(Mesh::kTangents))
        mesh->computeTangents();
    if (mesh->hasFlags(Mesh::kBuffers))
        mesh->createBuffers();
    else
        mesh->useClientArrays();
}

void MeshResource::write(std::ostream& out)
{
    const auto flags = findPropertyAs<Core::IntegerProperty>("Flags");
    if (flags) {
        const Core::Ref<Mesh> written = mesh ? mesh : MeshLibrary::instance().find(getName());
        flags->setValue(written ? written->getFlags() & kContentFlags : 0);
    }
    Core::Resource::write(out);
}

} // namespace SG

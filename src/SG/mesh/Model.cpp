/*
 * Binds a scene node to a library mesh and derives the node's blending, shadow casting and bounds
 * from it. Reading a stream ends in setMesh, which does that work. For a client-array mesh, update
 * writes the rest positions into the mesh itself and postUpdate measures the outcome, so the
 * deformers have to run between the two. The cost methods report this work from the mesh's own
 * figures.
 */
#include "SG/mesh/Model.h"

#include "Core/stream/Stream.h"
#include "Rend/Renderer.h"
#include "SG/core/StreamCheck.h"
#include "SG/mesh/MeshLibrary.h"

#include <algorithm>

namespace SG {

Model::Model()
{
    setDrawable(true);
}

void Model::read(std::istream& in)
{
    Node::read(in);
    const std::string meshName = Core::readString(in);
    checkStream(in, "model '" + getName() + "'");
    setMesh(meshName.empty() ? nullptr : MeshLibrary::instance().find(meshName));
}

void Model::write(std::ostream& out)
{
    Node::write(out);
    Core::writeString(out, mesh ? mesh->getName() : std::string());
}

void Model::setMesh(const Core::Ref<Mesh>& newMesh)
{
    mesh = nullptr;
    // Swapping with an empty vector gives the capacity back, which clear() would keep, so the
    // reservation released next matches the memory held.
    std::vector<Math::Vector3>().swap(restPositions);
    restMemory.release();
    // The bytes are accounted before the copy is allocated: 1000 vertices at 12 bytes reserve
    // 12000.
    if (newMesh && newMesh->hasFlags(Mesh::kClientArrays))
        restMemory.reserve(double(newMesh->getVertexCount()) * sizeof(Math::Vector3),
                           "model '" + getName() + "': rest positions of " +
                               std::to_string(newMesh->getVertexCount()) + " vertices");
    mesh = newMesh;
    if (!mesh) {
        setBoundingSphere(Vis::BoundingSphere({0, 0, 0}, 1.0f));
        return;
    }
    if (mesh->hasFlags(Mesh::kBlended))
        setTransparent();
    else
        setOpaque();
    // This can clear the node's casting but not turn it on: a mesh that may cast leaves a
    // non-casting node as it is.
    setCastsShadows(mesh->hasFlags(Mesh::kCastsShadows) && castsShadows());
    if (mesh->hasFlags(Mesh::kClientArrays)) {
        restPositions.reserve(mesh->getVertexCount());
        for (const MeshVertex& vertex : mesh->getVertices())
            restPositions.push_back(vertex.position);
    }
    setBoundingSphere(mesh->getBounds());
}

void Model::update(float)
{
    if (!mesh || getControllerCount() == 0 || !mesh->hasFlags(Mesh::kClientArrays) || restPositions.empty())
        return;
    std::vector<MeshVertex>& vertices = mesh->getVertices();
    // The vertex list is open to change through getVertices, so the shorter length bounds the
    // copy. Normals and texture coordinates are not restored.
    const size_t count = std::min(vertices.size(), restPositions.size());
    for (size_t i = 0; i < count; ++i)
        vertices[i].position = restPositions[i];
}

void Model::postUpdate(float)
{
    if (!mesh || !mesh->hasFlags(Mesh::kClientArrays))
        return;
    mesh->computeBounds();
    setBoundingSphere(mesh->getBounds());
}

Core::FrameCost Model::frameCost() const
{
    if (!mesh)
        return {};
    Core::FrameCost cost = mesh->drawCost();
    if (castsShadows())
        cost += mesh->shadowVolumeCost();
    if (mesh->hasFlags(Mesh::kClientArrays)) {
        const double vertices = mesh->getVertexCount();
        // The restore and the bounds pass visit the vertices once each: 1000 vertices count as
        // 2000 with a controller, 1000 without.
        cost.vertices += getControllerCount() > 0 ? 2 * vertices : vertices;
        cost.bytes += double(restPositions.size()) * sizeof(Math::Vector3);
    }
    return cost;
}

Core::FrameCost Model::repeatDrawCost() const
{
    if (!mesh)
        return {};
    Core::FrameCost cost = mesh->drawCost();
    if (castsShadows())
        cost += mesh->shadowVolumeCost();
    return cost;
}

void Model::draw(Rend::Renderer* renderer)
{
    if (mesh && renderer)
        renderer->drawModel(this);
}

} // namespace SG

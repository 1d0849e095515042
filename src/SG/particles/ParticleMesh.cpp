/*
 * Turns the vertices of a mesh into a depth-sorted list of points for the renderer. setMesh sizes
 * three parallel arrays; each draw then has refresh overwrite them from the current vertices
 * before the renderer is called. Only the index array is sorted, so points and depths stay in
 * vertex order. Entries from pointCount_ onwards are stale, and readers have to stop there.
 */
#include "SG/particles/ParticleMesh.h"

#include "Core/stream/Stream.h"
#include "Rend/Renderer.h"
#include "Rend/programs/ShaderLibrary.h"
#include "SG/core/ShaderTransparency.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/particles/ParticleDepth.h"

#include <algorithm>
#include <cmath>

namespace SG {

ParticleMesh::ParticleMesh()
{
    setDrawable(true);
}

void ParticleMesh::setMesh(const Core::Ref<Mesh>& mesh)
{
    // Swapping with an empty vector gives the storage back; clear would keep the capacity although
    // the reservation is released below.
    std::vector<Math::Vector3>().swap(points_);
    std::vector<float>().swap(depths_);
    std::vector<int32_t>().swap(sortedIndices_);
    memory_.release();
    pointCount_ = 0;
    mesh_ = nullptr;
    if (!mesh)
        return;
    const std::vector<MeshVertex>& vertices = mesh->getVertices();
    memory_.reserve(double(vertices.size()) * (sizeof(Math::Vector3) + sizeof(float) + sizeof(int32_t)),
                    "particle mesh '" + getName() + "': points of " + std::to_string(vertices.size()) + " vertices");
    // Set only once the reservation has succeeded, because draw, refresh and frameCost take a mesh
    // to mean that the arrays are usable.
    mesh_ = mesh;
    setBoundingSphere(mesh_->getBounds());
    points_.reserve(vertices.size());
    depths_.reserve(vertices.size());
    sortedIndices_.reserve(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        points_.push_back(vertices[i].position);
        depths_.push_back(0);
        sortedIndices_.push_back(static_cast<int32_t>(i));
    }
    pointCount_ = static_cast<uint32_t>(points_.size());
}

void ParticleMesh::setShader(const Core::Ref<Rend::Shader>& shader)
{
    shader_ = shader;
    takeTransparencyFrom(*this, shader_.get());
}

void ParticleMesh::refresh(const Math::Plane& nearPlane)
{
    if (!mesh_)
        return;
    const std::vector<MeshVertex>& vertices = mesh_->getVertices();
    // The vertex count may have changed since setMesh: of 100 points, 80 are refreshed if the mesh
    // now has 80 vertices, and 100 if it has 120.
    pointCount_ = static_cast<uint32_t>(std::min(points_.size(), vertices.size()));
    const Math::Matrix4& world = getWorldMatrix();
    for (uint32_t i = 0; i < pointCount_; ++i) {
        // The last sort left the indices shuffled, and after a drop in the count some could point
        // past it.
        sortedIndices_[i] = static_cast<int32_t>(i);
        points_[i] = vertices[i].position;
        // Only the depth uses the world position; points_ keeps the mesh's own coordinates.
        depths_[i] = Math::dot(nearPlane, world * points_[i]);
    }
    const float* depths = depths_.data();
    std::sort(sortedIndices_.begin(), sortedIndices_.begin() + pointCount_,
              [depths](int32_t a, int32_t b) { return nearerThan(depths[a], depths[b]); });
}

Core::FrameCost ParticleMesh::frameCost() const
{
    if (!mesh_ || !shader_ || points_.empty())
        return {};
    const double points = double(points_.size());
    Core::FrameCost cost;
    cost.triangles = 2 * points;
    cost.draws = 1;
    cost.vertices = 4 * points; // a quad built on the CPU for each
    // 1000 points count ceil(9.97) = 10 each, 10000 in all. For a single point the logarithm is 0,
    // and the max still counts one update.
    cost.updates = points * std::max(1.0, std::ceil(std::log2(points))); // the sort's comparisons
    cost.bytes = points * (sizeof(Math::Vector3) + sizeof(float) + sizeof(int32_t));
    return cost;
}

void ParticleMesh::draw(Rend::Renderer* renderer)
{
    // Written as a negated comparison so that NaN is refused too; scale_ <= 0 would let it
    // through.
    if (!renderer || !mesh_ || !(scale_ > 0) || !std::isfinite(scale_))
        return;
    refresh(renderer->getFrustum().getPlane(Vis::Frustum::Near));
    renderer->drawParticleMesh(this);
}

void ParticleMesh::read(std::istream& in)
{
    Node::read(in);
    scale_ = Core::readFloat(in);
    setMesh(MeshLibrary::instance().find(Core::readString(in)));
    setShader(Rend::ShaderLibrary::instance().findShader(Core::readString(in)));
}

void ParticleMesh::write(std::ostream& out)
{
    Node::write(out);
    Core::writeFloat(out, scale_);
    Core::writeString(out, mesh_ ? mesh_->getName() : std::string());
    Core::writeString(out, shader_ ? shader_->getName() : std::string());
}

} // namespace SG

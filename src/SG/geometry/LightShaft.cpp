/*
 * Turns a mesh's feature edges into quads that stretch away from an origin point. Work is split in
 * two: computeShafts selects edges and stores four corners for each, which is needed only for a
 * new mesh or angle, while extrude recomputes just the two far corners and runs on every update.
 * Origin and length changes therefore need no new selection. Drawing hands the finished node to
 * the renderer.
 */
#include "SG/geometry/LightShaft.h"

#include "Core/stream/Stream.h"
#include "Rend/Renderer.h"
#include "Rend/programs/ShaderLibrary.h"
#include "SG/core/ShaderTransparency.h"
#include "SG/core/StreamCheck.h"
#include "SG/core/StreamFields.h"
#include "SG/geometry/FeatureEdges.h"
#include "SG/mesh/MeshLibrary.h"

#include <cmath>

namespace SG {

LightShaft::LightShaft() : edgeAngle_(kDefaultEdgeAngle)
{
    setDrawable(true);
}

void LightShaft::setMesh(const Core::Ref<Mesh>& mesh)
{
    // Reserved before any member changes: if this throws, the node still has its old mesh, bounds
    // and quads.
    reserveFeatureEdges(memory_, mesh.get(), kBytesPerEdge, "light shaft '" + getName() + "'");
    mesh_ = mesh;
    meshBounds_ = mesh_ ? mesh_->getBounds() : Vis::BoundingSphere({0, 0, 0}, 1.0f);
    fitBounds();
    computeShafts();
}

void LightShaft::setShader(const Core::Ref<Rend::Shader>& shader)
{
    shader_ = shader;
    takeTransparencyFrom(*this, shader_.get());
}

void LightShaft::setLength(float length)
{
    // The comparison is false for NaN as well as for negative lengths, so both become 0.
    length_ = length > 0 ? length : 0.0f;
    fitBounds();
}

void LightShaft::setEdgeAngle(float degrees)
{
    if (changeEdgeAngle(edgeAngle_, degrees))
        computeShafts();
}

// A far corner lies within |length| of a mesh vertex (a streamed length may be negative).
void LightShaft::fitBounds()
{
    setBoundingSphere(Vis::BoundingSphere(meshBounds_.getCenter(), meshBounds_.getRadius() + std::fabs(length_)));
}

void LightShaft::computeShafts()
{
    // A new mesh without edge records must not keep the old mesh's quads.
    shaftVertices_.clear();
    shaftTexCoords_.clear();
    if (!mesh_ || !hasEdgeRecords(*mesh_))
        return;

    // An upper bound, since smooth edges are skipped later: 100 edge records reserve 400 corners,
    // and the inserts below never reallocate.
    const size_t corners = 4 * mesh_->getEdges().size();
    shaftVertices_.reserve(corners);
    shaftTexCoords_.reserve(corners);
    forEachFeatureEdge(*mesh_, edgeAngle_, [this](uint32_t a, uint32_t b) {
        const Math::Vector3& pa = mesh_->getVertex(a).position;
        const Math::Vector3& pb = mesh_->getVertex(b).position;
        // The last two corners only hold places here; extrude overwrites them. The order runs
        // around the quad and must match the texture coordinates on the next line.
        shaftVertices_.insert(shaftVertices_.end(), {pa, pb, pb, pa});
        shaftTexCoords_.insert(shaftTexCoords_.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    });
    extrude();
}

void LightShaft::update(float)
{
    extrude();
}

void LightShaft::extrude()
{
    // Written as k + 3 < size rather than with a subtraction, which would wrap around for an empty
    // vector.
    for (size_t k = 0; k + 3 < shaftVertices_.size(); k += 4) {
        const Math::Vector3 p0 = shaftVertices_[k];
        const Math::Vector3 p1 = shaftVertices_[k + 1];
        // Far corners are derived from the near ones, which stay untouched, so repeated updates do
        // not drift. With the origin at (0, 0, 0) and length 10, a near corner (3, 4, 0) has
        // direction (0.6, 0.8, 0) and its far corner lands at (9, 12, 0).
        shaftVertices_[k + 2] = p1 + (p1 - origin_).normalize() * length_;
        shaftVertices_[k + 3] = p0 + (p0 - origin_).normalize() * length_;
    }
}

Core::FrameCost LightShaft::frameCost() const
{
    return mesh_ ? featureEdgeCost(*mesh_, false, 2, kBytesPerEdge) : Core::FrameCost{};
}

Core::FrameCost LightShaft::selectionCost() const
{
    return mesh_ ? featureEdgeCost(*mesh_, true, 4) : Core::FrameCost{};
}

void LightShaft::draw(Rend::Renderer* renderer)
{
    if (renderer)
        renderer->drawLightShaft(*this);
}

void LightShaft::read(std::istream& in)
{
    Node::read(in);
    const std::string meshName = Core::readString(in);
    const std::string shaderName = Core::readString(in);
    const Math::Vector3 origin = readVector3(in);
    const float length = Core::readFloat(in);
    checkStream(in, "light shaft '" + getName() + "'");
    // Origin and length go in before setMesh, which fits the bounds and extrudes the quads with
    // them.
    origin_ = origin;
    length_ = length; // as read, not clamped
    setMesh(meshName.empty() ? nullptr : MeshLibrary::instance().find(meshName));
    setShader(Rend::ShaderLibrary::instance().findShader(shaderName));
}

void LightShaft::write(std::ostream& out)
{
    Node::write(out);
    Core::writeString(out, mesh_ ? mesh_->getName() : std::string());
    Core::writeString(out, shader_ ? shader_->getName() : std::string());
    writeVector3(out, origin_);
    Core::writeFloat(out, length_);
}

} // namespace SG

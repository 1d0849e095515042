/*
 * Draws a mesh's feature edges as separate lines that fly out of a common origin, spinning and
 * growing until they lie on the mesh. computeEdges selects the edges and stores their vertex
 * indices in pairs; placeLines turns those pairs, the mesh's current positions and the morph
 * factor into linePoints_, on selection and again on each update. The two arrays run in parallel,
 * so entries 2i and 2i + 1 of both belong to edge i. A new mesh or edge angle calls for a new
 * selection, while a new factor only needs the next update.
 */
#include "SG/geometry/SplineOutline.h"

#include "Core/stream/Stream.h"
#include "Math/Matrix3.h"
#include "Math/Scalar.h"
#include "Rend/Renderer.h"
#include "Rend/programs/ShaderLibrary.h"
#include "SG/core/ShaderTransparency.h"
#include "SG/core/StreamCheck.h"
#include "SG/core/StreamFields.h"
#include "SG/geometry/FeatureEdges.h"
#include "SG/mesh/MeshLibrary.h"

#include <algorithm>
#include <cmath>

namespace SG {

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;

// E · factor edges, truncated: NaN shows none; a product above E, infinite or negative
// (only an unclamped streamed factor is negative) shows all E.
uint32_t visibleEdges(uint32_t edges, float factor)
{
    // Ten edges at a factor of 0.25 give 2.5, so 2 are shown.
    const float product = std::trunc(static_cast<float>(edges) * factor);
    if (std::isnan(product))
        return 0;
    // Must come before the cast, as converting a float outside the range of uint32_t is undefined.
    if (product < 0 || product >= static_cast<float>(edges))
        return edges;
    return static_cast<uint32_t>(product);
}

} // namespace

SplineOutline::SplineOutline() : edgeAngle_(kDefaultEdgeAngle)
{
    setDrawable(true);
}

void SplineOutline::setMesh(const Core::Ref<Mesh>& mesh)
{
    // Comes before any member is replaced: should it throw, the node still has its former mesh and
    // lines.
    reserveFeatureEdges(memory_, mesh.get(), kBytesPerEdge, "spline outline '" + getName() + "'");
    mesh_ = mesh;
    // placeLines takes its centre and least radius from meshBounds_, so this must be set before
    // computeEdges.
    meshBounds_ = mesh_ ? mesh_->getBounds() : Vis::BoundingSphere({0, 0, 0}, 1.0f);
    setBoundingSphere(meshBounds_);
    computeEdges();
}

void SplineOutline::setShader(const Core::Ref<Rend::Shader>& shader)
{
    shader_ = shader;
    takeTransparencyFrom(*this, shader_.get());
}

void SplineOutline::setMorphFactor(float factor)
{
    // NaN fails the comparison and becomes 0. The upper limit is 2 because the last edge starts a
    // full 1 behind the first and needs another 1 to arrive.
    morphFactor_ = factor > 0 ? std::min(factor, 2.0f) : 0.0f;
}

void SplineOutline::setEdgeAngle(float degrees)
{
    if (changeEdgeAngle(edgeAngle_, degrees))
        computeEdges();
}

void SplineOutline::computeEdges()
{
    // A new mesh without edge records must not leave the old mesh's indices behind.
    edgeVertexIndices_.clear();
    linePoints_.clear();
    verticesNeeded_ = 0;
    visibleEdgeCount_ = 0;
    if (!mesh_ || !hasEdgeRecords(*mesh_))
        return;

    ++selectionCount_;
    edgeVertexIndices_.reserve(2 * mesh_->getEdges().size());
    forEachFeatureEdge(*mesh_, edgeAngle_, [this](uint32_t a, uint32_t b) {
        edgeVertexIndices_.push_back(a);
        edgeVertexIndices_.push_back(b);
        // Highest index used, plus one: edges (3, 7) and (2, 5) give 8. placeLines can then check
        // the whole selection against the mesh with one comparison.
        verticesNeeded_ = std::max(verticesNeeded_, std::max(a, b) + 1);
    });
    // Gives linePoints_ its full size, as placeLines writes by index and never grows it.
    linePoints_.reserve(edgeVertexIndices_.size());
    for (uint32_t index : edgeVertexIndices_)
        linePoints_.push_back(mesh_->getVertex(index).position);
    placeLines();
}

void SplineOutline::update(float)
{
    placeLines();
}

void SplineOutline::placeLines()
{
    // Cleared first, so that each early return below leaves no edge visible.
    visibleEdgeCount_ = 0;
    // The mesh is shared: should it lose vertices after the selection, draw nothing.
    if (!mesh_ || edgeVertexIndices_.empty() || linePoints_.empty() || verticesNeeded_ > mesh_->getVertexCount())
        return;
    const uint32_t count = visibleEdges(static_cast<uint32_t>(edgeVertexIndices_.size() / 2), morphFactor_);
    if (count == 0)
        return;

    const std::vector<MeshVertex>& vertices = mesh_->getVertices();
    const Math::Vector3 centre = meshBounds_.getCenter();
    // Edge i lags i steps behind the first; i / (count − 1) is exact at the last edge, so
    // a factor of 2 puts every edge exactly in place.
    const float lastIndex = count > 1 ? static_cast<float>(count - 1) : 1.0f;
    float farthestSquared = 0;
    Math::Matrix3 spin;
    for (uint32_t i = 0; i < count; ++i) {
        // With 5 edges and a factor of 1.5, edges 0 to 2 are in place, edge 3 is at 0.75 and edge
        // 4 at 0.5. A single edge divides by 1 instead of 0 and has no lag.
        const float s = Math::clamp(morphFactor_ - static_cast<float>(i) / lastIndex, 0.0f, 1.0f);
        const Math::Vector3& pa = vertices[edgeVertexIndices_[2 * i]].position;
        const Math::Vector3& pb = vertices[edgeVertexIndices_[2 * i + 1]].position;
        Math::Vector3& first = linePoints_[2 * i];
        Math::Vector3& second = linePoints_[2 * i + 1];
        if (s >= 1) { // in place
            first = pa;
            second = pb;
        } else if (s <= 0) { // not yet out of the origin
            first = second = origin_;
        } else {
            // The angles shrink from a full and a half turn near s = 0 to none at s = 1, so an
            // edge reaches its place without a jump.
            Math::Matrix3::rotationYXZ(spin, (1 - s) * kTwoPi, (1 - s) * kPi, 0);
            const Math::Vector3 a = pa - origin_;
            // The edge turns about its first end, then both ends are scaled towards origin_. At s
            // = 0.5 the line has half its length and its first end is halfway out.
            const Math::Vector3 b = a + (pb - pa) * spin;
            first = origin_ + a * s;
            second = origin_ + b * s;
        }
        const Math::Vector3 fromCentreA = first - centre, fromCentreB = second - centre;
        // A spinning edge, or an origin away from the mesh, can put line ends outside the mesh's
        // own sphere. Squared distances suffice here, leaving one square root after the loop.
        farthestSquared = std::max({farthestSquared, fromCentreA.dot(fromCentreA), fromCentreB.dot(fromCentreB)});
    }
    visibleEdgeCount_ = count;
    setBoundingSphere(Vis::BoundingSphere(centre, std::max(meshBounds_.getRadius(), std::sqrt(farthestSquared))));
}

Core::FrameCost SplineOutline::frameCost() const
{
    return mesh_ ? featureEdgeCost(*mesh_, false, 2, kBytesPerEdge) : Core::FrameCost{};
}

Core::FrameCost SplineOutline::selectionCost() const
{
    return mesh_ ? featureEdgeCost(*mesh_, true, 2) : Core::FrameCost{};
}

void SplineOutline::draw(Rend::Renderer* renderer)
{
    if (renderer)
        renderer->drawSplineOutline(*this);
}

void SplineOutline::read(std::istream& in)
{
    Node::read(in);
    const std::string meshName = Core::readString(in);
    const std::string shaderName = Core::readString(in);
    const Math::Vector3 origin = readVector3(in);
    const float factor = Core::readFloat(in);
    checkStream(in, "spline outline '" + getName() + "'");
    // Origin and factor must be in place before setMesh, which already places the lines with them.
    // The factor bypasses the clamp of setMorphFactor, so visibleEdges has to handle negative,
    // infinite and NaN values.
    origin_ = origin;
    morphFactor_ = factor; // as read: update copes with any value
    setMesh(meshName.empty() ? nullptr : MeshLibrary::instance().find(meshName));
    setShader(Rend::ShaderLibrary::instance().findShader(shaderName));
}

void SplineOutline::write(std::ostream& out)
{
    Node::write(out);
    // The order of these fields must match read, which takes them by position alone.
    Core::writeString(out, mesh_ ? mesh_->getName() : std::string());
    Core::writeString(out, shader_ ? shader_->getName() : std::string());
    writeVector3(out, origin_);
    Core::writeFloat(out, morphFactor_);
}

} // namespace SG

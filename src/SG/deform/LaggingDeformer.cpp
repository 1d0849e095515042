/*
 * Makes a mesh trail its node's motion: each vertex takes the node's transform from a moment
 * earlier, the further from the mesh origin the longer ago. Rest positions and distances are
 * captured before the first deformation, and each apply starts from them, so errors do not build
 * up. The node's own rotation is then cleared, as the vertices already carry it.
 */
#include "SG/deform/LaggingDeformer.h"

#include "Math/Matrix3.h"
#include "SG/core/Node.h"
#include "SG/deform/DeformerFrame.h"
#include "SG/deform/DelayedTransform.h"

#include <cmath>

namespace SG {

LaggingDeformer::LaggingDeformer(const char* name)
{
    setName(name);
    addIntegerParameter(*this, "Invert", "invert", 0);
    addFloatParameter(*this, "LagRate", "lag rate", 0.25f);
}

namespace {

double cacheBytes(const Mesh& mesh)
{
    return double(mesh.getVertexCount()) * (sizeof(Math::Vector3) + sizeof(float));
}

} // namespace

Core::FrameCost LaggingDeformer::frameCost() const
{
    Core::FrameCost cost = deformCost(*this);
    if (const Core::Ref<Mesh> mesh = deformableMesh(*this))
        cost.bytes = cacheBytes(*mesh);
    return cost;
}

void LaggingDeformer::resolve()
{
    if (const Core::Ref<Mesh> mesh = deformableMesh(*this))
        capture(*mesh);
}

void LaggingDeformer::capture(const Mesh& mesh)
{
    // Arrays of the right size are kept: by then the mesh may hold deformed positions, which must
    // not become the rest pose.
    if (restPositions_.size() == mesh.getVertexCount())
        return;
    // Swapping with an empty vector frees the old storage, which clear() would keep, before the
    // new amount is reserved.
    std::vector<Math::Vector3>().swap(restPositions_);
    std::vector<float>().swap(lagWeights_);
    const Node* owner = ownerAs<Node>();
    memory_.reserve(cacheBytes(mesh), "deformer '" + getName() + "' of '" + (owner ? owner->getName() : "") +
                                          "': rest positions of " + std::to_string(mesh.getVertexCount()) +
                                          " vertices");
    restPositions_.reserve(mesh.getVertexCount());
    lagWeights_.reserve(mesh.getVertexCount());
    for (const MeshVertex& vertex : mesh.getVertices()) {
        restPositions_.push_back(vertex.position);
        lagWeights_.push_back(vertex.position.length());
    }
}

void LaggingDeformer::deform(float timeSec, bool followPosition)
{
    const Core::Ref<Mesh> mesh = deformableMesh(*this);
    if (!mesh)
        return;
    // Has to come before any vertex moves; it does nothing when resolve has already captured this
    // many vertices.
    capture(*mesh);
    DeformerParameters parameters(*this, timeSec);
    const bool invert = parameters.integer("Invert") > 0;
    const float lag = parameters.number("LagRate");
    if (!parameters.finite() || lag == 0)
        return;

    Node& node = *ownerAs<Node>(); // the model that owns the mesh
    if (followPosition)
        follow<true>(*mesh, node, timeSec, lag, invert);
    else
        follow<false>(*mesh, node, timeSec, lag, invert);
    // Follows the vertex pass, which may read the stored rotation. If it were left set, the node's
    // matrix would turn the mesh a second time.
    node.setRotation(Math::Vector3());
    mesh->computeNormals();
}

template <bool FollowPosition>
void LaggingDeformer::follow(Mesh& mesh, Node& node, float timeSec, float lag, bool invert) const
{
    DelayedTransform transform(node);
    const Math::Vector3 storedPosition = node.getPosition();
    std::vector<MeshVertex>& vertices = mesh.getVertices();
    for (size_t i = 0; i < vertices.size(); ++i) {
        // At time 10 with "LagRate" 0.25, a vertex 2 units out uses the transform of time 9.5, and
        // one at the origin that of time 10.
        const float delayedSec = timeSec - lag * lagWeights_[i];
        if (!std::isfinite(delayedSec)) // a vertex at an infinite distance stays
            continue;
        const Math::Vector3 angles = transform.rotationAt(delayedSec);
        Math::Matrix3 turn;
        Math::Matrix3::rotationYXZ(turn, angles.x, angles.y, angles.z);
        // The transpose of a rotation is its inverse, so the vertex turns the opposite way.
        if (invert)
            turn = turn.transpose();
        if (FollowPosition) {
            const Math::Vector3 pivot = transform.pivotPointAt(delayedSec);
            // The stored position is subtracted because the node's matrix adds it again. Where the
            // delayed position equals it, the vertex just turns about the pivot.
            const Math::Vector3 moved = (transform.positionAt(delayedSec) - storedPosition) + pivot;
            vertices[i].position = moved + turn * (restPositions_[i] - pivot);
        } else {
            vertices[i].position = turn * restPositions_[i];
        }
    }
}

} // namespace SG

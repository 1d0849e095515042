/*
 * Moves a mesh's vertices like hanging cloth, directly in the shared mesh's own vertex array.
 * setMesh has buildPoints record a point per vertex and a rest length per usable edge; postUpdate
 * then turns the vertices, drags vertex 0 along with the node, lets integrate carry on the earlier
 * motion and has satisfyConstraints pull the edges back. No velocity is stored: it is the gap
 * between a vertex and its point's previousPosition, so writing either one changes the motion.
 * Points and vertices are matched by index.
 */
#include "SG/geometry/SoftMesh.h"

#include "Core/stream/Stream.h"
#include "Math/Matrix4.h"
#include "Rend/Renderer.h"
#include "SG/core/StreamCheck.h"
#include "SG/geometry/FeatureEdges.h"
#include "SG/mesh/MeshLibrary.h"

#include <algorithm>

namespace SG {

SoftMesh::SoftMesh()
{
    setDrawable(true);
}

void SoftMesh::setMesh(const Core::Ref<Mesh>& mesh)
{
    // Must be set before buildPoints, which reads mesh_. A null mesh leaves no points, so
    // postUpdate then returns at once.
    mesh_ = mesh;
    setBoundingSphere(mesh_ ? mesh_->getBounds() : Vis::BoundingSphere({0, 0, 0}, 1.0f));
    buildPoints();
}

void SoftMesh::buildPoints()
{
    // Swapping with a temporary frees the storage, which clear() would keep, so the arrays are
    // gone before their reservation is given back. Zeroing lastStepSec_ makes the next step count
    // as a first one, with no ratio to a step of the former mesh.
    std::vector<SoftPoint>().swap(points_);
    std::vector<SoftConstraint>().swap(constraints_);
    memory_.release();
    lastStepSec_ = 0;
    if (!mesh_ || !hasEdgeRecords(*mesh_))
        return;

    const std::vector<MeshVertex>& vertices = mesh_->getVertices();
    memory_.reserve(double(vertices.size()) * sizeof(SoftPoint) + double(mesh_->getEdges().size()) * sizeof(SoftConstraint),
                    "soft mesh '" + getName() + "': points and constraints of " + std::to_string(vertices.size()) +
                        " vertices and " + std::to_string(mesh_->getEdges().size()) + " edges");
    points_.reserve(vertices.size());
    for (const MeshVertex& vertex : vertices) {
        SoftPoint point;
        point.pinPosition = vertex.position;
        point.previousPosition = vertex.position;
        points_.push_back(point);
    }
    const uint32_t vertexCount = mesh_->getVertexCount();
    constraints_.reserve(mesh_->getEdges().size());
    for (const MeshEdge& edge : mesh_->getEdges()) {
        if (edge.a >= vertexCount || edge.b >= vertexCount) // -1 (no second vertex) among them
            continue;
        const Math::Vector3 d = vertices[edge.b].position - vertices[edge.a].position;
        constraints_.push_back({static_cast<int32_t>(edge.a), static_cast<int32_t>(edge.b), d.dot(d)});
    }
}

uint32_t SoftMesh::simulatedCount() const
{
    // The mesh is shared and may change size after buildPoints, so the smaller count bounds both
    // arrays. A result above 0 also means mesh_ is set, which the callers rely on when they
    // dereference it.
    return mesh_ ? static_cast<uint32_t>(std::min<size_t>(points_.size(), mesh_->getVertexCount())) : 0;
}

void SoftMesh::setAcceleration(const Math::Vector3& acceleration)
{
    for (SoftPoint& point : points_)
        point.acceleration = acceleration;
}

float SoftMesh::carryOver(float stepSec)
{
    const float last = lastStepSec_;
    // The negated test sends a NaN or negative step here too. lastStepSec_ stays untouched, so the
    // next timed frame is measured against the last timed one.
    if (!(stepSec > 0)) // a frame of no time: hold, keeping the motion, once frames have had time
        return last > 0 ? 0 : 1;
    lastStepSec_ = stepSec;
    // After a step of 0.01 s, one of 0.02 s gives 2; one of 0.1 s would give 10 and is held at 4.
    return last > 0 ? std::clamp(stepSec / last, 1 / kMostStepChange, kMostStepChange) : 1;
}

void SoftMesh::integrate(float dt, float carry)
{
    const uint32_t count = simulatedCount();
    if (count == 0)
        return;
    const float h = dt * dt;
    std::vector<MeshVertex>& vertices = mesh_->getVertices();
    for (uint32_t i = 0; i < count; ++i) {
        SoftPoint& point = points_[i];
        if (point.pinned)
            continue;
        Math::Vector3& x = vertices[i].position;
        // With carry 2, a point that moved 0.1 in the last step moves 0.2 in this one, plus the
        // acceleration term. x refers to the mesh's vertex, so its old value must go to
        // previousPosition before it is overwritten.
        const Math::Vector3 next = x + (x - point.previousPosition) * carry + point.acceleration * h;
        point.previousPosition = x;
        x = next;
    }
}

void SoftMesh::satisfyConstraints()
{
    const uint32_t count = simulatedCount();
    if (count == 0)
        return;
    std::vector<MeshVertex>& vertices = mesh_->getVertices();
    // Corrections apply at once, so a later constraint sees the ends as earlier ones left them,
    // and the order of constraints_ affects the result.
    for (const SoftConstraint& c : constraints_) {
        const auto a = static_cast<uint32_t>(c.a), b = static_cast<uint32_t>(c.b);
        if (a >= count || b >= count)
            continue;
        Math::Vector3& pa = vertices[a].position;
        Math::Vector3& pb = vertices[b].position;
        Math::Vector3 d = pb - pa;
        const float sum = d.dot(d) + c.restLengthSquared;
        if (sum == 0) // both ends on one point, as at rest
            continue;
        // The factor is 0 at rest length, negative when stretched and positive when squeezed,
        // without a square root. For rest length 1 stretched to 2 it is 1 / 5 - 0.5 = -0.3: each
        // end moves 0.3 inwards, leaving 1.4. With one end pinned only the other moves, leaving
        // 1.7.
        d *= c.restLengthSquared / sum - 0.5f;
        if (!points_[a].pinned)
            pa -= d * 0.5f;
        if (!points_[b].pinned)
            pb += d * 0.5f;
    }
}

void SoftMesh::postUpdate(float)
{
    const uint32_t count = simulatedCount();
    if (count == 0) // no mesh, or no edge records: nothing to simulate
        return;
    const float dt = Rend::currentRenderer ? static_cast<float>(Rend::currentRenderer->getFrameTime()) : 0.0f;

    const Math::Vector3 position = getPosition(), rotation = getRotation();
    const Math::Vector3 moveDelta = position - lastPosition_;
    const Math::Vector3 turn = (rotation - lastRotation_) * dt;
    // Keeps the values as read, not the zeros written at the end: a node placed at x = 3 in one
    // frame and x = 5 in the next moves the pin by 2.
    lastPosition_ = position;
    lastRotation_ = rotation;

    // The turn moves the positions but not the previous ones: it becomes velocity too.
    std::vector<MeshVertex>& vertices = mesh_->getVertices();
    Math::Matrix4 spin;
    Math::Matrix4::rotationYXZ(spin, turn.x, turn.y, turn.z);
    for (uint32_t i = 0; i < count; ++i)
        vertices[i].position = vertices[i].position * spin;

    // buildPoints leaves points unpinned, so the pin is set here. Writing vertex 0 after the spin
    // undoes the turn for it: the pin follows the node's moves only.
    SoftPoint& pin = points_[0];
    pin.pinned = 1;
    pin.pinPosition += moveDelta;
    vertices[0].position = pin.pinPosition;

    setAcceleration(Math::Vector3());
    const float carry = carryOver(dt);
    if (carry > 0) { // in a frame of no time the points keep their places and motion
        integrate(dt, carry);
        satisfyConstraints();
        vertices[0].position = pin.pinPosition;
    }

    // Runs in a frame of no time as well, since the pin may have moved. The bounds must be
    // recomputed before the node's sphere is taken from them.
    mesh_->computeBounds();
    mesh_->computeNormals();
    setPosition(Math::Vector3());
    setRotation(Math::Vector3());
    setBoundingSphere(mesh_->getBounds());
}

Core::FrameCost SoftMesh::frameCost() const
{
    if (!mesh_)
        return {};
    Core::FrameCost cost = mesh_->drawCost();
    // Mirrors the early return in postUpdate: without simulated vertices only the draw costs
    // anything.
    if (simulatedCount() == 0)
        return cost;
    cost.vertices += 2 * double(mesh_->getVertexCount()) + double(mesh_->getFaceCount());
    cost.updates += double(constraints_.size());
    cost.bytes += double(points_.size()) * sizeof(SoftPoint) + double(constraints_.size()) * sizeof(SoftConstraint);
    return cost;
}

Core::FrameCost SoftMesh::repeatDrawCost() const
{
    return mesh_ ? mesh_->drawCost() : Core::FrameCost{};
}

void SoftMesh::draw(Rend::Renderer* renderer)
{
    if (renderer && mesh_)
        renderer->drawMesh(mesh_.get());
}

void SoftMesh::read(std::istream& in)
{
    Node::read(in);
    const std::string meshName = Core::readString(in);
    checkStream(in, "soft mesh '" + getName() + "'");
    setMesh(meshName.empty() ? nullptr : MeshLibrary::instance().find(meshName));
}

void SoftMesh::write(std::ostream& out)
{
    // Only the mesh's name is kept, not the points or their motion, so a node read back starts
    // from the positions the mesh has then.
    Node::write(out);
    Core::writeString(out, mesh_ ? mesh_->getName() : std::string());
}

} // namespace SG

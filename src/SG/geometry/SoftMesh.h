// SoftMesh: a scene node that turns a shared mesh into a soft body following the node.
// Every vertex is a point mass moved by position Verlet (no damping), every edge record a
// distance constraint at its rest length, and vertex 0 is pinned to the node: each frame
// it moves by the node's change of position, the whole shape turns by the node's change of
// rotation (times the frame time), and the other vertices trail and keep swinging. The
// step writes the mesh's vertex positions in place (so every user of the mesh sees them),
// then zeroes the node's position and rotation: the placement lives in the vertices. The
// motion shows only on a mesh drawn from client arrays.
//
// The motion a step carries on is the last step's in proportion to the frame times the two
// steps take: twice as long a frame moves a point twice as far, so a cloth keeps pace with
// its node however unevenly the frames come, and with even frames this is the plain Verlet
// step. The show's time plays no part: a scene held at one time keeps swinging. The share
// is held within 1/4 ... 4 and is 1 on the first step; a frame of no time after timed ones
// leaves the points where they are, keeping their motion (without a clock at all every
// step is the plain one).
//
// A mesh without edge records gives no points and is drawn as it stands. A step touches
// only the vertices below both the point count and the mesh's vertex count, and skips a
// constraint whose ends coincide at rest and still do (its pull would be 0 / 0).
//
// Stream form after the node part: the mesh name (empty for none).
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/Ref.h"
#include "Core/budget/MemoryBudget.h"
#include "Math/Vector3.h"
#include "SG/core/Node.h"
#include "SG/geometry/SoftConstraint.h"
#include "SG/geometry/SoftPoint.h"
#include "SG/mesh/Mesh.h"

#include <vector>

namespace SG {

class SoftMesh : public Node {
public:
    SoftMesh(); // drawable, no mesh

    // One step per frame, by the current renderer's frame time (0 without a renderer); the
    // update's time is not used.
    void postUpdate(float timeSec) override;
    void draw(Rend::Renderer* renderer) override; // the mesh through drawMesh
    // The mesh's draw; a step moves every simulated vertex and recomputes the mesh's
    // normals over its faces, one pass over the constraints; the points and constraints
    // this node holds.
    Core::FrameCost frameCost() const override;
    Core::FrameCost repeatDrawCost() const override; // the mesh drawn again: the step is the update's

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    // Takes the mesh's bounding sphere (a unit one at the origin without a mesh) and builds
    // the points and constraints from its current positions.
    void setMesh(const Core::Ref<Mesh>& mesh);
    Core::Ref<Mesh> getMesh() const { return mesh_; }

    // The points and constraints from the mesh's current positions and edge records, on the
    // memory account before they are made (a refusal throws, leaving none).
    void buildPoints();
    void setAcceleration(const Math::Vector3& acceleration); // every point's
    void integrate(float dt, float carry = 1); // carry: the share of the last motion to go on
    void satisfyConstraints(); // one pass in constraint order

    const std::vector<SoftPoint>& getPoints() const { return points_; }
    const std::vector<SoftConstraint>& getConstraints() const { return constraints_; }
    Math::Vector3 getLastPosition() const { return lastPosition_; }
    Math::Vector3 getLastRotation() const { return lastRotation_; }

private:
    static constexpr float kMostStepChange = 4; // a frame time over the last one, at most

    uint32_t simulatedCount() const; // the vertices a step may touch
    float carryOver(float stepSec);  // the share of the last step's motion a step of that
                                     // frame time carries on

    Core::Ref<Mesh> mesh_;
    std::vector<SoftPoint> points_;
    std::vector<SoftConstraint> constraints_;
    Core::MemoryBudget::Reservation memory_; // the points' and constraints' bytes
    Math::Vector3 lastPosition_;
    Math::Vector3 lastRotation_;
    float lastStepSec_ = 0; // the last frame time above 0; 0 for none yet
};

using SoftMeshCreator = Core::CreatorOf<SoftMesh>;

} // namespace SG

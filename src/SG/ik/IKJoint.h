// IKJoint: one joint of an inverse-kinematics chain. What it moves is its parent node: a
// step shifts the parent along one of its axes or turns it about one, within per-axis
// limits of the parent's local position and Euler rotation, and is kept only when it
// brings the goals' effectors closer to their targets. A joint whose parent is not a scene
// node never steps. The joint itself draws nothing and does nothing in its update.
//
// Stream form after the node part, a 78-byte record: translation enable bytes x, y, z,
// translation min, max and damping (3 x f32 each), then the same for rotation. Only an
// enable byte of 1 enables its axis; other values are kept as they are.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Math/Vector3.h"
#include "SG/core/Node.h"
#include "SG/ik/IKGoal.h"

#include <cstdint>

namespace SG {

class IKJoint : public Node {
public:
    static constexpr uint32_t kRecordBytes = 78;

    IKJoint() = default;

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    // One set of per-axis settings, for translation or for rotation.
    struct Axes {
        uint8_t enabled[3] = {0, 0, 0}; // 1 enables the axis
        Math::Vector3 min, max;          // limits of the parent's local value
        Math::Vector3 damping;           // factor on a step, applied when below 1
    };

    Axes& translation() { return translate_; }
    const Axes& translation() const { return translate_; }
    Axes& rotation() { return rotate_; }
    const Axes& rotation() const { return rotate_; }
    bool isTranslateEnabled(int axis) const { return translate_.enabled[axis] == 1; }
    bool isRotateEnabled(int axis) const { return rotate_.enabled[axis] == 1; }
    void setTranslateEnabled(int axis, bool on) { translate_.enabled[axis] = on ? 1 : 0; }
    void setRotateEnabled(int axis, bool on) { rotate_.enabled[axis] = on ? 1 : 0; }

    Node* getParentNode() const; // the node this joint moves, or null

    // Column `axis` of the parent's world matrix (its local axis in world space, scaled);
    // the unit axis without a parent.
    Math::Vector3 getParentAxis(int axis) const;
    void updateParentTransform(); // the parent's matrices only, not its children's

    // Each tries one step on one axis of the parent and returns whether it was kept: only
    // a step whose summed squared goal distance comes out finite and strictly lower is.
    // Goals without an effector have nothing a step could move and take no part.
    bool translateStep(int axis, const IKGoalList& goals);
    bool rotateStep(int axis, const IKGoalList& goals);
    // The same, on the parent found once for a whole solve.
    bool translateStep(Node& parent, int axis, const IKGoalList& goals);
    bool rotateStep(Node& parent, int axis, const IKGoalList& goals);

private:
    Axes translate_;
    Axes rotate_;
};

using IKJointCreator = Core::CreatorOf<IKJoint>;

} // namespace SG

#include "SG/ik/IKJoint.h"

#include "Core/stream/Stream.h"
#include "Math/Matrix4.h"

#include <cmath>
#include <sstream>
#include <string>

namespace SG {

namespace {

constexpr float kTinyWeight = 1e-8f;

void readAxes(std::istream& in, IKJoint::Axes& axes)
{
    for (uint8_t& enabled : axes.enabled)
        enabled = Core::readByte(in);
    for (Math::Vector3* v : {&axes.min, &axes.max, &axes.damping})
        for (int i = 0; i < 3; ++i)
            (*v)[i] = Core::readFloat(in);
}

void writeAxes(std::ostream& out, const IKJoint::Axes& axes)
{
    for (uint8_t enabled : axes.enabled)
        Core::writeByte(out, enabled);
    for (const Math::Vector3* v : {&axes.min, &axes.max, &axes.damping})
        for (int i = 0; i < 3; ++i)
            Core::writeFloat(out, (*v)[i]);
}

// Damps a proposed step and clamps value + step to the axis's limits; returns the new
// value and leaves in `step` the change that reaches it. A limit that is crossed (or met)
// becomes the value, whichever way the step went.
float limitStep(const IKJoint::Axes& axes, int axis, float value, float& step)
{
    if (axes.damping[axis] < 1)
        step *= axes.damping[axis];
    const float next = value + step;
    if (next <= axes.min[axis]) {
        step = axes.min[axis] - value;
        return axes.min[axis];
    }
    if (next >= axes.max[axis]) {
        step = axes.max[axis] - value;
        return axes.max[axis];
    }
    return next;
}

bool keeps(float before, float after, float value)
{
    return std::isfinite(after) && after < before && std::isfinite(value);
}

// The world direction about which Euler component `axis` of node p turns at its current
// rotation R = RY(x) RX(y) RZ(z). z turns about p's own Z axis; x about the Y axis of the
// parent frame; y about RY(x) X in the parent frame. Each component turns clockwise, so
// raising it by a turns right-handedly by -a about this direction.
Math::Vector3 turnAxis(const Node& p, int axis)
{
    if (axis == 2) {
        const Math::Matrix4& world = p.getWorldMatrix();
        const float sign = p.getScale().z < 0 ? -1.0f : 1.0f;
        return Math::Vector3(world.get(0, 2), world.get(1, 2), world.get(2, 2)) * sign;
    }
    const float x = p.getRotation().x;
    const Math::Vector3 inParent = axis == 0 ? Math::Vector3(0, 1, 0) : Math::Vector3(std::cos(x), 0, std::sin(x));
    const Node* parent = dynamic_cast<const Node*>(p.getParent().get());
    if (!parent)
        return inParent;
    const Math::Matrix4& world = parent->getWorldMatrix();
    return {world.get(0, 0) * inParent.x + world.get(0, 1) * inParent.y + world.get(0, 2) * inParent.z,
            world.get(1, 0) * inParent.x + world.get(1, 1) * inParent.y + world.get(1, 2) * inParent.z,
            world.get(2, 0) * inParent.x + world.get(2, 1) * inParent.y + world.get(2, 2) * inParent.z};
}

} // namespace

void IKJoint::read(std::istream& in)
{
    Node::read(in);
    const auto record = Core::readBytes(in, kRecordBytes, "IKJoint \"" + getName() + "\" record");
    std::istringstream fields(std::string(reinterpret_cast<const char*>(record.get()), kRecordBytes));
    readAxes(fields, translate_);
    readAxes(fields, rotate_);
}

void IKJoint::write(std::ostream& out)
{
    Node::write(out);
    writeAxes(out, translate_);
    writeAxes(out, rotate_);
}

Node* IKJoint::getParentNode() const
{
    return dynamic_cast<Node*>(getParent().get());
}

Math::Vector3 IKJoint::getParentAxis(int axis) const
{
    const Node* parent = getParentNode();
    if (!parent) {
        Math::Vector3 unit;
        unit[axis] = 1;
        return unit;
    }
    const Math::Matrix4& world = parent->getWorldMatrix();
    return {world.get(0, axis), world.get(1, axis), world.get(2, axis)};
}

void IKJoint::updateParentTransform()
{
    if (Node* parent = getParentNode())
        parent->updateTransform();
}

bool IKJoint::translateStep(int axis, const IKGoalList& goals)
{
    Node* parent = getParentNode();
    return parent && translateStep(*parent, axis, goals);
}

bool IKJoint::rotateStep(int axis, const IKGoalList& goals)
{
    Node* parent = getParentNode();
    return parent && rotateStep(*parent, axis, goals);
}

bool IKJoint::translateStep(Node& parent, int axis, const IKGoalList& goals)
{
    const Math::Matrix4& world = parent.getWorldMatrix();
    const Math::Vector3 a(world.get(0, axis), world.get(1, axis), world.get(2, axis));

    float before = 0, num = 0, den = 0;
    for (const IKGoal* goal : goals) {
        if (!goal->getEffector())
            continue; // nothing there to move
        const Math::Vector3 d = goal->getGoalPosition() - goal->getEffectorPosition();
        before += d.dot(d);
        num += a.dot(d) * goal->getWeight();
        den += goal->getWeight();
    }
    if (std::fabs(den) <= kTinyWeight)
        return false;

    Math::Vector3 position = parent.getPosition();
    float step = num / den;
    const float value = limitStep(translate_, axis, position[axis], step);

    // Every effector is taken to move along the parent's own axis.
    const Math::Vector3 shift = a * step;
    float after = 0;
    for (const IKGoal* goal : goals) {
        if (!goal->getEffector())
            continue; // nothing there to move
        const Math::Vector3 d = goal->getGoalPosition() - (goal->getEffectorPosition() + shift);
        after += d.dot(d);
    }
    if (!keeps(before, after, value))
        return false;
    position[axis] = value;
    parent.setPosition(position);
    return true;
}

bool IKJoint::rotateStep(Node& parent, int axis, const IKGoalList& goals)
{
    const Math::Vector3 a = turnAxis(parent, axis).normalize();
    const Math::Vector3 pivot = parent.getWorldMatrix() * parent.getPivotPoint();

    float before = 0, s = 0, c = 0;
    for (const IKGoal* goal : goals) {
        if (!goal->getEffector())
            continue; // nothing there to move
        const Math::Vector3 e = goal->getEffectorPosition();
        const Math::Vector3 g = goal->getGoalPosition() - pivot;
        const Math::Vector3 r = e - pivot;
        const Math::Vector3 d = g - r;
        before += d.dot(d);
        const Math::Vector3 u = a.cross(r).normalize();
        const Math::Vector3 w = a.cross(a.cross(r)).normalize();
        s += g.dot(u) * goal->getWeight();
        c -= g.dot(w) * goal->getWeight();
    }
    if (s * s + c * c <= kTinyWeight)
        return false;

    // The turn by `angle` about a is the Euler component lowered by `angle`.
    Math::Vector3 rotation = parent.getRotation();
    float change = -std::atan2(s, c);
    const float value = limitStep(rotate_, axis, rotation[axis], change);
    Math::Matrix4 turn;
    Math::Matrix4::rotationAxis(turn, a, -change);

    float after = 0;
    for (const IKGoal* goal : goals) {
        if (!goal->getEffector())
            continue; // nothing there to move
        const Math::Vector3 moved = pivot + turn * (goal->getEffectorPosition() - pivot);
        const Math::Vector3 d = goal->getGoalPosition() - moved;
        after += d.dot(d);
    }
    if (!keeps(before, after, value))
        return false;
    rotation[axis] = value;
    parent.setRotation(rotation);
    return true;
}

} // namespace SG

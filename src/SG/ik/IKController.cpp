#include "SG/ik/IKController.h"

#include "Core/stream/Stream.h"

#include <algorithm>
#include <istream>
#include <limits>
#include <stdexcept>

namespace SG {

namespace {

Node* sceneParent(const Node& node)
{
    return dynamic_cast<Node*>(node.getParent().get());
}

// Scene nodes from the root down to the node, the node included.
double depthOf(const Node* node)
{
    double depth = 0;
    for (; node; node = sceneParent(*node))
        ++depth;
    return depth;
}

template <class T>
void addUnique(std::vector<T*>& list, T* item)
{
    if (item && std::find(list.begin(), list.end(), item) == list.end())
        list.push_back(item);
}

template <class T>
void removeItem(std::vector<T*>& list, T* item)
{
    const auto found = std::find(list.begin(), list.end(), item);
    if (found != list.end())
        list.erase(found);
}

// Turns names read into the first nodes of type T below the root.
template <class T>
void resolveNames(const Core::Ref<Core::Node>& root, std::vector<std::string>& names, std::vector<T*>& list)
{
    if (names.empty())
        return;
    list.clear();
    list.reserve(names.size());
    for (const std::string& name : names)
        if (root)
            addUnique(list, dynamic_cast<T*>(root->findNode(name).get()));
    names.clear();
}

template <class T>
void writeNames(std::ostream& out, const std::vector<std::string>& names, const std::vector<T*>& list)
{
    if (!names.empty()) {
        Core::writeU32(out, static_cast<uint32_t>(names.size()));
        for (const std::string& name : names)
            Core::writeString(out, name);
        return;
    }
    Core::writeU32(out, static_cast<uint32_t>(list.size()));
    for (const T* item : list)
        Core::writeString(out, item->getName());
}

} // namespace

IKController::IKController()
{
    joints_.reserve(8);
    parents_.reserve(8);
    goals_.reserve(8);
}

void IKController::resolve(const Core::Ref<Core::Node>& root)
{
    resolveNames(root, jointNames_, joints_);
    resolveNames(root, goalNames_, goals_);
    listChanged();
}

void IKController::listChanged()
{
    parents_.resize(joints_.size());
    fresh_.resize(joints_.size());
}

// Recomputes the transforms on the path from just below `top` down to `node`, parents
// first (from the root when `top` is null), and notes the joints' parents it passes.
// Returns false, touching nothing, when `top` is not an ancestor of `node`.
bool IKController::refreshPath(const Node* top, Node& node)
{
    if (&node == top)
        return true;
    Node* parent = sceneParent(node);
    if (parent ? !refreshPath(top, *parent) : top != nullptr)
        return false;
    node.updateTransform();
    for (size_t j = 0; j < parents_.size(); ++j)
        if (parents_[j] == &node)
            fresh_[j] = 1;
    return true;
}

void IKController::update(float)
{
    for (size_t k = 0; k < joints_.size(); ++k) {
        parents_[k] = joints_[k]->getParentNode();
        if (parents_[k]) {
            parents_[k]->setRotation(Math::Vector3());
            parents_[k]->updateTransform();
        }
    }
    // Goals and effectors are read from their world matrices: bring them up to the reset
    // pose (and to nodes not yet updated in this frame) before planning from them.
    for (IKGoal* goal : goals_) {
        refreshPath(nullptr, *goal);
        if (goal->getEffector())
            refreshPath(nullptr, *goal->getEffector());
    }

    const size_t count = joints_.size();
    for (int32_t pass = 0; pass < iterations_; ++pass) {
        for (size_t i = 0; i < count; ++i) {
            const size_t k = order_ != 0 ? i : count - 1 - i;
            IKJoint& joint = *joints_[k];
            Node* parent = parents_[k];
            if (!parent)
                continue; // a joint without a scene-node parent never steps
            for (int axis = 0; axis < 3; ++axis)
                if (joint.isTranslateEnabled(axis) && joint.translateStep(*parent, axis, goals_))
                    refreshAfterStep(k);
            for (int axis = 0; axis < 3; ++axis)
                if (joint.isRotateEnabled(axis) && joint.rotateStep(*parent, axis, goals_))
                    refreshAfterStep(k);
        }
    }
}

Core::FrameCost IKController::frameCost() const
{
    double axes = 0;
    for (const IKJoint* joint : joints_)
        for (int axis = 0; axis < 3; ++axis)
            axes += double(joint->isTranslateEnabled(axis)) + double(joint->isRotateEnabled(axis));
    double perStep = double(joints_.size());
    double reset = double(joints_.size());
    for (const IKGoal* goal : goals_) {
        const double effectorDepth = depthOf(goal->getEffector());
        perStep += 2 + 2 * effectorDepth;
        reset += 2 * (depthOf(goal) + effectorDepth);
    }
    Core::FrameCost cost;
    cost.updates = reset + double(iterations_) * axes * perStep;
    return cost;
}

void IKController::refreshAfterStep(size_t k)
{
    // The moved node, the nodes between it and each effector, then the parents of the
    // joints after it that no such path passed (a path already refreshed them, parents
    // first, whatever the list order).
    Node* moved = parents_[k];
    moved->updateTransform();
    std::fill(fresh_.begin(), fresh_.end(), 0);
    for (IKGoal* goal : goals_)
        if (goal->getEffector())
            refreshPath(moved, *goal->getEffector());
    for (size_t j = k + 1; j < parents_.size(); ++j)
        if (parents_[j] && !fresh_[j])
            parents_[j]->updateTransform();
}

void IKController::readNames(std::istream& in, std::vector<std::string>& names, uint32_t limit, const char* kind)
{
    const std::string what = "IKController \"" + getName() + "\": " + kind + " names";
    const uint32_t count = Core::readU32(in);
    Core::checkCount(in, count, 1, what);
    if (count > limit)
        throw std::runtime_error(what + ": " + std::to_string(count) + " names, at most " + std::to_string(limit));
    names.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        names.push_back(Core::readString(in));
        if (!in)
            throw std::runtime_error(what + ": the stream ends in name " + std::to_string(i) + " of " +
                                     std::to_string(count));
    }
}

void IKController::read(std::istream& in)
{
    Node::read(in);
    joints_.clear();
    parents_.clear();
    goals_.clear();
    jointNames_.clear();
    goalNames_.clear();
    readNames(in, jointNames_, kMaxJoints, "joint");
    readNames(in, goalNames_, std::numeric_limits<uint32_t>::max(), "goal");
}

void IKController::write(std::ostream& out)
{
    Node::write(out);
    writeNames(out, jointNames_, joints_);
    writeNames(out, goalNames_, goals_);
}

void IKController::addJoint(IKJoint* joint)
{
    addUnique(joints_, joint);
    listChanged();
}

void IKController::removeJoint(IKJoint* joint)
{
    removeItem(joints_, joint);
    listChanged();
}
void IKController::addGoal(IKGoal* goal) { addUnique(goals_, goal); }
void IKController::removeGoal(IKGoal* goal) { removeItem(goals_, goal); }

void IKController::setIterations(int32_t n)
{
    iterations_ = std::clamp(n, 1, kMaxIterations);
}

} // namespace SG

/*
 * Carries a scene node through its life: streaming, resolving, the per-frame update, cost estimate
 * and drawing. The tree methods handle the node itself first and then recurse into its scene
 * children, which the update relies on because a child's world transform is built from its
 * parent's. Controllers are owned in a list and point back to the node as their owner; the
 * transform controller among them is also remembered apart, to answer queries at other times. A
 * frame's update has to precede whatever uses the world matrix or bounds.
 */
#include "SG/core/Node.h"

#include "Core/budget/FrameActivity.h"
#include "Core/stream/ClassRegistry.h"
#include "Core/stream/Stream.h"
#include "Core/variables/VariableMap.h"
#include "SG/core/Controller.h"
#include "SG/core/StreamCheck.h"
#include "SG/core/StreamFields.h"
#include "SG/core/TransformController.h"

#include <algorithm>
#include <stdexcept>

namespace SG {

namespace {

// Index of the largest component; strict comparisons keep the lower index on ties.
int largestComponent(const Math::Vector3& v)
{
    // For (2, 5, 5), y beats x and z does not beat y, so the result is 1.
    int picked = 0;
    if (v[1] > v[0])
        picked = 1;
    if (v[2] > v[picked])
        picked = 2;
    return picked;
}

} // namespace

Node::Node() = default;

Node::~Node()
{
    // Someone else may still hold a reference to a controller, so it can outlive the node. With
    // its owner cleared, ownerAs gives null instead of a dead node.
    for (Core::Ref<Controller>& controller : controllers_)
        controller->setOwner(nullptr);
}

void Node::read(std::istream& in)
{
    Core::Node::read(in);
    // The base read accepts other kinds of Core::Node, so the children are tested here. The typeid
    // is taken through a reference to a polymorphic object, so the message names the child's
    // actual class.
    for (const Core::Ref<Core::Node>& child : getChildren())
        if (const Core::Node& other = *child; !dynamic_cast<const Node*>(&other))
            throw std::runtime_error("scene node '" + getName() + "': child '" + other.getName() + "' is a " +
                                     Core::ClassRegistry::instance().className(typeid(other)) +
                                     ", not a scene node");
    lit_ = Core::readBool(in);
    castsShadows_ = Core::readBool(in);
    pivot_ = readVector3(in);
    position_ = readVector3(in);
    scale_ = readVector3(in);
    rotation_ = readVector3(in);
    const uint32_t count = Core::readU32(in);
    // The check stands after the count and before the loop, so that the count is not used until
    // the stream has been checked.
    checkStream(in, "scene node '" + getName() + "'");
    for (uint32_t i = 0; i < count; ++i)
        addController(Core::readObject<Controller>(in));
}

void Node::write(std::ostream& out)
{
    Core::Node::write(out);
    Core::writeBool(out, lit_);
    Core::writeBool(out, castsShadows_);
    writeVector3(out, pivot_);
    writeVector3(out, position_);
    writeVector3(out, scale_);
    writeVector3(out, rotation_);
    Core::writeU32(out, static_cast<uint32_t>(controllers_.size()));
    for (const Core::Ref<Controller>& controller : controllers_)
        Core::writeObject(out, controller);
}

// Null for a child that is not a scene node, which is why the tree walks test the result before
// they recurse.
Node* Node::getSceneChild(size_t i) const
{
    return dynamic_cast<Node*>(getChildren()[i].get());
}

void Node::resolveTree(const Core::Ref<Core::Node>& root)
{
    // The node resolves before its controllers, so what they take in their own resolve can depend
    // on the owner's resolved state. The same root is passed down to the whole subtree.
    resolve(root);
    for (const Core::Ref<Controller>& controller : controllers_)
        controller->resolve();
    for (size_t i = 0; i < getChildren().size(); ++i)
        if (Node* child = getSceneChild(i))
            child->resolveTree(root);
}

void Node::updateTree(float timeSec)
{
    {
        const Core::FrameActivity::Scope doing(Core::FrameActivity::kSceneNode, Core::FrameActivity::Verb::Updating,
                                               "node", getName());
        // The order matters: controllers change the fields that updateTransform reads, postUpdate
        // can still adjust them, and the bounds need the new world matrix and scale. The block
        // closes before the children are visited, which ends the activity scope for this node
        // first.
        update(timeSec);
        // By index: a controller may not add controllers, but the list must not be walked
        // through iterators a reallocation could invalidate.
        for (size_t i = 0; i < controllers_.size(); ++i)
            controllers_[i]->apply(timeSec);
        postUpdate(timeSec);
        updateTransform();
        updateWorldBounds();
    }
    for (size_t i = 0; i < getChildren().size(); ++i)
        if (Node* child = getSceneChild(i))
            child->updateTree(timeSec);
}

Core::FrameCost Node::repeatDrawCost() const
{
    Core::FrameCost cost = frameCost();
    // Everything in the node's frame cost counts again for a repeated draw except the bytes.
    cost.bytes = 0;
    return cost;
}

Core::FrameCost Node::treeFrameCost() const
{
    Core::FrameCost cost = frameCost();
    // Every parameter is evaluated once a frame: a node's own, if it has a map, and each
    // controller's.
    if (const auto* parameters = dynamic_cast<const Core::VariableMap*>(this))
        cost += parameters->evaluationCost();
    // A controller costs its own work plus the evaluation of its variables, whether or not that
    // work ends up changing the node.
    for (const Core::Ref<Controller>& controller : controllers_)
        cost += controller->frameCost() + controller->evaluationCost();
    for (size_t i = 0; i < getChildren().size(); ++i)
        if (const Node* child = getSceneChild(i))
            cost += child->treeFrameCost();
    return cost;
}

void Node::drawTree(Rend::Renderer* renderer)
{
    {
        const Core::FrameActivity::Scope doing(Core::FrameActivity::kSceneNode, Core::FrameActivity::Verb::Drawing,
                                               "node", getName());
        draw(renderer);
    }
    for (size_t i = 0; i < getChildren().size(); ++i)
        if (Node* child = getSceneChild(i))
            child->drawTree(renderer);
}

void Node::updateTransform()
{
    Math::Matrix4 translate, pivot, unpivot, rotate, scale;
    Math::Matrix4::translation(translate, position_);
    Math::Matrix4::translation(pivot, pivot_);
    Math::Matrix4::translation(unpivot, -pivot_);
    Math::Matrix4::rotationYXZ(rotate, rotation_.x, rotation_.y, rotation_.z);
    Math::Matrix4::scaling(scale, scale_);
    // Read from the right: move the pivot to the origin, scale, rotate, move back, then place.
    // With pivot (1, 0, 0), scale 2 and no rotation or position, the point (1, 0, 0) stays put and
    // (2, 0, 0) goes to (3, 0, 0).
    localMatrix_ = translate * pivot * rotate * scale * unpivot;

    // The parent's world values are used as they stand, so the parent must have been updated
    // first. Scales multiply per component and rotation angles add: a parent at 30 and a child at
    // 15 about the same axis give 45.
    const Node* parent = dynamic_cast<const Node*>(getParent().get());
    if (parent) {
        worldMatrix_ = parent->worldMatrix_ * localMatrix_;
        worldScale_ = parent->worldScale_.multiply(scale_);
        worldRotation_ = parent->worldRotation_ + rotation_;
    } else {
        worldMatrix_ = localMatrix_;
        worldScale_ = scale_;
        worldRotation_ = rotation_;
    }
    // The last column is where the local origin lands, which need not be position_: in the pivot
    // example above it is (-1, 0, 0).
    worldPosition_ = {worldMatrix_.get(0, 3), worldMatrix_.get(1, 3), worldMatrix_.get(2, 3)};
}

void Node::updateWorldBounds()
{
    // A sphere has one radius, so the largest scale component sets it: radius 2 under scale (1, 3,
    // 2) becomes 6.
    const float radius = bounds_.getRadius() * worldScale_[largestComponent(worldScale_)];
    worldBounds_.set(worldMatrix_ * bounds_.getCenter(), radius);
}

void Node::addController(const Core::Ref<Controller>& controller)
{
    // A null or an already attached controller is ignored, so none is applied twice in a frame.
    if (!controller || std::find(controllers_.begin(), controllers_.end(), controller) != controllers_.end())
        return;
    controller->setOwner(this);
    controllers_.push_back(controller);
    // A later transform controller replaces an earlier one for the timed queries, though both stay
    // in the list and are applied.
    if (Core::Ref<TransformController> transform = Core::refCast<TransformController>(controller))
        transformController_ = transform;
}

void Node::removeController(const Core::Ref<Controller>& controller)
{
    // A null is not found, since addController lets none in, so the code below has a real
    // controller to detach.
    auto it = std::find(controllers_.begin(), controllers_.end(), controller);
    if (it == controllers_.end())
        return;
    controller->setOwner(nullptr);
    controllers_.erase(it);
    // A removed transform controller no longer drives get…At; the last one left does.
    if (Core::Ref<Controller>(transformController_) == controller) {
        transformController_ = nullptr;
        // The loop runs on to the end without stopping at a match, so the last one in the list
        // wins, the same rule as in addController.
        for (const Core::Ref<Controller>& left : controllers_)
            if (Core::Ref<TransformController> transform = Core::refCast<TransformController>(left))
                transformController_ = transform;
    }
}

Core::Ref<Controller> Node::findController(const std::string& name) const
{
    // Names need not be unique; the one attached earliest is returned.
    for (const Core::Ref<Controller>& controller : controllers_)
        if (controller->getName() == name)
            return controller;
    return nullptr;
}

Math::Vector3 Node::getPivotPointAt(float timeSec) const
{
    // Without a transform controller the time plays no part and the stored value is returned. Like
    // the three queries below, this gives the node's own local value, not the world one.
    return transformController_ ? transformController_->getPivotPointAt(timeSec) : pivot_;
}

Math::Vector3 Node::getPositionAt(float timeSec) const
{
    return transformController_ ? transformController_->getPositionAt(timeSec) : position_;
}

Math::Vector3 Node::getScaleAt(float timeSec) const
{
    return transformController_ ? transformController_->getScaleAt(timeSec) : scale_;
}

Math::Vector3 Node::getRotationAt(float timeSec) const
{
    return transformController_ ? transformController_->getRotationAt(timeSec) : rotation_;
}

} // namespace SG

/*
 * Links a goal to its reference and effector nodes, first read as names and turned into pointers
 * by resolve. Once a link is set, its node's current name is written in place of the stored one,
 * so a renamed node stays linked after saving.
 */
#include "SG/ik/IKGoal.h"

#include "Core/stream/Stream.h"

namespace SG {

namespace {

// A name that finds nothing keeps the old node; one that finds a non-scene node clears it.
void resolveName(const Core::Ref<Core::Node>& root, const std::string& name, Node*& node)
{
    if (!root)
        return;
    const Core::Ref<Core::Node> found = root->findNode(name);
    // The counted reference ends with this function; the plain pointer relies on the tree to keep
    // the node alive.
    if (found)
        node = dynamic_cast<Node*>(found.get());
}

const std::string& nameOf(const Node* node, const std::string& storedName)
{
    return node ? node->getName() : storedName;
}

} // namespace

void IKGoal::resolve(const Core::Ref<Core::Node>& root)
{
    resolveName(root, referenceName_, reference_);
    resolveName(root, effectorName_, effector_);
}

void IKGoal::read(std::istream& in)
{
    Node::read(in);
    referenceName_ = Core::readString(in);
    effectorName_ = Core::readString(in);
    weight_ = Core::readFloat(in);
}

void IKGoal::write(std::ostream& out)
{
    Node::write(out);
    Core::writeString(out, nameOf(reference_, referenceName_));
    Core::writeString(out, nameOf(effector_, effectorName_));
    Core::writeFloat(out, weight_);
}

Math::Vector3 IKGoal::getEffectorPosition() const
{
    return effector_ ? effector_->getWorldPosition() : Math::Vector3();
}

float IKGoal::getReferenceDistanceSquared() const
{
    if (!reference_ || !effector_)
        return 0;
    const Math::Vector3 d = effector_->getWorldPosition() - reference_->getWorldPosition();
    // Left squared, without a root: an offset of (3, 4, 0) gives 25.
    return d.dot(d);
}

} // namespace SG

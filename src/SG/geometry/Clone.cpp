/*
 * Links a node to another one and passes drawing, bounds and cost through to it. Reading stores
 * only a name; the link is made when resolve looks that name up under the root, so the whole tree
 * must be in place by then. Later uses go through target(), which tests a link to an ancestor
 * afresh each time.
 */
#include "SG/geometry/Clone.h"

#include "Core/stream/Stream.h"
#include "SG/core/StreamCheck.h"

namespace SG {

Clone::Clone()
{
    setDrawable(true);
    setBoundingSphere(Vis::BoundingSphere({0, 0, 0}, 1));
}

bool Clone::hasAncestor(const Core::Node* node) const
{
    for (Core::Ref<Core::Node> parent = getParent(); parent; parent = parent->getParent())
        if (parent.get() == node)
            return true;
    return false;
}

Node* Clone::target() const
{
    if (countedTarget_)
        return countedTarget_.get();
    // The stored pointer is compared with the present parents before anyone uses it, so a clone
    // moved out from under that node gets null.
    return ancestorTarget_ && hasAncestor(ancestorTarget_) ? ancestorTarget_ : nullptr;
}

void Clone::setTarget(const Core::Ref<Node>& node)
{
    // A null node passes this cast test and goes on to clear the link; a clone leaves the earlier
    // target in place.
    if (dynamic_cast<Clone*>(node.get()))
        return;
    const bool ownsThis = node && hasAncestor(node.get());
    ancestorTarget_ = ownsThis ? node.get() : nullptr;
    countedTarget_ = ownsThis ? nullptr : node;
    if (!node) {
        setBoundingSphere(Vis::BoundingSphere({0, 0, 0}, 1));
        return;
    }
    if (node->isTransparent())
        setTransparent();
    else
        setOpaque();
    setBoundingSphere(node->getBoundingSphere());
}

void Clone::resolve(const Core::Ref<Core::Node>& root)
{
    if (!root)
        return;
    // An empty name stands for "no target", as written for a clone without one.
    setTarget(targetName_.empty() ? nullptr : Core::refCast<Node>(root->findNode(targetName_)));
}

void Clone::update(float)
{
    // Without a target the last sphere stays.
    if (Node* node = target())
        setBoundingSphere(node->getBoundingSphere());
}

void Clone::draw(Rend::Renderer* renderer)
{
    if (Node* node = target())
        node->draw(renderer);
}

Core::FrameCost Clone::frameCost() const
{
    const Node* node = target();
    if (!node || dynamic_cast<const Clone*>(node))
        return {};
    return node->repeatDrawCost();
}

void Clone::read(std::istream& in)
{
    Node::read(in);
    targetName_ = Core::readString(in);
    checkStream(in, "clone '" + getName() + "'");
}

void Clone::write(std::ostream& out)
{
    Node::write(out);
    const Node* node = target();
    targetName_ = node ? node->getName() : std::string();
    Core::writeString(out, targetName_);
}

} // namespace SG

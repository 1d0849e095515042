/*
 * Maintains the links of a tree and walks them. Children are held by counted references and the
 * parent by a plain pointer, so adding, removing and destroying must each update both sides. Init,
 * release and search visit a node before its children, and loading attaches children through
 * addChild, which sets their parent links too.
 */
#include "Core/Node.h"

#include "Core/stream/ClassRegistry.h"
#include "Core/stream/Stream.h"

#include <algorithm>

namespace Core {

Node::~Node()
{
    // A child added to another parent since then points there, and that link must survive.
    for (auto& child : children_)
        if (child->parent_ == this)
            child->parent_ = nullptr;
}

void Node::initTree()
{
    init();
    // The size is read again at each step, so children appended by an init are initialised too.
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->initTree();
}

void Node::releaseTree()
{
    release();
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->releaseTree();
}

void Node::read(std::istream& in)
{
    name_ = readString(in);
    const uint32_t count = readU32(in);
    for (uint32_t i = 0; i < count; ++i)
        addChild(readObject<Node>(in));
}

void Node::write(std::ostream& out)
{
    writeString(out, name_);
    writeU32(out, static_cast<uint32_t>(children_.size()));
    for (auto& child : children_)
        writeObject(out, child);
}

void Node::addChild(const Ref<Node>& child)
{
    if (!child || std::find(children_.begin(), children_.end(), child) != children_.end())
        return;
    child->parent_ = this;
    children_.push_back(child);
}

void Node::removeChild(const Ref<Node>& child)
{
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end())
        return;
    // `child` may refer to an entry of children_ itself, which the erase moves or destroys.
    Ref<Node> keep = *it; // alive until the links are cleared
    children_.erase(it);
    if (keep->parent_ == this)
        keep->parent_ = nullptr;
}

void Node::detach()
{
    // The temporary reference keeps this node alive during the removal; it may be the last one, so
    // no member may be used afterwards.
    if (parent_)
        parent_->removeChild(Ref<Node>(this));
}

Ref<Node> Node::findNode(const std::string& name)
{
    if (name_ == name)
        return Ref<Node>(this);
    for (auto& child : children_)
        if (Ref<Node> found = child->findNode(name))
            return found;
    return Ref<Node>();
}

} // namespace Core

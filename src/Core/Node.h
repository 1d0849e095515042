// Node: a named tree node with ordered, counted children; the base of the track and
// scene trees. Stream form: name, child count, child object frames.
//
// The parent link is a plain back pointer, not a counted one: a counted link both
// ways would keep every tree alive forever. A parent clears its children's links
// when it dies, so getParent() never dangles.
#pragma once

#include "Core/Ref.h"
#include "Core/stream/Streamable.h"

#include <string>
#include <vector>

namespace Core {

class Node : public virtual Streamable {
public:
    using Children = std::vector<Ref<Node>>;

    Node() = default;
    ~Node() override;

    virtual void init() = 0;    // the tree is complete: resolve names, build resources
    virtual void release() = 0; // undo init

    void initTree();    // init on this node, then on each child, depth-first
    void releaseTree(); // release the same way

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }

    // Only for the node whose child list holds this one (or null): that parent clears the
    // link when it dies, and no other node would.
    void setParent(const Ref<Node>& parent) { parent_ = parent.get(); }
    Ref<Node> getParent() const { return Ref<Node>(parent_); }

    Children& getChildren() { return children_; }
    const Children& getChildren() const { return children_; }

    // Appends the child unless it is already in the list; the child's parent becomes
    // this node (it is not taken out of another parent's list).
    void addChild(const Ref<Node>& child);
    // Removes the first entry holding this object and clears its parent.
    void removeChild(const Ref<Node>& child);
    void detach();

    // Depth-first pre-order search: this node, then each child's whole subtree.
    Ref<Node> findNode(const std::string& name);

private:
    std::string name_;
    Node* parent_ = nullptr;
    Children children_;
};

} // namespace Core

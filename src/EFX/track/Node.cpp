#include "EFX/track/Node.h"

#include "Core/budget/FrameActivity.h"
#include "Core/stream/ClassRegistry.h"
#include "Rend/Renderer.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace EFX {

namespace {

// One level of an iterative walk: the node and the index of its next child.
struct WalkFrame {
    Node* node;
    size_t nextChild;
};

// Shared by every walk of the thread. Walks nest strictly (a node's update may walk a
// subtree of its own), so each walk works above the top it found and cuts back to it,
// also when an update throws. Frames are re-read by index: a nested walk may grow the
// vector. Its capacity stays, so steady frames allocate nothing.
std::vector<WalkFrame>& walkStack()
{
    static thread_local std::vector<WalkFrame> stack;
    return stack;
}

} // namespace

class WalkScope {
public:
    WalkScope() : stack_(walkStack()), base_(stack_.size()) {}
    ~WalkScope() { stack_.resize(base_); }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;

    // Visits the root, then every descendant reached through children that satisfy `enter`.
    template <class Enter, class Visit>
    void walk(Node& root, Enter enter, Visit visit)
    {
        visit(root);
        stack_.push_back({&root, 0});
        while (stack_.size() > base_) {
            WalkFrame& frame = stack_.back();
            if (frame.nextChild >= frame.node->getChildren().size()) {
                stack_.pop_back();
                continue;
            }
            Node* child = frame.node->trackChild(frame.nextChild++);
            if (!child || !enter(*child))
                continue;
            visit(*child);
            stack_.push_back({child, 0});
        }
    }

private:
    std::vector<WalkFrame>& stack_;
    size_t base_;
};

namespace {

float sortKey(const Core::Ref<Core::Node>& child)
{
    const Node* n = dynamic_cast<const Node*>(child.get());
    if (!n)
        return -std::numeric_limits<float>::infinity();
    const float start = n->getTimeInterval().getStart();
    return std::isnan(start) ? std::numeric_limits<float>::infinity() : start;
}

} // namespace

Node::Node()
{
    // Parameters that carry the notify flag make this node release and init again.
    Core::VariableMap::setOwner(static_cast<Core::Node*>(this));
}

Node::~Node()
{
    // Take the subtree apart level by level, so a very deep tree built in code does not
    // recurse once per level on destruction: the grandchildren move to a work list and
    // die there childless. Nodes held elsewhere keep their children. This node's own
    // children stay for Core::Node to unlink (no counted link to a dying node is made).
    std::vector<Core::Ref<Core::Node>> pending;
    auto takeChildren = [&pending](Core::Node& parent) {
        Core::Node::Children& children = parent.getChildren();
        for (Core::Ref<Core::Node>& child : children) {
            if (child->getParent().get() == &parent)
                child->setParent(Core::Ref<Core::Node>());
            pending.push_back(std::move(child));
        }
        children.clear();
    };
    for (const Core::Ref<Core::Node>& child : getChildren())
        if (child->getRefCount() == 1)
            takeChildren(*child);
    while (!pending.empty()) {
        Core::Ref<Core::Node> node = std::move(pending.back());
        pending.pop_back();
        if (node->getRefCount() == 1)
            takeChildren(*node);
    }
}

Node* Node::trackChild(size_t i)
{
    Core::Node* child = getChildren()[i].get();
    if (!child)
        return nullptr;
    if (childSlots_.size() <= i)
        childSlots_.resize(getChildren().size());
    ChildSlot& slot = childSlots_[i];
    const std::type_info& type = typeid(*child);
    if (slot.base != child || slot.type != &type)
        slot = {child, &type, dynamic_cast<Node*>(child)};
    return slot.node;
}

void Node::read(std::istream& in)
{
    Core::Node::read(in);
    for (size_t i = 0; i < getChildren().size(); ++i) // so that no frame's walk has to allocate
        trackChild(i);
    Core::VariableMap::read(in);
    interval_.read(in);
    if (!in) // a stream cut inside the last floats would otherwise leave a zero end unnoticed
        throw std::runtime_error("track node \"" + getName() + "\": stream ends inside its time interval");
}

void Node::write(std::ostream& out)
{
    // Each level of the tree is written by a nested call. A tree deeper than any reader
    // accepts (the object stream's nesting limit) is refused here, before it could
    // exhaust the call stack.
    static thread_local int depth = 0;
    if (depth >= Core::ClassRegistry::maxNesting)
        throw std::runtime_error("track node \"" + getName() + "\": tree nested deeper than " +
                                 std::to_string(Core::ClassRegistry::maxNesting) + " levels");
    struct Nest {
        Nest() { ++depth; }
        ~Nest() { --depth; }
    } nest;
    Core::Node::write(out);
    Core::VariableMap::write(out);
    interval_.write(out);
}

void Node::updateTree(float timeSec)
{
    WalkScope().walk(
        *this, [timeSec](const Node& n) { return n.isActive(timeSec); },
        [timeSec](Node& n) {
            const Core::FrameActivity::Scope doing(Core::FrameActivity::kTrackNode, Core::FrameActivity::Verb::Updating,
                                                   n.kindName(), n.getName());
            n.update(timeSec);
        });
}

void Node::renderTree(Rend::Renderer* renderer, float timeSec)
{
    WalkScope().walk(
        *this, [timeSec](const Node& n) { return n.isActive(timeSec); },
        [renderer, timeSec](Node& n) {
            const Core::FrameActivity::Scope doing(Core::FrameActivity::kTrackNode, Core::FrameActivity::Verb::Drawing,
                                                   n.kindName(), n.getName());
            n.render(renderer, timeSec);
            if (n.draws())
                Core::FrameActivity::noteDrawn(n.kindName(), n.getName());
            if (renderer)
                renderer->finishDrawing(); // in frames set to; see Renderer::finishDrawing
        });
}

void Node::shiftTime(float dt)
{
    WalkScope().walk(
        *this, [](const Node&) { return true; },
        [dt](Node& n) {
            n.interval_ += dt;
            n.Core::VariableMap::shiftTime(dt);
        });
}

void Node::scaleTime(float factor)
{
    // Each node stretches about its own start after its ancestors moved it (every child
    // c of a node with start s first moves by (factor - 1) * (c.start - s), together with
    // its subtree), which maps every instant t of the subtree to s + factor * (t - s).
    // The moves a node inherits are summed on the way down and applied once, so the
    // edit takes one pass however deep the tree is.
    struct Pending {
        Node* node;
        float shift; // the sum of the moves its ancestors gave its subtree
    };
    std::vector<Pending> pending{{this, 0.0f}};
    while (!pending.empty()) {
        const Pending p = pending.back();
        pending.pop_back();
        Node& node = *p.node;
        node.interval_ += p.shift;
        node.Core::VariableMap::shiftTime(p.shift);
        const float start = node.interval_.getStart();
        node.interval_.setEnd(start + (node.interval_.getEnd() - start) * factor);
        node.Core::VariableMap::scaleTime(start, factor);
        for (size_t i = 0; i < node.getChildren().size(); ++i) {
            if (Node* child = node.trackChild(i)) {
                const float childStart = child->interval_.getStart() + p.shift;
                pending.push_back({child, p.shift + (factor - 1.0f) * (childStart - start)});
            }
        }
    }
}

void Node::updateChildOrder(const Core::Ref<Core::Node>& child)
{
    const Children& children = getChildren();
    if (std::find(children.begin(), children.end(), child) != children.end())
        sortChildren();
}

void Node::sortChildren()
{
    Children& children = getChildren();
    std::stable_sort(children.begin(), children.end(),
                     [](const Core::Ref<Core::Node>& a, const Core::Ref<Core::Node>& b) {
                         return sortKey(a) < sortKey(b);
                     });
}

} // namespace EFX

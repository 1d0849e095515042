// Collector: gathers the nodes of a scene tree into a list, in depth-first pre-order, as
// its subclass's visit decides node by node. A switch is descended into through its
// active child only. Collecting allocates nothing once the list has grown to its size.
#pragma once

#include "Core/Ref.h"
#include "SG/core/Node.h"
#include "SG/scene/NodeClassCache.h"

#include <vector>

namespace SG {

class Collector {
public:
    using NodeList = std::vector<Core::Ref<Node>>;

    // Flags a visit returns.
    enum VisitFlags : int { kCollect = 1, kDescend = 2 };

    Collector();
    explicit Collector(const Core::Ref<Node>& root);
    virtual ~Collector();

    void setRoot(const Core::Ref<Node>& root) { root_ = root; }
    const Core::Ref<Node>& getRoot() const { return root_; }

    // Appends to `list` what the tree below the root yields; nothing without a root.
    void collect(NodeList& list);
    void visitTree(const Core::Ref<Node>& node, NodeList& list);

    virtual int visit(const Core::Ref<Node>& node) = 0; // kCollect | kDescend bits

private:
    void visitNode(Node* node, NodeList& list);

    Core::Ref<Node> root_;
    NodeClassCache classes_;
};

} // namespace SG

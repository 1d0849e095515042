/*
 * Walks a tree recursively and lets the subclass's visit steer it: one flag appends the node ahead
 * of its children, the other continues below it. Results are appended, so a caller wanting a fresh
 * list clears it first.
 */
#include "SG/scene/Collector.h"

#include "SG/core/Node.h"
#include "SG/core/Switch.h"

namespace SG {

Collector::Collector() = default;

Collector::Collector(const Core::Ref<Node>& root) : root_(root) {}

Collector::~Collector() = default;

void Collector::collect(NodeList& list)
{
    if (root_)
        visitTree(root_, list);
}

void Collector::visitTree(const Core::Ref<Node>& node, NodeList& list)
{
    visitNode(node.get(), list);
}

void Collector::visitNode(Node* node, NodeList& list)
{
    // Ends the branch for an empty reference, a switch without an active child, or a child that
    // sceneNode turned into null.
    if (!node)
        return;
    const int flags = visit(Core::Ref<Node>(node));
    if (flags & kCollect)
        list.emplace_back(node);
    if (!(flags & kDescend))
        return;
    if (Switch* toggle = classes_.asSwitch(node)) {
        visitNode(toggle->getActiveChild().get(), list);
        return;
    }
    for (const Core::Ref<Core::Node>& child : node->getChildren())
        visitNode(classes_.sceneNode(child.get()), list);
}

} // namespace SG

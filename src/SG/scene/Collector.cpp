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
    if (!node)
        return;
    const int flags = visit(Core::Ref<Node>(node));
    if (flags & kCollect)
        list.emplace_back(node);
    if (!(flags & kDescend))
        return;
    if (auto* toggle = dynamic_cast<Switch*>(node)) {
        visitNode(toggle->getActiveChild().get(), list);
        return;
    }
    for (size_t i = 0; i < node->getChildren().size(); ++i)
        visitNode(node->getSceneChild(i), list);
}

} // namespace SG

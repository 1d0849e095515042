#include "SG/scene/NodeClassCache.h"

#include "SG/core/Node.h"
#include "SG/core/Switch.h"

namespace SG {

const NodeClassCache::Facts& NodeClassCache::factsOf(Core::Node& node)
{
    const std::type_info* type = &typeid(node);
    for (const Facts& f : facts_)
        if (f.type == type)
            return f;
    Facts& f = facts_[next_];
    next_ = (next_ + 1) % facts_.size();
    f.type = type;
    f.sceneNode = dynamic_cast<Node*>(&node) != nullptr;
    f.isSwitch = dynamic_cast<Switch*>(&node) != nullptr;
    return f;
}

Node* NodeClassCache::sceneNode(Core::Node* node)
{
    // Core::Node is a plain (non-virtual) base of SG::Node, so once the class is known to be
    // a scene node the static downcast is exact.
    return node && factsOf(*node).sceneNode ? static_cast<Node*>(node) : nullptr;
}

Switch* NodeClassCache::asSwitch(Node* node)
{
    return factsOf(*node).isSwitch ? static_cast<Switch*>(node) : nullptr;
}

} // namespace SG

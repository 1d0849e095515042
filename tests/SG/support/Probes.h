// Test-only scene classes: a node and a controller that record their calls in one shared
// log, registered as "ProbeNode" and "ProbeController" by registerProbes.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/core/Controller.h"
#include "SG/core/Node.h"

#include <string>
#include <vector>

namespace SGProbes {

// A static local of an inline function is one object across the program, so probes used from
// different source files append to the same vector, in call order.
inline std::vector<std::string>& log()
{
    static std::vector<std::string> entries;
    return entries;
}

class ProbeNode : public SG::Node {
public:
    void resolve(const Core::Ref<Core::Node>& root) override { log().push_back("resolve " + getName()); }
    void update(float timeSec) override
    {
        log().push_back("update " + getName());
        // Samples the parent's world x at the moment of this update, which shows whether the
        // parent was placed before its child. Without a parent that is an SG::Node the field keeps
        // its earlier value, -1 at the start.
        if (const SG::Node* parent = dynamic_cast<const SG::Node*>(getParent().get()))
            parentWorldXSeen = parent->getWorldPosition().x;
    }
    void postUpdate(float timeSec) override { log().push_back("postUpdate " + getName()); }
    void draw(Rend::Renderer*) override { log().push_back("draw " + getName()); }

    float parentWorldXSeen = -1;
};

class ProbeController : public SG::Controller {
public:
    void apply(float timeSec) override
    {
        // A null owner, or one that is not an SG::Node, is logged as "without owner".
        const SG::Node* owner = dynamic_cast<const SG::Node*>(getOwner().get());
        log().push_back("apply " + getName() + (owner ? " on " + owner->getName() : " without owner"));
    }
};

inline void registerProbes()
{
    Core::ClassRegistry& registry = Core::ClassRegistry::instance();
    registry.registerClass<ProbeNode>("ProbeNode");
    registry.registerClass<ProbeController>("ProbeController");
    // The log is static and outlives a test, so it is emptied here to keep one test's entries out
    // of the next.
    log().clear();
}

inline Core::Ref<ProbeNode> probeNode(const std::string& name)
{
    Core::Ref<ProbeNode> node(new ProbeNode);
    node->setName(name);
    return node;
}

inline Core::Ref<ProbeController> probeController(const std::string& name)
{
    Core::Ref<ProbeController> controller(new ProbeController);
    controller->setName(name);
    return controller;
}

} // namespace SGProbes

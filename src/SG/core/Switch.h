// Switch: a scene node that shows at most one of its children, its active child. The
// collection descends into the active child only (and into nothing without one); the
// update still runs over every child, so hidden subtrees keep animating. The active
// child is not streamed: a switch read from a stream shows nothing until code picks one.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/Ref.h"
#include "SG/core/Node.h"

namespace SG {

class Switch : public Node {
public:
    Switch();

    void setActiveChild(const Core::Ref<Node>& child) { activeChild_ = child; }
    const Core::Ref<Node>& getActiveChild() const { return activeChild_; }

    // The active child's own draw inside whatever matrix is current; nothing without one.
    void draw(Rend::Renderer* renderer) override;

private:
    Core::Ref<Node> activeChild_;
};

using SwitchCreator = Core::CreatorOf<Switch>;

} // namespace SG

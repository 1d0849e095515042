// Clone: stands in for another node of the same tree, found by name when the tree is
// resolved. It draws the target's own geometry (the target's draw) in the clone's frame and
// takes the target's local bounding sphere every update; of the target's flags it borrows
// only the transparent one, when the target is set. Clones are never targets, so a clone
// can never draw itself.
//
// The tree owns both nodes: a target that is one of the clone's ancestors when it is set
// (its parent model, the scene root) is linked without a counted reference, which would keep
// the tree alive forever, and is used only while it is still one of them. Any other target
// is counted.
//
// Stream part after the node part: the target's name. Writing writes the current target's
// name (empty without one) and keeps it as the stored name; an empty name finds no target.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/Ref.h"
#include "SG/core/Node.h"

#include <string>

namespace SG {

class Clone : public Node {
public:
    Clone(); // drawable, unit sphere, no target

    void resolve(const Core::Ref<Core::Node>& root) override; // the first node of the name, root first
    void update(float timeSec) override;                       // the target's sphere again
    void draw(Rend::Renderer* renderer) override;
    // The target's own draw once more (its repeatDrawCost, not its children's: a clone
    // draws only the target): not the bytes it holds nor the vertices its update rebuilds,
    // which a clone does not copy. Clones are never targets, so this never leads to
    // another clone.
    Core::FrameCost frameCost() const override;

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    void setTargetName(const std::string& name) { targetName_ = name; } // found by the next resolve
    const std::string& getTargetName() const { return targetName_; }
    // Ignored for a clone. Otherwise the node (null allowed) becomes the target: the clone
    // copies its transparent flag and its sphere, or takes the unit sphere without one.
    void setTarget(const Core::Ref<Node>& node);
    Core::Ref<Node> getTarget() const { return Core::Ref<Node>(target()); }

private:
    Node* target() const; // null when there is none, or an ancestor target no longer is one
    bool hasAncestor(const Core::Node* node) const;

    std::string targetName_;
    Core::Ref<Node> countedTarget_;
    Node* ancestorTarget_ = nullptr; // owns this clone through the tree
};

using CloneCreator = Core::CreatorOf<Clone>;

} // namespace SG

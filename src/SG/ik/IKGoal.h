// IKGoal: where an inverse-kinematics chain should reach. The goal node's own world
// position is the target; its effector is the node that should get there, and its weight
// is its share in the joints' steps. A first, reference node is resolved and streamed
// but the solve does not read it.
//
// The links to the two nodes are not counted: they point into the scene tree that holds
// the goal and owns every node (counted links inside one tree could form cycles that are
// never freed, a goal whose effector is its own ancestor or another goal). A linked node
// must stay in the tree while it is linked.
//
// Stream form after the node part: reference name, effector name, weight (f32).
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/Ref.h"
#include "Math/Vector3.h"
#include "SG/core/Node.h"

#include <string>
#include <vector>

namespace SG {

class IKGoal : public Node {
public:
    IKGoal() = default;

    // Nodes named by the stream are looked up below the root; a name that finds nothing
    // leaves the reference as it was, one that finds another kind of node clears it.
    void resolve(const Core::Ref<Core::Node>& root) override;

    void read(std::istream& in) override;
    void write(std::ostream& out) override; // names of the resolved nodes, else the stored names

    Math::Vector3 getGoalPosition() const { return getWorldPosition(); }
    Math::Vector3 getEffectorPosition() const; // (0, 0, 0) without an effector

    void setWeight(float weight) { weight_ = weight; }
    float getWeight() const { return weight_; }

    void setReference(Node* node) { reference_ = node; }
    Node* getReference() const { return reference_; }
    void setEffector(Node* node) { effector_ = node; }
    Node* getEffector() const { return effector_; }

    // |effector - reference|² in world space; 0 when either is missing.
    float getReferenceDistanceSquared() const;

private:
    std::string referenceName_;
    Node* reference_ = nullptr;
    std::string effectorName_;
    Node* effector_ = nullptr;
    float weight_ = 0;
};

using IKGoalCreator = Core::CreatorOf<IKGoal>;
using IKGoalList = std::vector<IKGoal*>;

} // namespace SG

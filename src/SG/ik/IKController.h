// IKController: a node that bends and slides a chain of IKJoints every frame so that the
// effectors of its IKGoals reach the goals. Its update resets the joints' parents'
// rotations, then runs `iterations` coordinate-descent passes over the joints (first to
// last, or last to first when `order` is 0), trying translation then rotation steps on
// every enabled axis and keeping those that lower the summed squared goal distance.
// Positions carry over from frame to frame; rotations are found again every update.
// Placed before its chain in the tree, the chain's children draw the solved pose in the
// same frame. The solve allocates nothing.
//
// Stream form after the node part: u32 joint count and that many joint names, then u32
// goal count and the goal names; resolve turns the names into nodes below the scene root.
// iterations and order are not streamed.
//
// A solve costs about joints² x iterations x goals, so a scene may hold at most kMaxJoints
// joint names per controller (read throws std::runtime_error naming the controller
// otherwise), and setIterations keeps 1 <= iterations <= kMaxIterations. Goals are as many
// as the stream holds: each name costs at least its terminating zero, and each goal it
// finds is a node of its own in the scene; frameCost counts what they ask of a solve, so
// that the scene's frame budget bounds them.
//
// The links to joints and goals are not counted: they point into the scene tree that
// holds the controller and owns every node (see IKGoal). A linked node must stay in the
// tree while it is linked.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/Ref.h"
#include "SG/core/Node.h"
#include "SG/ik/IKGoal.h"
#include "SG/ik/IKJoint.h"

#include <cstdint>
#include <string>
#include <vector>

namespace SG {

class IKController : public Node {
public:
    static constexpr uint32_t kMaxJoints = 32;
    static constexpr int32_t kMaxIterations = 256;

    IKController();

    // Fills the joint and goal lists from the names read (first match below the root;
    // duplicates and other kinds of node are dropped). Lists that were not read keep what
    // addJoint and addGoal put in them.
    void resolve(const Core::Ref<Core::Node>& root) override;
    void update(float t) override;
    // The updates of one solve as if every step were kept: per enabled axis of every joint
    // and per pass, each goal read for the step and for its test, the nodes between the
    // moved one and each effector refreshed (at most the effector's depth; two updates
    // each: its transform, and its search among the joints' parents) and the joints after
    // it; and the refresh of every goal and effector from the root before the passes.
    Core::FrameCost frameCost() const override;

    void read(std::istream& in) override;
    void write(std::ostream& out) override; // the resolved lists (the names read, until resolved)

    void addJoint(IKJoint* joint); // appends unless null or listed
    void removeJoint(IKJoint* joint);
    void addGoal(IKGoal* goal);
    void removeGoal(IKGoal* goal);
    const std::vector<IKJoint*>& getJoints() const { return joints_; }
    const IKGoalList& getGoals() const { return goals_; }

    void setIterations(int32_t n);
    int32_t getIterations() const { return iterations_; }
    void setOrder(int32_t order) { order_ = order; }
    int32_t getOrder() const { return order_; }

private:
    void refreshAfterStep(size_t k); // joint k's parent moved
    bool refreshPath(const Node* top, Node& node);
    void listChanged();               // keeps parents_ and fresh_ as long as joints_
    // Refuses a count past `limit` or past what the bytes left can hold.
    void readNames(std::istream& in, std::vector<std::string>& names, uint32_t limit, const char* kind);

    std::vector<IKJoint*> joints_;
    std::vector<Node*> parents_; // of the joints, found once per update
    std::vector<char> fresh_;    // per joint: its parent was refreshed on an effector's path
    std::vector<std::string> jointNames_; // read, waiting for resolve
    IKGoalList goals_;
    std::vector<std::string> goalNames_;
    int32_t iterations_ = 128;
    int32_t order_ = 1;
};

using IKControllerCreator = Core::CreatorOf<IKController>;

} // namespace SG

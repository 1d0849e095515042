// The joint-chain solver: planar chains that reach, straighten towards and stop short of
// their goals, sliding joints, the step rules, and a chain solved in the same frame it is
// drawn.
#include "EFX/track/Sequence.h"
#include "SG/support/IKChains.h"
#include "SG/support/SGFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

using IKChains::Chain;
using Math::Vector3;

namespace {

constexpr float kRoot2 = 1.41421356f;

void expectNear(const Vector3& actual, const Vector3& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

struct Reach {
    const char* name;
    Vector3 goal;
    Vector3 tipEnd; // where the tip ends
    friend void PrintTo(const Reach& c, std::ostream* os) { *os << c.name; }
};

const Reach kReaches[] = {
    {"Up_right", {1, 1, 0}, {1, 1, 0}},
    {"Straight_up", {0, 1.5f, 0}, {0, 1.5f, 0}},
    {"Near_the_root", {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}},
    {"Behind", {-1, 0.2f, 0}, {-1, 0.2f, 0}},
    {"Out_of_reach", {3, 3, 0}, {kRoot2, kRoot2, 0}},
};

// goal, order, joint on the tip
class PlanarChain : public testing::TestWithParam<std::tuple<Reach, int, bool>> {};

TEST_P(PlanarChain, TipEndsAtTheGoalOrAsCloseAsTheChainReaches)
{
    const auto& [reach, order, jointOnTip] = GetParam();
    const Chain c = IKChains::planar(reach.goal, jointOnTip);
    c.ik->setOrder(order);
    c.root->updateTree(0);
    expectNear(c.tip()->getWorldPosition(), reach.tipEnd, 1e-3f);
}

std::string planarCaseName(const testing::TestParamInfo<PlanarChain::ParamType>& info)
{
    const Reach& reach = std::get<0>(info.param);
    return std::string(reach.name) + "_order" + std::to_string(std::get<1>(info.param)) +
           (std::get<2>(info.param) ? "_tip_joint" : "");
}

INSTANTIATE_TEST_SUITE_P(Goals, PlanarChain,
                         testing::Combine(testing::ValuesIn(kReaches), testing::Values(1, 0), testing::Bool()),
                         planarCaseName);

TEST(TenBoneChain, ReachesOrPointsStraightAtItsGoals)
{
    for (const Vector3& goal : {Vector3(0, 2, 0), Vector3(1, 1, 0), Vector3(2.5f, 1, 0)}) {
        const Chain c = IKChains::tenBones(goal);
        c.root->updateTree(0);
        EXPECT_LT(c.error(), 1e-2f) << goal.x << ", " << goal.y;
    }
    const Vector3 far(5, 5, 0);
    const Chain c = IKChains::tenBones(far);
    c.root->updateTree(0);
    EXPECT_NEAR(c.error(), far.length() - 3, 1e-3f);
}

} // namespace

namespace {

TEST(PlanarChain, ElbowLimitHoldsAndTheErrorNeverRisesAboveItsStart)
{
    for (const Vector3& goal : {Vector3(0, 1.5f, 0), Vector3(-1, 0.2f, 0), Vector3(1, 1, 0)}) {
        for (int32_t iterations : {1, 2, 5, 128}) {
            const Chain c = IKChains::planar(goal);
            c.joints[1]->rotation().min.z = -0.3f;
            c.joints[1]->rotation().max.z = 0.3f;
            c.goal->setWeight(0); // a frame at rest
            c.root->updateTree(0);
            const float start = c.error();
            c.goal->setWeight(1);
            c.ik->setIterations(iterations);
            c.root->updateTree(1);
            const float elbow = c.bone(1).getRotation().z;
            EXPECT_GE(elbow, -0.3f);
            EXPECT_LE(elbow, 0.3f);
            EXPECT_LE(c.error(), start + 1e-6f) << goal.x << ", " << goal.y << " after " << iterations;
        }
    }
}

// A node that slides in x and y, its child at (1, 0, 0) the effector, the goal at (2, 3, 0).
Chain slider(float limit)
{
    Chain c = IKChains::chain({{0, 0, 0}, {1, 0, 0}}, {2, 3, 0});
    SG::IKJoint& j = *c.joints[0];
    j.setRotateEnabled(2, false);
    j.setTranslateEnabled(0, true);
    j.setTranslateEnabled(1, true);
    j.translation().min = {-limit, -limit, -limit};
    j.translation().max = {limit, limit, limit};
    return c;
}

TEST(SlidingJoint, MovesTheEffectorOntoTheGoalAndStopsAtItsLimits)
{
    const Chain free = slider(10);
    free.root->updateTree(0);
    expectNear(free.bone(0).getPosition(), {1, 3, 0}, 1e-5f);
    // The effector's position is refreshed after each kept step: the next frame starts
    // where this one ended and has nothing left to do.
    free.root->updateTree(0);
    expectNear(free.bone(0).getPosition(), {1, 3, 0}, 1e-5f);

    const Chain held = slider(0.5f);
    held.root->updateTree(0);
    expectNear(held.bone(0).getPosition(), {0.5f, 0.5f, 0}, 1e-6f);
}

// One joint on node "b0" (placed at `start`, its child "tip" at (1, 0, 0)), sliding in x
// and turning about z, the goal at (2, 0, 0) unless a case moves it.
struct Rule {
    const char* name;
    void (*setUp)(Chain&);
    Vector3 position; // of b0 after one update
    float turn;       // b0's z rotation after it
    friend void PrintTo(const Rule& c, std::ostream* os) { *os << c.name; }
};

Chain ruleChain(const Rule& rule)
{
    Chain c = IKChains::chain({{0, 0, 0}, {1, 0, 0}}, {2, 0, 0});
    c.joints[0]->setTranslateEnabled(0, true);
    rule.setUp(c);
    return c;
}

const Rule kRules[] = {
    {"All_weights_zero_move_nothing",
     [](Chain& c) {
         c.goal->setWeight(0);
         c.moveGoal({0, 3, 0});
         c.bone(0).setPosition({0.5f, 0, 0});
     },
     {0.5f, 0, 0}, 0},
    {"Damping_zero_pulls_back_to_a_crossed_limit",
     [](Chain& c) {
         c.joints[0]->translation().damping.x = 0;
         c.joints[0]->translation().max.x = 1;
         c.bone(0).setPosition({5, 0, 0});
     },
     {1, 0, 0}, 0},
    {"Damping_zero_inside_the_limits_stays",
     [](Chain& c) {
         c.joints[0]->translation().damping.x = 0;
         c.bone(0).setPosition({0.5f, 0, 0});
     },
     {0.5f, 0, 0}, 0},
    {"Limits_zero_propose_zero_kept_when_better",
     [](Chain& c) {
         c.joints[0]->translation().min.x = 0;
         c.joints[0]->translation().max.x = 0;
         c.moveGoal({1.2f, 0, 0});
         c.bone(0).setPosition({0.5f, 0, 0});
     },
     {0, 0, 0}, 0},
    {"Limits_zero_propose_zero_dropped_when_worse",
     [](Chain& c) {
         c.joints[0]->translation().min.x = 0;
         c.joints[0]->translation().max.x = 0;
         c.moveGoal({1.5f, 0, 0});
         c.bone(0).setPosition({0.5f, 0, 0});
     },
     {0.5f, 0, 0}, 0},
    {"Rotations_restart_from_zero_positions_carry_over",
     [](Chain& c) {
         c.goal->setWeight(0);
         c.bone(0).setPosition({0.25f, 0, 0});
         c.bone(0).setRotation({0, 0, 0.7f});
     },
     {0.25f, 0, 0}, 0},
};

class StepRules : public testing::TestWithParam<Rule> {};

TEST_P(StepRules, OneUpdate)
{
    Chain c = ruleChain(GetParam());
    c.root->updateTree(0);
    expectNear(c.bone(0).getPosition(), GetParam().position, 1e-6f);
    EXPECT_NEAR(c.bone(0).getRotation().z, GetParam().turn, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Rules, StepRules, testing::ValuesIn(kRules), caseName<Rule>);

TEST(StepRules, AStepThatLeavesTheErrorUnchangedIsNotKept)
{
    // The goal lies straight above the effector: a slide along x can only keep or raise
    // the error, and a proposed slide of 0 is not a kept step.
    Chain c = IKChains::chain({{0, 0, 0}, {1, 0, 0}}, {1, 2, 0});
    c.root->updateTransform();
    c.bone(0).updateTree(0);
    c.goal->updateTree(0);
    const Vector3 before = c.bone(0).getPosition();
    EXPECT_FALSE(c.joints[0]->translateStep(0, c.ik->getGoals()));
    EXPECT_EQ(c.bone(0).getPosition().x, before.x);
}

TEST(SolvedScene, TheChainDrawsTheSolvedPoseInTheSameFrameEveryFrame)
{
    // The controller stands before the chain: the chain's own update, later in the same
    // pass, builds its matrices from the solved values. Each frame starts from a fresh
    // rest pose; the effector is brought to it before the solve plans, so a goal already
    // reached in the last frame is reached again, not left at the rest pose.
    const Chain c = IKChains::planar({0, 1.5f, 0});
    Core::Ref<SG::Node> model = IKChains::sceneNode("model", {0.1f, 0, 0});
    c.tip()->addChild(model);
    for (int frame = 0; frame < 3; ++frame) {
        c.root->updateTree(static_cast<float>(frame));
        expectNear(c.tip()->getWorldPosition(), {0, 1.5f, 0}, 1e-3f);
        const Math::Matrix4& tip = c.tip()->getWorldMatrix();
        expectNear(model->getWorldPosition(), tip * Vector3(0.1f, 0, 0), 1e-6f);
    }
}

} // namespace

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct Hostile {
    const char* name;
    void (*spoil)(Chain&);
    bool stays; // the chain may not move at all
    friend void PrintTo(const Hostile& c, std::ostream* os) { *os << c.name; }
};

const Hostile kHostile[] = {
    {"NaN_limits", [](Chain& c) { c.joints[1]->rotation().min.z = kNaN; c.joints[1]->rotation().max.z = kNaN; }, false},
    {"Infinite_limits", [](Chain& c) { c.joints[0]->rotation().min.z = -kInf; c.joints[0]->rotation().max.z = kInf; }, false},
    {"Min_above_max", [](Chain& c) { c.joints[1]->rotation().min.z = 1; c.joints[1]->rotation().max.z = -1; }, false},
    {"NaN_damping", [](Chain& c) { c.joints[0]->rotation().damping.z = kNaN; }, false},
    {"NaN_weight", [](Chain& c) { c.goal->setWeight(kNaN); }, true},
    {"Infinite_weight", [](Chain& c) { c.goal->setWeight(kInf); }, false},
    {"NaN_goal", [](Chain& c) { c.moveGoal({kNaN, 1, 0}); }, true},
    {"Infinite_goal", [](Chain& c) { c.moveGoal({kInf, 1, 0}); }, true},
    {"NaN_tip_position", [](Chain& c) { c.tip()->setPosition({kNaN, 0, 0}); }, true},
    {"Sliding_into_infinite_limits",
     [](Chain& c) {
         c.joints[0]->setTranslateEnabled(0, true);
         c.joints[0]->translation().min.x = -kInf;
         c.joints[0]->translation().max.x = kInf;
         c.moveGoal({1e30f, 0, 0});
     },
     false},
    {"No_effector", [](Chain& c) { c.goal->setEffector(nullptr); }, true},
};

bool finite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

class HostileValues : public testing::TestWithParam<Hostile> {};

TEST_P(HostileValues, WriteNoNaNAndKeepNoStepWithANonFiniteError)
{
    Chain c = IKChains::planar({0, 1.5f, 0}, true);
    GetParam().spoil(c);
    std::vector<Vector3> positions;
    for (const auto& bone : c.bones)
        positions.push_back(bone->getPosition());
    c.root->updateTree(0);
    for (size_t i = 0; i < c.bones.size(); ++i) {
        EXPECT_TRUE(finite(c.bones[i]->getRotation())) << i;
        EXPECT_TRUE(!finite(positions[i]) || finite(c.bones[i]->getPosition())) << i;
        if (GetParam().stays) {
            EXPECT_EQ(c.bones[i]->getRotation().length(), 0) << i;
            const float x = c.bones[i]->getPosition().x;
            EXPECT_TRUE(x == positions[i].x || (std::isnan(x) && std::isnan(positions[i].x))) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Solve, HostileValues, testing::ValuesIn(kHostile), caseName<Hostile>);

TEST(IKJoint, WithoutASceneNodeParentNeverSteps)
{
    const Chain c = IKChains::planar({0, 1.5f, 0});
    c.root->updateTree(0);
    Core::Ref<SG::IKJoint> alone = IKChains::joint("alone");
    Core::Ref<EFX::Sequence> track(new EFX::Sequence);
    Core::Ref<SG::IKJoint> underTrack = IKChains::joint("under");
    track->addChild(underTrack);
    for (SG::IKJoint* joint : {alone.get(), underTrack.get()}) {
        EXPECT_EQ(joint->getParentNode(), nullptr);
        expectNear(joint->getParentAxis(1), {0, 1, 0}, 0);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_FALSE(joint->translateStep(axis, c.ik->getGoals()));
            EXPECT_FALSE(joint->rotateStep(axis, c.ik->getGoals()));
        }
    }
}

} // namespace

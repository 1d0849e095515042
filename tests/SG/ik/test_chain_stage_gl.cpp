// The show's chain stage draws its arm and pipes: a frame half-way through differs clearly
// from the same frame without them, and the solved arm's tip is near its goal while the
// goal is within reach.
#include "SG/support/StageGLTest.h"

#include "SG/ik/IKGoal.h"

namespace {

class ChainStage : public StageGLTest {};

TEST_F(ChainStage, TheArmAndPipesShow)
{
    loadStage("chain");
    ASSERT_TRUE(scene);
    const std::vector<uint8_t> with = frameAt(1.5f);
    const auto goal = Core::refCast<SG::IKGoal>(scene->getRoot()->findNode("chain goal"));
    const auto base = Core::refCast<SG::Node>(scene->getRoot()->findNode("chain bone 0"));
    ASSERT_TRUE(goal && base);
    const float reach = 3.8f, toGoal = goal->getWorldPosition().distance(base->getWorldPosition());
    const float miss = goal->getWorldPosition().distance(goal->getEffectorPosition());
    EXPECT_LT(miss, std::max(0.05f, toGoal - reach + 0.05f)) << "the tip misses its goal";

    removeNodes({"chain bone 0", "chain pipe 0", "chain pipe 1", "chain pipe 2"});
    const std::vector<uint8_t> without = frameAt(1.5f);
    EXPECT_GT(differingPixels(with, without), size_t(640 * 480 / 50));
    EXPECT_EQ(glError(), 0u);
}

} // namespace

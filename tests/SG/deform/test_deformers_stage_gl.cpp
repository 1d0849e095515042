// The show's deformers stage draws its column: a frame half-way through differs clearly
// from the same frame with the column taken out.
#include "SG/support/StageGLTest.h"

namespace {

class DeformersStage : public StageGLTest {};

TEST_F(DeformersStage, TheColumnShows)
{
    loadStage("deformers");
    ASSERT_TRUE(scene);
    const std::vector<uint8_t> with = frameAt(1.5f);
    removeNodes({"deformers column"});
    const std::vector<uint8_t> without = frameAt(1.5f);
    EXPECT_GT(differingPixels(with, without), size_t(640 * 480 / 20));
    EXPECT_EQ(glError(), 0u);
}

} // namespace

// The floors the show's stages stand on have a setting of their own: in the bottom third of
// the frame, where the camera sees only floor and what stands on it, no single colour
// (reduced to 4 bits a channel) covers more than 40 % of the pixels. A flat-shaded slab,
// or a big slab lit only at its four corners, fills that band with one dark tone.
#include "SG/support/StageGLTest.h"

#include <map>

namespace {

class StageFloors : public StageGLTest {};

// The share of the rows [0, rows) (glReadPixels counts from the bottom) taken by their
// most common colour at 4 bits a channel.
double commonestShare(const std::vector<uint8_t>& pixels, int width, int rows)
{
    std::map<int, size_t> counts;
    size_t most = 0;
    for (size_t i = 0; i < size_t(width) * size_t(rows) * 4; i += 4) {
        const int key = (pixels[i] >> 4) << 8 | (pixels[i + 1] >> 4) << 4 | pixels[i + 2] >> 4;
        most = std::max(most, ++counts[key]);
    }
    return double(most) / (double(width) * rows);
}

TEST_F(StageFloors, NoColourCoversTheFloor)
{
    for (const char* stage : {"chain", "particles"}) {
        SCOPED_TRACE(stage);
        loadStage(stage);
        ASSERT_TRUE(scene);
        const int width = renderer().getWindowWidth(), rows = renderer().getWindowHeight() / 3;
        for (const float t : {0.5f, 2.0f, 3.5f}) {
            const double share = commonestShare(frameAt(t), width, rows);
            EXPECT_LE(share, 0.4) << "at " << t << " s one colour covers " << share << " of the floor";
        }
        effect = nullptr;
        scene = nullptr;
        StageGL::emptyLibraries();
    }
    EXPECT_EQ(glError(), 0u);
}

} // namespace

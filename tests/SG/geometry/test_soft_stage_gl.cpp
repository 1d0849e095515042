// The show's soft stage keeps its ribbons in view and whole: played from its start, steadily
// fast or slow or with frames coming unevenly, its frames every quarter second have a tenth
// of the window or more covered with cloth, and no cloth reaches the window's edge. The test
// paces both clocks, the show's and the renderer's frame time, so the machine's speed plays
// no part.
#include "SG/support/StageGLTest.h"

#include <ostream>

namespace {

constexpr int kTicksPerSec = 240;
constexpr int kTicksPerCheck = kTicksPerSec / 4;

// The show time and the frame time between frames in 240ths of a second, in turn.
struct Pace {
    const char* name;
    std::vector<int> ticks;
    std::vector<int> frameTicks; // empty: the same as the show's
    friend void PrintTo(const Pace& p, std::ostream* os) { *os << p.name; }
};

const Pace kPaces[] = {
    {"Steady12fps", {20}, {}},
    {"Steady60fps", {4}, {}},
    // As measured in the player: mostly 60 to 80 frames a second, some four or five times
    // as long, some half as long, and the music's clock standing still for a few frames
    // that go on as usual, then catching up.
    {"Uneven", {3, 4, 3, 3, 12, 3, 4, 2, 2, 3, 15, 5, 3, 0, 0, 0, 8, 4},
     {3, 4, 3, 3, 12, 3, 4, 2, 2, 3, 15, 5, 3, 2, 2, 2, 2, 4}},
    // Even frames, and a coarse music clock that stands still for five of each six.
    {"ClockInJumps", {0, 0, 0, 0, 0, 24}, {4}},
};

struct Cover {
    double share = 0;       // of the window's pixels
    bool atTheEdge = false; // in its first or last row or column
};

// Where anything is drawn over the black the stage is cleared to.
Cover coverOf(const std::vector<uint8_t>& pixels, int width, int height)
{
    Cover cover;
    size_t drawn = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
            if (std::max({p[0], p[1], p[2]}) <= 8)
                continue;
            ++drawn;
            cover.atTheEdge = cover.atTheEdge || x == 0 || y == 0 || x == width - 1 || y == height - 1;
        }
    cover.share = double(drawn) / (double(width) * height);
    return cover;
}

class SoftStage : public StageGLTest, public testing::WithParamInterface<Pace> {};

TEST_P(SoftStage, TheRibbonsStayInViewThroughTheStage)
{
    const std::vector<int>& ticks = GetParam().ticks;
    const std::vector<int>& frameTicks = GetParam().frameTicks.empty() ? ticks : GetParam().frameTicks;
    loadStage("soft");
    ASSERT_TRUE(scene);
    const int width = renderer().getWindowWidth(), height = renderer().getWindowHeight();
    const int end = int(Show::kStageSeconds) * kTicksPerSec;
    double least = 1;
    int checks = 0;
    for (int tick = 0, frame = 0, nextCheck = 0; tick < end; ++frame) {
        // The frame time is that of the step which led to this frame (the first: the last step's).
        const size_t led = (size_t(frame) + frameTicks.size() - 1) % frameTicks.size();
        drawFrame(float(tick) / kTicksPerSec, double(frameTicks[led]) / kTicksPerSec);
        if (tick >= nextCheck) { // the first frame at or after each quarter second
            const Cover cover = coverOf(windowPixels(renderer()), width, height);
            least = std::min(least, cover.share);
            EXPECT_GE(cover.share, 0.1) << "at " << float(tick) / kTicksPerSec << " s";
            EXPECT_FALSE(cover.atTheEdge) << "at " << float(tick) / kTicksPerSec << " s";
            nextCheck += kTicksPerCheck;
            ++checks;
        }
        tick += ticks[size_t(frame) % ticks.size()];
    }
    EXPECT_EQ(checks, 16);
    RecordProperty("leastCoverPercent", int(least * 100));
    EXPECT_EQ(glError(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Paces, SoftStage, testing::ValuesIn(kPaces),
                         [](const testing::TestParamInfo<Pace>& p) { return std::string(p.param.name); });

} // namespace
